/*
 * Classifies a stroke from its start and end points alone; Begin must come before End, and End
 * consumes the stroke.
 */
#include "src/tutorial/tutorial_swipe_detector.h"

#include <cmath>

namespace qm {

void TutorialSwipeDetector::Begin(eng::Vec2 screenPos) {
  startPos = screenPos;
  tracking = true;
}

TutorialSwipeDirection TutorialSwipeDetector::End(eng::Vec2 screenPos) {
  if (!tracking) return TutorialSwipeDirection::None;
  tracking = false;
  const float dx = screenPos.x - startPos.x;
  const float dy = screenPos.y - startPos.y;
  if (std::fabs(dx) < MinDistancePixels) return TutorialSwipeDirection::None;
  // With the defaults, dx = 100 passes with dy up to 75; dy = 80 gives None.
  if (std::fabs(dy) > std::fabs(dx) * MaxVerticalRatio) return TutorialSwipeDirection::None;
  return dx < 0 ? TutorialSwipeDirection::Left : TutorialSwipeDirection::Right;
}

}  // namespace qm
