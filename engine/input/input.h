#pragma once

// Input sampled once per frame, read through the static Input class.
//
// Screen positions are pixels with the origin at the bottom-left corner and y up, the space of the
// camera's screen points (raw events arrive top-left and are flipped with the Screen height).
// Every key, mouse button and touch changes at most once per frame: an event that would undo a
// change made in the same frame (a release of a key pressed this frame, a tap that begins and ends
// within one frame) waits, with every event after it, for the next frame, so no press is lost.
// On the desktop the left mouse button is also presented as a touch.

#include <bitset>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/signal.h"
#include "engine/input/input_events.h"

namespace eng {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// Scripted input for tests: events queued for future frames, taken one frame per sample, after
// the events the backend delivered. Frame 0 is the next frame sampled. Points are in Input's space.
class InputScript {
 public:
  void At(int frame, RawInputEvent event);
  // Frames queued so far; the helpers below start at this frame, so calls follow one another.
  int frames() const { return static_cast<int>(frames_.size()); }
  bool empty() const { return frames_.empty(); }
  void Clear() { frames_.clear(); }

  // Left button pressed at `point` (also touch 0 on the desktop), released `holdFrames` later.
  void Tap(Vec2 point, int holdFrames = 1);
  // Press at `from`, `steps` moves towards `to` one per frame, release at `to` a frame later.
  void Drag(Vec2 from, Vec2 to, int steps = 4);
  // A finger (a real touch, not the mouse) on the screen.
  void TouchDown(long finger, Vec2 point, int frame);
  void TouchMove(long finger, Vec2 point, int frame);
  void TouchUp(long finger, Vec2 point, int frame);
  void MoveMouse(Vec2 point);
  void Scroll(Vec2 delta);
  // Pressed in one frame, released the next.
  void Press(KeyCode key);
  // One character a frame: its key (when it has one) pressed with the typed text, released in the
  // next frame.
  void Type(std::string_view text);

  // The events of the next frame, removed from the queue.
  std::vector<RawInputEvent> TakeFrame();

 private:
  std::deque<std::vector<RawInputEvent>> frames_;
};

// Everything Input reports for one frame.
struct InputState {
  std::vector<Touch> touches;
  Vec2 mousePosition;
  Vec2 mouseScrollDelta;
  std::bitset<8> mouseHeld, mouseDown, mouseUp;
  std::bitset<512> keysHeld, keysDown, keysUp;
  std::string inputString;
  std::vector<RawInputEvent> events;  // applied this frame, in order (key repeats included)
};

// The sampler. The one constructed with an engine samples in its Input phase and is what Input
// reads; the backend pushes raw events into it.
class InputSystem {
 public:
  explicit InputSystem(Engine& engine);
  // Not hooked into a frame loop: call Sample() yourself.
  InputSystem();
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // The current one (the latest constructed that still exists), or null.
  static InputSystem* Current();

  // Queues a raw (top-left origin) event for the next sample.
  void Push(const RawInputEvent& event);
  // Builds the next frame's state from the events queued since the last sample.
  void Sample();

  InputScript& script() { return script_; }
  const InputState& state() const { return state_; }

  // Whether the left mouse button is presented as a touch (default on).
  bool simulateTouchWithMouse = true;

 private:
  struct Finger {
    bool mouse = false;
    long id = 0;
    int fingerId = 0;
    Vec2 previous;
  };
  // Applies `event` unless it conflicts with this frame's changes; false leaves it for next frame.
  bool Apply(const RawInputEvent& event);
  bool ApplyTouch(bool mouse, long id, RawInputEvent::Type type, Vec2 position);
  bool ApplyFocusLost();
  int FreeFingerId() const;

  InputState state_;
  std::vector<Finger> fingers_;  // parallel to state_.touches
  std::vector<RawInputEvent> live_;      // raw coordinates
  std::vector<RawInputEvent> deferred_;  // Input coordinates
  InputScript script_;
  Subscription hook_;
  InputSystem* previous_ = nullptr;
};

// Static access to the current InputSystem's state; without one, nothing is pressed.
class Input {
 public:
  static int touchCount();
  // Throws std::out_of_range for an index outside [0, touchCount()).
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();

  static Vec2 mousePosition();
  // Buttons: 0 left, 1 right, 2 middle.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  // Wheel movement this frame; positive y scrolls up.
  static Vec2 mouseScrollDelta();

  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // A key or mouse button was pressed this frame / is held.
  static bool anyKeyDown();
  static bool anyKey();
  // Text typed this frame (UTF-8).
  static const std::string& inputString();
  // The raw events applied this frame, in order, in Input's coordinates.
  static const std::vector<RawInputEvent>& frameEvents();
};

}  // namespace eng
