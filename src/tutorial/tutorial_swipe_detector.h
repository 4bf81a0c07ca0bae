#pragma once

// Tells a horizontal swipe of the first finger from everything else: a stroke at least
// MinDistancePixels wide whose vertical travel is at most MaxVerticalRatio of its horizontal one.

#include "engine/core/draw.h"

namespace qm {

enum class TutorialSwipeDirection { None = 0, Left = 1, Right = 2 };

class TutorialSwipeDetector {
 public:
  float MinDistancePixels = 80;
  float MaxVerticalRatio = 0.75f;

  TutorialSwipeDetector() = default;
  TutorialSwipeDetector(float minDistancePixels, float maxVerticalRatio)
      : MinDistancePixels(minDistancePixels), MaxVerticalRatio(maxVerticalRatio) {}

  void Begin(eng::Vec2 screenPos);
  void Cancel() { tracking = false; }
  // Ends the stroke; None without one.
  TutorialSwipeDirection End(eng::Vec2 screenPos);
  bool IsTracking() const { return tracking; }

 private:
  eng::Vec2 startPos;
  bool tracking = false;
};

}  // namespace qm
