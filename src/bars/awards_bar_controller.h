#pragma once

// The awards bar: a thin strip below the upper menu with the player's coins at the right end and
// every owned collectible leftwards of them, each an icon with its count; a tap on the row opens
// the awards gallery. Over its left part a band shows a game list's message, read-only while a
// list is played and editable in creator mode for the working list. The bar also owns the
// process-wide cache of the player's collectibles, filled from the server and by granted awards.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/rect_transform.h"
#include "src/bars/bar_text_line.h"
#include "src/online/collectible_api.h"

namespace eng {
class Button;
class HorizontalLayoutGroup;
class Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace qm {

class AwardsGalleryOverlayPresenter;
class DispatcherScript;

using CollectibleEntry = CollectibleApi::CollectibleEntry;

class AwardsDisplayList {
 public:
  static constexpr std::string_view CoinCode = "coins";
  static bool IsCoin(const CollectibleEntry& entry);
  // The coins first (the total score clamped to 0 .. 2^31 - 1), then the earned entries with a
  // positive quantity that are not coins, in their order.
  static std::vector<CollectibleEntry> Build(const std::vector<CollectibleEntry>& earned, int64_t totalScore);
};

class AwardsBarLayout {
 public:
  static constexpr float IconHeightFraction = 0.82f;
  static constexpr float CountDigitEmWidth = 0.62f;
  static constexpr float AwardsContentWidthPercent = 1.0f;
  static constexpr float ListMessageWidthPercent = 0.75f;
  static constexpr float ListMessageZoneStartPercent = 0;
  static constexpr float ListMessageZoneEndPercent = 0.75f;
  static constexpr float ListMessageHorizontalPadding = 8;
  static constexpr float ListMessageMinEditableInnerWidth = 96;
  static constexpr eng::Color ListMessageColor{0, 0, 0, 1};
  static constexpr eng::Color ListMessageBackground{1, 1, 1, 1};

  static void ApplyAwardRow(eng::HorizontalLayoutGroup* row);
  static float CountWidth(float fontSize, int32_t quantity);
  static float BarHeightFromVirtualScreen(float minimalYXRatioPercent);
  static eng::Color CountTextColor(eng::Color barColor);
  // The band grows from the bar's left edge, at most three quarters of the bar wide.
  static void ApplyListMessageWidth(eng::RectTransform* rect, float width, float barWidth);
};

// The bar becomes the canvas's last child, with the tutorial's bars and the overlay roots moved
// after it.
void PlaceBelowOverlays(eng::RectTransform* bar, eng::RectTransform* canvasRect);
// A running tutorial shows its own text bars where the message and target bars are.
bool TutorialHidesGameBars(const DispatcherScript* disp);

// The rectangle of the first canvas below the upper menu (else the menu's own); null without one.
eng::RectTransform* FindMenuCanvasRect(const DispatcherScript* disp);
eng::GameObject* UpperMenuObjectOf(const DispatcherScript* disp);

// The bar found below the upper menu, moved under its canvas and rebound, or a new one built
// there; either way placed below the overlays. Null without a menu canvas.
template <class Bar>
Bar* EnsureBarUnderMenu(DispatcherScript* disp, std::string name) {
  eng::RectTransform* canvasRect = FindMenuCanvasRect(disp);
  if (!canvasRect) return nullptr;
  Bar* bar = UpperMenuObjectOf(disp)->template GetComponentInChildren<Bar>(true);
  if (bar) {
    if (bar->gameObject()->parent() != canvasRect->gameObject()) bar->gameObject()->SetParent(canvasRect->gameObject(), false);
    bar->Rebind(disp);
  } else {
    eng::RectTransform* rect = eng::CreateUiObject(std::move(name), canvasRect);
    rect->gameObject()->layer = 5;
    bar = rect->gameObject()->template AddComponent<Bar>();
    bar->Build(disp);
  }
  PlaceBelowOverlays(eng::RectTransform::Of(bar->gameObject()), canvasRect);
  return bar;
}

class AwardsBarController final : public eng::Component {
 public:
  static constexpr int ListMessageStructureVersion = 3;
  static constexpr eng::Color ListEdgeZoneTint{0, 0, 0, 0.12f};

  AwardsBarController();
  ~AwardsBarController() override;

  // ---- statics ----
  static AwardsBarController* EnsureOn(DispatcherScript* disp);
  static void SetBarVisible(DispatcherScript* disp, bool visible);
  static void HideGallery(DispatcherScript* disp);
  static void SyncListMessage(DispatcherScript* disp);
  static void ApplyGrantedAward(const std::string& collectibleCode, int32_t grantedQuantity);
  // Reloads the cache from the server while online and redraws; offline nothing changes.
  static eng::Routine RefreshRoutine(DispatcherScript* disp);
  static const std::vector<CollectibleEntry>& CachedEntries();
  static std::shared_ptr<const eng::Sprite> LoadCoinSprite(DispatcherScript* disp);
  static void ResetCacheForTests();

  void Build(DispatcherScript* disp);
  void Rebind(DispatcherScript* disp);

  // ---- instance ----
  void RefreshDisplay();
  void RefreshTargetChip();
  void OpenGallery();
  void SetListMessage(std::optional<std::string> text, bool editable);
  AwardsGalleryOverlayPresenter* Gallery() const { return gallery.get(); }
  const std::optional<std::string>& ListMessageText() const { return listMessageText; }
  bool ListMessageEditable() const { return listMessageEditable; }

  void Update() override;
  void LateUpdate() override;

 private:
  void ApplyLayout();
  void ApplyContentPadding();
  float ResolveBarHeight() const;
  void EnsureClickTarget();
  void CreateAwardChip(const CollectibleEntry& entry);
  void ApplyListMessageFromContext();
  void RefreshListMessage();
  void EnsureListMessageBand();
  void BuildListMessageBand();
  void StyleListMessageLabelOn(eng::UiText* label, float fontSize) const;
  bool ApplyListMessageFit();
  void ApplySnugListMessage(float textWidth, float barWidth);
  void ApplyEditableListMessageFit();
  void ScrollListMessage(bool forward);
  void OnListMessageInputChanged(const std::string& value);

  DispatcherScript* disp = nullptr;
  eng::RectTransform* barRect = nullptr;
  eng::RectTransform* contentRect = nullptr;
  eng::RectTransform* listMessageRect = nullptr;
  eng::UiImage* listMessageBackground = nullptr;
  BarScrollLine listLine;
  eng::GameObject* listMessageReadOnlyRoot = nullptr;
  eng::GameObject* listMessageEditorRoot = nullptr;
  BarTextInput listEditor;
  bool pendingListMessageFit = false;
  int builtListMessageStructureVersion = 0;
  eng::Button* barButton = nullptr;
  std::unique_ptr<AwardsGalleryOverlayPresenter> gallery;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
  std::optional<std::string> listMessageText;
  bool listMessageEditable = false;
  bool suppressListMessageCallback = false;
};

}  // namespace qm
