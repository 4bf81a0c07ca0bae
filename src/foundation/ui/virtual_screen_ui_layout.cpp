/*
 * Pins a rectangle to the current column through its anchors, for the screen as it is at the call.
 */
#include "src/foundation/ui/virtual_screen_ui_layout.h"

#include "engine/ui/rect_transform.h"
#include "src/foundation/virtual_screen.h"

namespace qm {

void VirtualScreenUiLayout::ApplyHorizontalBounds(eng::RectTransform* rect, float anchorMinY, float anchorMaxY,
                                                  float minimalYXRatioPercent) {
  if (!rect) return;
  const VirtualScreenRect column = VirtualScreen::ComputeCurrent(minimalYXRatioPercent);
  rect->SetAnchorMin({column.NormalizedLeft(), anchorMinY});
  rect->SetAnchorMax({column.NormalizedRight(), anchorMaxY});
  // Zero offsets put the edges exactly on the anchors, dropping any earlier margin.
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
}

}  // namespace qm
