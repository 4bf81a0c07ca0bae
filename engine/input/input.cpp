/*
 * Turns raw and scripted events into one stable input state per frame. InputScript queues events
 * by future frame, and Push collects backend events. Sample first clears the previous frame's
 * edges, then replays deferred, live and scripted events in that order through Apply. An event
 * that would contradict a change already made this frame stops the replay and waits, with its
 * followers, for the next sample. The static Input getters read whichever system is current, or an
 * empty state when there is none.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/platform/screen.h"

namespace eng {
namespace {

using Type = RawInputEvent::Type;

// Head of a chain linked through previous_: constructing a system puts it in front, and destroying
// the current one hands the place back.
InputSystem* current = nullptr;

// Events beyond this many are dropped from the tail. With 5000 pending and a conflict at index 10,
// indexes 10 to 4105 are kept and the last 894 are lost.
constexpr size_t kMaxDeferredEvents = 4096;

// Static because callers get references into it that must outlive the call.
const InputState& EmptyState() {
  static const InputState state;
  return state;
}

const InputState& State() { return current ? current->state() : EmptyState(); }

// The limit matches the eight bits of the button sets, so every index that passes fits.
bool ValidButton(int button) { return button >= 0 && button < 8; }

// Zero means "no key" to every caller. Codes past the key sets end up there too, as do negative
// ones, which become huge when cast.
size_t KeyIndex(KeyCode key) {
  const auto value = static_cast<size_t>(key);
  return value < 512 ? value : 0;
}

// A key code for a typed ASCII character, when the enumeration names one.
KeyCode KeyFor(char c) {
  // Letters share one code for both cases, the lower-case one, so 'A' and 'a' both press key 97.
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Characters such as '{' and '~' fall outside both ranges; Type then sends their text without a
  // key.
  const bool named = (c >= ' ' && c <= '@') || (c >= '[' && c <= 'z');
  return named ? static_cast<KeyCode>(c) : KeyCode::None;
}

RawInputEvent Event(Type type, Vec2 point) {
  RawInputEvent e;
  e.type = type;
  e.x = point.x;
  e.y = point.y;
  return e;
}

}  // namespace

// ---- InputScript ----

void InputScript::At(int frame, RawInputEvent event) {
  // Frames count from the front of the queue. Gaps are filled with empty frames, so At(3) on an
  // empty script makes four.
  if (frame < 0) frame = 0;
  while (frames() <= frame) frames_.emplace_back();
  frames_[static_cast<size_t>(frame)].push_back(std::move(event));
}

void InputScript::Tap(Vec2 point, int holdFrames) {
  // Read once, because each At can lengthen the queue and change frames().
  const int start = frames();
  At(start, Event(Type::MouseMove, point));
  RawInputEvent down = Event(Type::MouseDown, point);
  At(start, down);
  RawInputEvent up = Event(Type::MouseUp, point);
  // At least one frame of hold. Tap(p, 3) on an empty script presses in frame 0 and releases in
  // frame 3, leaving four frames queued.
  At(start + std::max(holdFrames, 1), up);
}

void InputScript::Drag(Vec2 from, Vec2 to, int steps) {
  const int start = frames();
  steps = std::max(steps, 1);
  At(start, Event(Type::MouseMove, from));
  At(start, Event(Type::MouseDown, from));
  for (int i = 1; i <= steps; ++i) {
    // Starts at 1/steps and ends at exactly 1. From (0,0) to (40,20) in 4 steps gives (10,5),
    // (20,10), (30,15), (40,20), then the release in frame 5.
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    At(start + i, Event(Type::MouseMove, Vec2{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}));
  }
  At(start + steps + 1, Event(Type::MouseUp, to));
}

// Unlike Tap and Drag, the finger helpers take a frame counted from the queue's front, so several
// fingers can overlap.
void InputScript::TouchDown(long finger, Vec2 point, int frame) {
  RawInputEvent e = Event(Type::TouchDown, point);
  e.fingerId = finger;
  At(frame, e);
}

void InputScript::TouchMove(long finger, Vec2 point, int frame) {
  RawInputEvent e = Event(Type::TouchMove, point);
  e.fingerId = finger;
  At(frame, e);
}

void InputScript::TouchUp(long finger, Vec2 point, int frame) {
  RawInputEvent e = Event(Type::TouchUp, point);
  e.fingerId = finger;
  At(frame, e);
}

void InputScript::MoveMouse(Vec2 point) { At(frames(), Event(Type::MouseMove, point)); }

void InputScript::Scroll(Vec2 delta) {
  RawInputEvent e;
  e.type = Type::Wheel;
  e.wheelX = delta.x;
  e.wheelY = delta.y;
  At(frames(), e);
}

void InputScript::Press(KeyCode key) {
  const int start = frames();
  RawInputEvent e;
  e.key = key;
  e.type = Type::KeyDown;
  At(start, e);
  e.type = Type::KeyUp;
  At(start + 1, e);
}

void InputScript::Type(std::string_view text) {
  int frame = frames();
  for (size_t i = 0; i < text.size(); ++frame) {
    // Extends over UTF-8 continuation bytes (top bits 10), so a multi-byte character stays in one
    // text event.
    size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
    const KeyCode key = length == 1 ? KeyFor(text[i]) : KeyCode::None;
    RawInputEvent e;
    e.key = key;
    if (key != KeyCode::None) {
      e.type = Type::KeyDown;
      At(frame, e);
      e.type = Type::KeyUp;
      // The release shares a frame with the next character. In "aa" it comes before the second
      // press of the same key, so that press and its text are deferred one frame further.
      At(frame + 1, e);
    }
    e.type = Type::Text;
    e.text = std::string(text.substr(i, length));
    At(frame, e);
    i += length;
  }
}

std::vector<RawInputEvent> InputScript::TakeFrame() {
  if (frames_.empty()) return {};
  std::vector<RawInputEvent> frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

// ---- InputSystem ----

InputSystem::InputSystem() : previous_(current) { current = this; }

InputSystem::InputSystem(Engine& engine) : InputSystem() {
  // The delegated constructor has already made this system current. The hook captures this, which
  // is one reason the class cannot be copied.
  hook_ = engine.AddPhaseHook(FramePhase::Input, [this] { Sample(); });
}

InputSystem::~InputSystem() {
  if (current == this) current = previous_;
}

InputSystem* InputSystem::Current() { return current; }

void InputSystem::Push(const RawInputEvent& event) { live_.push_back(event); }

void InputSystem::Sample() {
  // Last frame's endings go; the rest stand still unless an event moves them.
  for (size_t i = state_.touches.size(); i-- > 0;) {
    Touch& touch = state_.touches[i];
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      state_.touches.erase(state_.touches.begin() + static_cast<ptrdiff_t>(i));
      fingers_.erase(fingers_.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    touch.phase = TouchPhase::Stationary;
    touch.deltaPosition = {};
    // The starting point for this frame's delta, taken before any event moves the touch.
    fingers_[i].previous = touch.position;
  }
  // Only edges and per-frame totals are cleared; held keys, held buttons and the mouse position
  // carry over.
  state_.mouseDown.reset();
  state_.mouseUp.reset();
  state_.keysDown.reset();
  state_.keysUp.reset();
  state_.mouseScrollDelta = {};
  state_.inputString.clear();
  state_.events.clear();

  // Deferred events are older than the live ones, so they go first. They were flipped when first
  // taken in and must not be flipped again.
  std::vector<RawInputEvent> pending = std::move(deferred_);
  deferred_.clear();
  const auto height = static_cast<float>(Screen::height());
  for (RawInputEvent& e : live_) {
    // With a height of 960, raw y 100 becomes 860. Scripted events are already in this space and
    // skip the flip.
    e.y = height - e.y;
    pending.push_back(std::move(e));
  }
  live_.clear();
  for (RawInputEvent& e : script_.TakeFrame()) pending.push_back(std::move(e));

  for (size_t i = 0; i < pending.size(); ++i) {
    // Unrelated events behind the conflict wait as well, since letting them pass would change the
    // order.
    if (!Apply(pending[i])) {
      // A flood of presses and releases cannot pile up without bound.
      const size_t end = std::min(pending.size(), i + kMaxDeferredEvents);
      deferred_.assign(std::make_move_iterator(pending.begin() + static_cast<ptrdiff_t>(i)),
                       std::make_move_iterator(pending.begin() + static_cast<ptrdiff_t>(end)));
      break;
    }
    // Applied events are listed even when they changed nothing, so text fields can see key
    // repeats.
    state_.events.push_back(pending[i]);
  }
  for (size_t i = 0; i < state_.touches.size(); ++i) {
    Touch& touch = state_.touches[i];
    if (touch.phase != TouchPhase::Began) {
      // Computed once after all events, so several moves in one frame add up to one delta; a new
      // touch keeps zero.
      touch.deltaPosition = Vec2{touch.position.x - fingers_[i].previous.x, touch.position.y - fingers_[i].previous.y};
    }
  }
}

bool InputSystem::Apply(const RawInputEvent& e) {
  const Vec2 point{e.x, e.y};
  switch (e.type) {
    case Type::MouseMove:
      state_.mousePosition = point;
      // A touch move is never refused, so mouse moves do not cause a deferral.
      return !simulateTouchWithMouse || ApplyTouch(true, 0, Type::TouchMove, point);
    case Type::MouseDown:
    case Type::MouseUp: {
      if (!ValidButton(e.button)) return true;
      const bool down = e.type == Type::MouseDown;
      const auto b = static_cast<size_t>(e.button);
      // The opposite edge is already set this frame: a release after a press, or a press after a
      // release, has to wait.
      if (down ? state_.mouseUp[b] : state_.mouseDown[b]) return false;
      if (down == state_.mouseHeld[b]) return true;  // no change
      // The touch goes first. If it refuses, no button state has changed yet and the whole event
      // can be replayed next frame.
      if (e.button == 0 && simulateTouchWithMouse && !ApplyTouch(true, 0, down ? Type::TouchDown : Type::TouchUp, point)) {
        return false;
      }
      state_.mousePosition = point;
      state_.mouseHeld[b] = down;
      (down ? state_.mouseDown : state_.mouseUp)[b] = true;
      return true;
    }
    case Type::Wheel:
      state_.mouseScrollDelta.x += e.wheelX;
      state_.mouseScrollDelta.y += e.wheelY;
      return true;
    case Type::KeyDown:
    case Type::KeyUp: {
      const size_t k = KeyIndex(e.key);
      if (k == 0) return true;
      const bool down = e.type == Type::KeyDown;
      if (down ? state_.keysUp[k] : state_.keysDown[k]) return false;
      if (down == state_.keysHeld[k]) return true;  // auto-repeat, or a release of a key not held
      state_.keysHeld[k] = down;
      (down ? state_.keysDown : state_.keysUp)[k] = true;
      return true;
    }
    case Type::Text:
      state_.inputString += e.text;
      return true;
    case Type::TouchDown:
    case Type::TouchMove:
    case Type::TouchUp:
    case Type::TouchCancel:
      // Real fingers pass false for mouse, so a finger with id 0 is not confused with the
      // simulated mouse touch.
      return ApplyTouch(false, e.fingerId, e.type, point);
    case Type::FocusLost:
      return ApplyFocusLost();
    case Type::FocusGained:
      return true;
  }
  return true;
}

int InputSystem::FreeFingerId() const {
  // The lowest number not in use: with 1 taken, the next touch gets 0. An ended touch keeps its
  // number until the next sample removes it.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.fingerId == id; })) ++id;
  return id;
}

bool InputSystem::ApplyTouch(bool mouse, long id, Type type, Vec2 position) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.mouse == mouse && f.id == id; });
  const auto index = static_cast<size_t>(it - fingers_.begin());
  Touch* touch = it == fingers_.end() ? nullptr : &state_.touches[index];
  const bool over = touch && (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled);
  switch (type) {
    case Type::TouchDown:
      if (over) return false;  // the same finger again: next frame
      if (touch) return true;
      // Both vectors grow together. This may reallocate them, so touch and it must not be used
      // afterwards.
      fingers_.push_back({mouse, id, FreeFingerId(), position});
      state_.touches.push_back({fingers_.back().fingerId, position, {}, TouchPhase::Began});
      return true;
    case Type::TouchMove:
      if (!touch || over) return true;
      // A touch that began this frame keeps Began even when it moves; only its position changes.
      if (touch->phase == TouchPhase::Stationary && (position.x != touch->position.x || position.y != touch->position.y)) {
        touch->phase = TouchPhase::Moved;
      }
      touch->position = position;
      return true;
    default:  // up or cancel
      if (!touch || over) return true;
      if (touch->phase == TouchPhase::Began) return false;  // a touch shows Began for a whole frame
      touch->phase = type == Type::TouchCancel ? TouchPhase::Canceled : TouchPhase::Ended;
      // A cancel keeps the last known position instead of the event's point.
      if (type != Type::TouchCancel) touch->position = position;
      return true;
  }
}

// Keys, buttons and touches still held are let go, so none stays stuck while the app is away.
bool InputSystem::ApplyFocusLost() {
  // A press made this frame must stay visible for one whole frame, so the focus loss waits behind
  // it.
  const bool pressedThisFrame = state_.keysDown.any() || state_.mouseDown.any() ||
                                std::any_of(state_.touches.begin(), state_.touches.end(), [](const Touch& t) { return t.phase == TouchPhase::Began; });
  if (pressedThisFrame) return false;
  // Or-ing keeps releases already seen this frame. The held sets are cleared only after being
  // copied, and late release events then count as no change.
  state_.keysUp |= state_.keysHeld;
  state_.keysHeld.reset();
  state_.mouseUp |= state_.mouseHeld;
  state_.mouseHeld.reset();
  for (Touch& touch : state_.touches) {
    // A touch lifted normally this frame stays Ended rather than turning into a cancel.
    if (touch.phase != TouchPhase::Ended) touch.phase = TouchPhase::Canceled;
  }
  return true;
}

// ---- Input ----

int Input::touchCount() { return static_cast<int>(State().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& touches = State().touches;
  if (index < 0 || index >= static_cast<int>(touches.size())) throw std::out_of_range("Index out of bounds.");
  // Returns a copy, so the caller's touch does not change at the next sample; touches() gives a
  // reference that does.
  return touches[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return State().touches; }
Vec2 Input::mousePosition() { return State().mousePosition; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && State().mouseDown[static_cast<size_t>(button)]; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && State().mouseHeld[static_cast<size_t>(button)]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && State().mouseUp[static_cast<size_t>(button)]; }
Vec2 Input::mouseScrollDelta() { return State().mouseScrollDelta; }
bool Input::GetKeyDown(KeyCode key) { return KeyIndex(key) != 0 && State().keysDown[KeyIndex(key)]; }
bool Input::GetKey(KeyCode key) { return KeyIndex(key) != 0 && State().keysHeld[KeyIndex(key)]; }
bool Input::GetKeyUp(KeyCode key) { return KeyIndex(key) != 0 && State().keysUp[KeyIndex(key)]; }
// Counts real touches not at all; a simulated one shows up through its mouse button.
bool Input::anyKeyDown() { return State().keysDown.any() || State().mouseDown.any(); }
bool Input::anyKey() { return State().keysHeld.any() || State().mouseHeld.any(); }
const std::string& Input::inputString() { return State().inputString; }
const std::vector<RawInputEvent>& Input::frameEvents() { return State().events; }

}  // namespace eng
