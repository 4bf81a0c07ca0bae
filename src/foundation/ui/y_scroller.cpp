/*
 * Moves a rectangle frame by frame, with the pointer taking precedence over the wheel.
 */
#include "src/foundation/ui/y_scroller.h"

#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace qm {

void YScroller::Start() { rect = eng::RectTransform::Of(gameObject()); }

void YScroller::Update() {
  if (!rect) return;
  const eng::Vec2 pointer = eng::Input::mousePosition();
  if (eng::Input::GetMouseButtonDown(0)) {
    pressPointer = pointer;
    // Drags are measured from this start, not from the previous frame, so rounding does not add
    // up: from 100, a pointer going from 300 to 380 gives 180.
    pressAnchoredY = rect->anchoredPosition().y;
  } else if (eng::Input::GetMouseButtonUp(0)) {
    // The release frame leaves the rectangle where the drag put it.
    return;
  } else if (eng::Input::GetMouseButton(0)) {
    rect->SetAnchoredPosition({rect->anchoredPosition().x, pressAnchoredY + MOVE_FACTOR * (pointer.y - pressPointer.y)});
  } else if (const eng::Vec2 wheel = eng::Input::mouseScrollDelta(); wheel.x != 0 || wheel.y != 0) {
    const eng::Vec2 at = rect->anchoredPosition();
    rect->SetAnchoredPosition({at.x - SCROLL_FACTOR * wheel.x, at.y - SCROLL_FACTOR * wheel.y});
  }
}

}  // namespace qm
