#pragma once

// Which gesture the touches form and where a tap lands.

namespace qm {

enum class PlayFieldGestureKind : int { None = 0, Pinch = 1, Pan = 2 };

// Where a tap lands: nowhere, on the play field, or on the keypad.
enum class PlayArea : int { NONE = 0, PLAY_FIELD = 1, CHOISE_FIELD = 2 };

class PlayFieldGestureClassifier {
 public:
  // Pinch with two or more touches; pan with one touch on a zoomed board; nothing while gestures
  // are not allowed.
  static PlayFieldGestureKind Classify(int touchCount, float scale, bool userGesturesAllowed);
  // currentDistance / previousDistance; 1 when there was no previous distance.
  static float PinchScaleFactor(float previousDistance, float currentDistance);
  // A swipe of the tutorial is accepted only while the board is not zoomed.
  static bool AllowsTutorialSwipe(float scale);
};

class PlayFieldPointerHit {
 public:
  // Borders belong to the area.
  static bool Contains(float x, float y, float left, float bottom, float right, float top);
  // The keypad wins where both fields overlap.
  static PlayArea Classify(bool worldInChoiceField, bool layoutInPlayField);
};

}  // namespace qm
