#pragma once

// Geometry and texts of the upper menu, as fractions of the bar's width and height: the action
// button slots from the right, the logo, online icon and user label from the left, the portrait
// dropdown and the user label's text and style.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/text/rich_text.h"

namespace eng {
class RectTransform;
class Sprite;
}  // namespace eng

namespace qm {

// An x range of the bar, as fractions of its width.
struct UpperMenuSlot {
  float from = 0;
  float to = 0;
  friend bool operator==(const UpperMenuSlot&, const UpperMenuSlot&) = default;
};

// Spans `rect` between the anchors with zero offsets and the given pivot; nothing for null.
void PlaceUpperMenuRect(eng::RectTransform* rect, eng::Vec2 anchorMin, eng::Vec2 anchorMax, eng::Vec2 pivot);

namespace upper_menu_detail {
inline constexpr float ActionWidthFraction = 0.06f;
inline constexpr float ActionGapFraction = 0.025f;
constexpr UpperMenuSlot SlotFromRight(int indexFromRight) {
  const float right = 1 - (ActionWidthFraction + ActionGapFraction) * static_cast<float>(indexFromRight);
  return {right - ActionWidthFraction, right};
}
}  // namespace upper_menu_detail

class UpperMenuActionLayout {
 public:
  static constexpr float ActionWidthFraction = upper_menu_detail::ActionWidthFraction;
  static constexpr float ActionGapFraction = upper_menu_detail::ActionGapFraction;
  static constexpr UpperMenuSlot SlotFromRight(int indexFromRight) { return upper_menu_detail::SlotFromRight(indexFromRight); }
  static constexpr UpperMenuSlot MenuSlot = upper_menu_detail::SlotFromRight(0);
  static constexpr UpperMenuSlot GameManagerSlot = upper_menu_detail::SlotFromRight(1);
  static constexpr UpperMenuSlot SettingsSlot = upper_menu_detail::SlotFromRight(2);
  static constexpr UpperMenuSlot LoginSlot = upper_menu_detail::SlotFromRight(3);
  static constexpr UpperMenuSlot MailboxSlot = upper_menu_detail::SlotFromRight(4);
};

class UpperMenuLevelLayout {
 public:
  static constexpr float InfoLabelFontSizeMin = 5;
  static constexpr float InfoLabelFontSizeMax = 72;
  // Left of this the portrait user label stays clear of a camera cut-out in the middle.
  static constexpr float CameraClearEndFraction = 0.55f;
  static constexpr float UserLabelVerticalInset = 0.1f;
  static constexpr float ConnectionIconHeightFraction = 0.58f;
  static constexpr float LogoIconGapFraction = 0.12f;
  static constexpr float UserMenuGapFraction = 0.18f;

  // A length of `heightFraction` bar heights as a fraction of the bar's width.
  static float HeightToWidth(float barWidth, float barHeight, float heightFraction);
  static UpperMenuSlot OnlineSlot(float barWidth, float barHeight);
  static float RightControlLeftFraction(bool portraitMode, float barWidth, float barHeight);
  static UpperMenuSlot UserSlot(float barWidth, float barHeight, bool portraitMode);
  static float PortraitUserFontSizeMax(float barHeight);
};

class UpperMenuPortraitLayout {
 public:
  static constexpr float SizeScale = 2.0f;
  static constexpr int DropdownButtonCount = 5;
  static constexpr float ToggleWidthToHeight = 1.0f;
  static constexpr float PortraitActionWidthFraction() { return 0.12f; }

  struct Size {
    float width = 0;
    float height = 0;
  };
  static Size ButtonSize(float barWidth, float barHeight);
  static Size ToggleButtonSize(float barHeight);
  static float DropdownHeight(float buttonHeight) { return DropdownButtonCount * buttonHeight; }
  // A square screen keeps the buttons on the bar.
  static bool ShouldUsePortraitDropdownNow(int screenWidth, int screenHeight) { return screenWidth < screenHeight; }
  static bool ShouldUsePortraitDropdownNow();
};

class UpperMenuGameLogoLayout {
 public:
  using SpritePtr = std::shared_ptr<const eng::Sprite>;
  static UpperMenuSlot Slot(float barWidth, float barHeight);
  // Full height, pivot at the left middle, zero offsets.
  static void Apply(eng::RectTransform* rect, UpperMenuSlot slot);
  static SpritePtr SelectSprite(std::string_view appCode, SpritePtr zintola, SpritePtr pombrel, SpritePtr quelmira);
};

class UpperMenuUserDisplay {
 public:
  static constexpr std::string_view Placeholder = "-";
  struct Shown {
    std::string text;
    eng::FontStyle style = eng::FontStyle::Normal;
  };
  static Shown Resolve(bool isLoggedIn, std::string_view username, bool isAnonymous, std::string_view longName,
                       std::string_view shortName);
};

}  // namespace qm
