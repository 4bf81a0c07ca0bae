/*
 * Turns the engine's touch list and wheel into pointer flags that hold for one frame. Update
 * resets the frame's outputs, samples touches, then the wheel, then derives the first finger's
 * events. The order matters: the wheel yields to a real pinch, and the derivation reads phases,
 * suppression and pinch state set before it. The press position, press time and multi-touch latch
 * carry over between frames.
 */
#include "src/puzzle/editing/input_state.h"

#include <cmath>
#include <cstdio>

#include "engine/input/input.h"
#include "src/puzzle/board/play_field_gestures.h"
#include "src/puzzle/editing/editing_clock.h"
#include "src/puzzle/editing/pointer_click_classifier.h"

namespace qm {
namespace {

void ReadPhase(const eng::Touch& touch, bool& down, bool& low, bool& up) {
  down = touch.phase == eng::TouchPhase::Began;
  low = touch.phase == eng::TouchPhase::Moved || touch.phase == eng::TouchPhase::Stationary;
  up = touch.phase == eng::TouchPhase::Ended || touch.phase == eng::TouchPhase::Canceled;
}

// Without overflow, whatever the two instants are.
double SecondsBetween(std::chrono::nanoseconds from, std::chrono::nanoseconds to) {
  // Converting before subtracting matters because lastDownTs0 starts at the smallest nanosecond
  // value, where an integer difference could overflow.
  return (static_cast<double>(to.count()) - static_cast<double>(from.count())) / 1e9;
}

}  // namespace

bool PointerClickClassifier::IsDragOrDrop(eng::Vec2 downPos, eng::Vec2 currentPos, double elapsedSeconds,
                                          double maxPixels, double maxSeconds) {
  // The two axes are summed, so 25 right and 20 down count as 45 pixels.
  const double moved = std::fabs(static_cast<double>(currentPos.x) - downPos.x) +
                       std::fabs(static_cast<double>(currentPos.y) - downPos.y);
  return elapsedSeconds > maxSeconds || moved > maxPixels;
}

void InputState::Update() {
  pinchActive = false;
  pinchScaleFactor = 1;
  suppressPointer0Click = false;
  panDeltaScreen = {0, 0};
  SampleTouches();
  SampleWheel();
  DeriveFirstFinger();
}

void InputState::SampleTouches() {
  const std::vector<eng::Touch>& touches = eng::Input::touches();
  if (touches.empty()) {
    down0 = low0 = up0 = down1 = low1 = up1 = false;
    pos0 = pos1 = {0, 0};
    lastPinchDistance = 0;
    panTracking = false;
    multiTouchSaw = false;
    return;
  }
  ReadPhase(touches[0], down0, low0, up0);
  pos0 = touches[0].position;
  if (touches.size() >= 2) {
    ReadPhase(touches[1], down1, low1, up1);
    pos1 = touches[1].position;
    multiTouchSaw = suppressPointer0Click = pinchActive = true;
    pinchCentroid = {(pos0.x + pos1.x) / 2, (pos0.y + pos1.y) / 2};
    const float distance = std::hypot(pos1.x - pos0.x, pos1.y - pos0.y);
    pinchScaleFactor = PlayFieldGestureClassifier::PinchScaleFactor(lastPinchDistance, distance);
    lastPinchDistance = distance;
    // Only a new press turns panning on again, so the finger left over from a pinch yields no pan
    // step.
    panTracking = false;
    return;
  }
  down1 = low1 = up1 = false;
  pos1 = {0, 0};
  lastPinchDistance = 0;
  if (multiTouchSaw) {
    // Set before the latch is cleared below, so the frame in which the last finger lifts is still
    // suppressed.
    suppressPointer0Click = true;
    if (up0 || (!down0 && !low0)) multiTouchSaw = false;
  }
}

// The desktop's zoom: a wheel step zooms about the pointer like a pinch, without touching clicks.
void InputState::SampleWheel() {
  const float steps = eng::Input::mouseScrollDelta().y;
  if (pinchActive || steps == 0) return;
  pinchActive = true;
  // Steps multiply: 2 give 1.1 * 1.1 = 1.21, and -1 gives 1 / 1.1.
  pinchScaleFactor = std::pow(WheelZoomStep, steps);
  pinchCentroid = eng::Input::mousePosition();
}

bool InputState::IsDragOrDropSinceDown() const {
  return PointerClickClassifier::IsDragOrDrop(lastDownPos0, pos0, SecondsBetween(lastDownTs0, EditingClockNow()));
}

void InputState::DeriveFirstFinger() {
  if (down0) {
    lastDownPos0 = pos0;
    lastDownTs0 = EditingClockNow();
    wasLow0 = true;
    derClick0 = derDrag0 = derDrop0 = false;
    lastPanPos0 = pos0;
    panTracking = true;
  } else if (low0) {
    derDrag0 = IsDragOrDropSinceDown();
    if (panTracking && !pinchActive) {
      panDeltaScreen = {pos0.x - lastPanPos0.x, pos0.y - lastPanPos0.y};
      lastPanPos0 = pos0;
    }
  } else if (wasLow0) {
    // Checked again at release because the limit may first be passed in this very frame; derDrag0
    // covers a finger that was dragging last frame and came back.
    const bool drop = derDrag0 || IsDragOrDropSinceDown();
    const bool reported = !suppressPointer0Click && !multiTouchSaw;
    derClick0 = reported && !drop;
    derDrop0 = reported && drop;
    derDrag0 = false;
    wasLow0 = false;
  } else {
    // Clears the release flags one frame later, so a click or drop is seen once.
    derClick0 = derDrop0 = false;
    panTracking = false;
  }
}

std::string InputState::ToString() const {
  std::string text = "{";
  if (derClick0 || derDrag0 || derDrop0) {
    text += "EV0:{";
    if (derClick0) text += " click";
    if (derDrag0) text += " drag";
    if (derDrop0) text += ",drop";
    char pos[64];
    std::snprintf(pos, sizeof pos, " pos:(%.1f, %.1f, 0.0)}", pos0.x, pos0.y);
    text += pos;
  }
  return text + "}";
}

}  // namespace qm
