#pragma once

// The frame the bars' full-screen list overlays share: a root on its own overlay canvas, shaded
// over the whole screen, the dialog panel with its keyboard scope, a bold title across the top, a
// scroll host with the list and a footer with one close button.

#include <functional>
#include <string>

#include "engine/ui/ui_math.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Button;
class RectTransform;
class UiText;
}  // namespace eng

namespace qm {

class KolvuDialogInputScope;

struct OverlayListFrame {
  struct Names {
    std::string root;
    std::string panel;
    std::string scroll;
    std::string closeButton;
  };

  eng::RectTransform* rootRt = nullptr;
  eng::RectTransform* contentRt = nullptr;
  eng::RectTransform* titleRt = nullptr;
  eng::RectTransform* scrollHostRt = nullptr;
  eng::RectTransform* listContent = nullptr;
  eng::RectTransform* footerRt = nullptr;
  eng::UiText* titleLabel = nullptr;
  eng::Button* closeButton = nullptr;
  KolvuDialogInputScope* inputScope = nullptr;

  // Built under `under`; cancel and the close button call `onClose`.
  static OverlayListFrame Build(eng::RectTransform* under, const Names& names, int sortingOrder,
                                const DialogLayoutMetrics& m, const std::function<void()>& onClose);
};

// Spans `rect` over its parent between the anchors with the given offsets.
void AnchorRect(eng::RectTransform* rect, eng::Vec2 anchorMin, eng::Vec2 anchorMax, eng::Vec2 pivot, eng::Vec2 offsetMin,
                eng::Vec2 offsetMax);

}  // namespace qm
