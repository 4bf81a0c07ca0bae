#pragma once

// Touches sampled once per frame, turned into a click, drag or drop of the first finger, a
// two-finger pinch and a one-finger pan step. On the desktop the left mouse button is the first
// finger (the engine presents it as a touch) and the mouse wheel zooms like a pinch about the
// pointer.

#include <chrono>
#include <string>

#include "engine/core/draw.h"

namespace qm {

class InputState {
 public:
  // The pinch factor of one wheel step up; a step down divides by it.
  static constexpr float WheelZoomStep = 1.1f;

  // Samples this frame; call once per frame before anything reads the flags.
  void Update();
  // "{EV0:{ click pos:(x, y)}}" and the like, for logs.
  std::string ToString() const;

  // First touch this frame: began; moved or stationary; ended or cancelled; its position in screen
  // pixels (zero without a touch).
  bool down0 = false, low0 = false, up0 = false;
  eng::Vec2 pos0;
  // The same for the second touch.
  bool down1 = false, low1 = false, up1 = false;
  eng::Vec2 pos1;
  // Derived for the first finger: a click completed this frame; the finger is dragging; a drag was
  // released this frame.
  bool derClick0 = false, derDrag0 = false, derDrop0 = false;
  // Two fingers touch (or the wheel turned) this frame.
  bool pinchActive = false;
  // This frame's finger distance over the last frame's; 1 otherwise.
  float pinchScaleFactor = 1;
  eng::Vec2 pinchCentroid;
  // Movement of the first finger since the last frame while it may pan.
  eng::Vec2 panDeltaScreen;
  // This frame must not complete a click or a drop.
  bool suppressPointer0Click = false;
  // The first finger is down.
  bool wasLow0 = false;
  // Where and when (engine monotonic clock) the first finger went down.
  eng::Vec2 lastDownPos0;
  std::chrono::nanoseconds lastDownTs0 = std::chrono::nanoseconds::min();

 private:
  void SampleTouches();
  void SampleWheel();
  void DeriveFirstFinger();
  // The first finger, from where and when it went down to now.
  bool IsDragOrDropSinceDown() const;

  float lastPinchDistance = 0;
  eng::Vec2 lastPanPos0;
  bool panTracking = false;
  bool multiTouchSaw = false;
};

}  // namespace qm
