#pragma once

// A full-screen page built with the dialog toolkit, as a component on the screen's object: its
// overlay canvas, a panel over the whole screen and, across the centred layout column, a vertical
// list of controls sized from the dialog metrics. A page with a keyboard scope activates it while
// the object is shown. The page lays itself out again after a screen-size change. Screens
// and overlays are built on it, so they share the toolkit's one look.

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class RectTransform;
}

namespace qm {

class KolvuDialogInputScope;

class KolvuFullScreenPage final : public eng::Component {
 public:
  // Gets or builds the page on `host`'s object. `minimalYXRatioPercent` is asked at every layout.
  static KolvuFullScreenPage& EnsureOn(eng::Component& host, int sortingOrder, std::string panelName,
                               std::function<float()> minimalYXRatioPercent, bool withScope);

  eng::RectTransform* Panel() const { return panel; }
  // Where the controls go, top to bottom, centred vertically.
  eng::RectTransform* Column() const { return column; }
  KolvuDialogInputScope* Scope() const { return scope; }
  // A scroll area filling the column; returns its content, whose rows take their preferred heights.
  eng::RectTransform* AddScrollList(std::string name);
  const DialogLayoutMetrics& Metrics() const { return metrics; }
  // After the page laid itself out again for a new screen size.
  eng::Signal<> onLaidOut;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Layout();

  eng::RectTransform* panel = nullptr;
  eng::RectTransform* column = nullptr;
  KolvuDialogInputScope* scope = nullptr;
  std::function<float()> ratio;
  DialogLayoutMetrics metrics;
  int laidOutWidth = 0;
  int laidOutHeight = 0;
};

}  // namespace qm
