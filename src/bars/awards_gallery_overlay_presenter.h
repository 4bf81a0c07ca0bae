#pragma once

// The awards gallery: a full-screen overlay listing what the awards bar shows, one row per entry
// with a larger icon, the name and the count (the coins first). It reads the bar's cache only;
// opening it sends no request. Its keyboard scope closes it on cancel and, while open, keeps game
// input away.

#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Button;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class KolvuDialogInputScope;

class AwardsGalleryOverlayLayout {
 public:
  static constexpr int OverlaySortingOrder = 120;
  static constexpr float RowIconHeightFraction = 0.82f;
};

class AwardsGalleryOverlayPresenter {
 public:
  AwardsGalleryOverlayPresenter(eng::RectTransform* parent, DispatcherScript* disp);

  void EnsureBuilt();
  void Show();
  void Hide();
  // Lays out again and rebuilds the rows after a screen-size change while shown.
  void TickLayout();
  bool IsVisible() const;
  eng::GameObject* Root() const { return root.get(); }

 private:
  void BuildUi();
  void ApplyChromeLayout();
  void RebuildList();
  float Ratio() const;

  eng::Handle<eng::RectTransform> parent;
  DispatcherScript* disp = nullptr;
  eng::Handle<eng::GameObject> root;
  eng::RectTransform* contentRt = nullptr;
  eng::RectTransform* titleRt = nullptr;
  eng::RectTransform* footerRt = nullptr;
  eng::RectTransform* scrollHostRt = nullptr;
  eng::RectTransform* listContent = nullptr;
  eng::UiText* titleLabel = nullptr;
  eng::Button* closeButton = nullptr;
  DialogLayoutMetrics dialogMetrics;
  KolvuDialogInputScope* inputScope = nullptr;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
};

}  // namespace qm
