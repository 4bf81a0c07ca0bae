/*
 * Turns a touch count, the view's scale and two hit-test results into a gesture kind or a tap
 * area, keeping no state. Whether the board is zoomed is left to PlayFieldViewMath, so Pan is
 * reported under the same threshold that PlayFieldView::ApplyPan uses.
 */
#include "src/puzzle/board/play_field_gestures.h"

#include "src/puzzle/board/play_field_view.h"

namespace qm {

PlayFieldGestureKind PlayFieldGestureClassifier::Classify(int touchCount, float scale, bool userGesturesAllowed) {
  if (!userGesturesAllowed) return PlayFieldGestureKind::None;
  if (touchCount >= 2) return PlayFieldGestureKind::Pinch;
  if (touchCount == 1 && PlayFieldViewMath::IsZoomed(scale)) return PlayFieldGestureKind::Pan;
  return PlayFieldGestureKind::None;
}

float PlayFieldGestureClassifier::PinchScaleFactor(float previousDistance, float currentDistance) {
  // Guards the division: touches that start almost on one point give 1, which leaves the zoom as
  // it is, while 2 to 3 gives 1.5.
  return previousDistance < 0.0001f ? 1 : currentDistance / previousDistance;
}

bool PlayFieldGestureClassifier::AllowsTutorialSwipe(float scale) { return !PlayFieldViewMath::IsZoomed(scale); }

bool PlayFieldPointerHit::Contains(float x, float y, float left, float bottom, float right, float top) {
  return left <= x && x <= right && bottom <= y && y <= top;
}

PlayArea PlayFieldPointerHit::Classify(bool worldInChoiceField, bool layoutInPlayField) {
  if (worldInChoiceField) return PlayArea::CHOISE_FIELD;
  if (layoutInPlayField) return PlayArea::PLAY_FIELD;
  return PlayArea::NONE;
}

}  // namespace qm
