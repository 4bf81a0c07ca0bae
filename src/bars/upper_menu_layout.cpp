/*
 * Turns the bar's width and height into the fractions at which its items are anchored. Items on
 * the left are measured in bar heights, so they keep their shape when the width changes;
 * HeightToWidth makes that conversion for the online and user slots, and the user slot ends where
 * the controls on the right begin. The functions are static and keep no state, so a caller
 * computes the slots afresh when the bar changes size.
 */
#include "src/bars/upper_menu_layout.h"

#include <algorithm>

#include "engine/platform/screen.h"
#include "engine/ui/rect_transform.h"

namespace qm {

void PlaceUpperMenuRect(eng::RectTransform* rect, eng::Vec2 anchorMin, eng::Vec2 anchorMax, eng::Vec2 pivot) {
  if (!rect) return;
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetPivot(pivot);
  rect->SetAnchoredPosition({0, 0});
  rect->SetSizeDelta({0, 0});
}

float UpperMenuLevelLayout::HeightToWidth(float barWidth, float barHeight, float heightFraction) {
  // The divisor is at least 1, so a bar that has no width yet gives a finite number; a negative
  // height counts as 0.
  return std::max(barHeight, 0.0f) * std::max(heightFraction, 0.0f) / std::max(barWidth, 1.0f);
}

UpperMenuSlot UpperMenuLevelLayout::OnlineSlot(float barWidth, float barHeight) {
  // After the logo (one bar height) and a gap.
  const float from = 1 + LogoIconGapFraction;
  return {HeightToWidth(barWidth, barHeight, from), HeightToWidth(barWidth, barHeight, from + ConnectionIconHeightFraction)};
}

float UpperMenuLevelLayout::RightControlLeftFraction(bool portraitMode, float barWidth, float barHeight) {
  // In portrait one square toggle of a bar height stands at the right edge: 540 x 48 gives 1 - 48
  // / 540 = 0.911.
  if (portraitMode) return 1 - std::max(barHeight, 1.0f) / std::max(barWidth, 1.0f);
  return UpperMenuActionLayout::MailboxSlot.from;
}

UpperMenuSlot UpperMenuLevelLayout::UserSlot(float barWidth, float barHeight, bool portraitMode) {
  float left = HeightToWidth(barWidth, barHeight, 1 + LogoIconGapFraction + ConnectionIconHeightFraction + LogoIconGapFraction);
  if (portraitMode) left = std::max(left, CameraClearEndFraction);
  const float right = RightControlLeftFraction(portraitMode, barWidth, barHeight) -
                      HeightToWidth(barWidth, barHeight, UserMenuGapFraction);
  // Keeps from <= to. At 100 x 40 in landscape left is 1.82 * 0.4 = 0.728 and right is 0.6 - 0.072
  // = 0.528, so the slot becomes empty at 0.728.
  return {left, std::max(right, left)};
}

float UpperMenuLevelLayout::PortraitUserFontSizeMax(float barHeight) {
  return std::max(0.8f * std::max(barHeight, 0.0f), InfoLabelFontSizeMin);
}

UpperMenuPortraitLayout::Size UpperMenuPortraitLayout::ButtonSize(float barWidth, float barHeight) {
  return {PortraitActionWidthFraction() * barWidth, SizeScale * barHeight};
}

UpperMenuPortraitLayout::Size UpperMenuPortraitLayout::ToggleButtonSize(float barHeight) {
  const float side = std::max(barHeight, 1.0f);
  return {side * ToggleWidthToHeight, side};
}

bool UpperMenuPortraitLayout::ShouldUsePortraitDropdownNow() {
  return ShouldUsePortraitDropdownNow(eng::Screen::width(), eng::Screen::height());
}

UpperMenuSlot UpperMenuGameLogoLayout::Slot(float barWidth, float barHeight) {
  return {0, std::max(barHeight, 0.0f) / std::max(barWidth, 1.0f)};
}

void UpperMenuGameLogoLayout::Apply(eng::RectTransform* rect, UpperMenuSlot slot) {
  PlaceUpperMenuRect(rect, {slot.from, 0}, {slot.to, 1}, {0, 0.5f});
}

UpperMenuGameLogoLayout::SpritePtr UpperMenuGameLogoLayout::SelectSprite(std::string_view appCode, SpritePtr zintola,
                                                                         SpritePtr pombrel, SpritePtr quelmira) {
  if (appCode == "quelmira") return quelmira;
  if (appCode == "pombrel") return pombrel;
  // An unknown code ends here too.
  return zintola;
}

UpperMenuUserDisplay::Shown UpperMenuUserDisplay::Resolve(bool isLoggedIn, std::string_view username, bool isAnonymous,
                                                          std::string_view longName, std::string_view shortName) {
  const auto orPlaceholder = [](std::string_view text) { return std::string(text.empty() ? Placeholder : text); };
  // Tested first, so a logged-in account hides the anonymous name.
  if (isLoggedIn) return {orPlaceholder(username), eng::FontStyle::Normal};
  if (!isAnonymous) return {std::string(Placeholder), eng::FontStyle::Normal};
  return {orPlaceholder(longName.empty() ? shortName : longName), eng::FontStyle::Italic};
}

}  // namespace qm
