/*
 * Exercises the sampler through the static Input getters. The fixture owns a system with no
 * engine, so each Frame() call is exactly one sample and a test can check states frame by frame.
 * Events come in through Push, in raw top-left coordinates, or through the script, in Input's own
 * space. The last test hooks a system into a real engine and lets the frame loop do the sampling.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"

namespace eng {
namespace {

// The numbers are pinned because the sampler casts typed characters straight to KeyCode, so
// printable keys must equal their ASCII codes, with letters in lower case.
static_assert(static_cast<int>(KeyCode::Return) == 13 && static_cast<int>(KeyCode::Escape) == 27 &&
              static_cast<int>(KeyCode::Minus) == 45 && static_cast<int>(KeyCode::Delete) == 127 &&
              static_cast<int>(KeyCode::UpArrow) == 273 && static_cast<int>(KeyCode::DownArrow) == 274 &&
              static_cast<int>(KeyCode::RightArrow) == 275 && static_cast<int>(KeyCode::LeftArrow) == 276 &&
              static_cast<int>(KeyCode::PageUp) == 280 && static_cast<int>(KeyCode::PageDown) == 281 &&
              static_cast<int>(KeyCode::Alpha0) == '0' && static_cast<int>(KeyCode::A) == 'a' &&
              static_cast<int>(KeyCode::M) == 109 && static_cast<int>(KeyCode::T) == 116 &&
              static_cast<int>(KeyCode::S) == 115 && static_cast<int>(KeyCode::R) == 114);

RawInputEvent Raw(RawInputEvent::Type type, float x = 0, float y = 0) {
  RawInputEvent e;
  e.type = type;
  e.x = x;
  e.y = y;
  return e;
}

class InputTest : public ::testing::Test {
 protected:
  // The height of 960 is what the sampler flips raw y with; tests that push raw points depend on
  // it.
  InputTest() { Screen::Set(540, 960, 0); }
  void Frame() { input.Sample(); }
  // Throws when there is no touch, so tests that are unsure check touchCount first.
  static TouchPhase Phase0() { return Input::GetTouch(0).phase; }

  InputSystem input;
  using T = RawInputEvent::Type;
};

TEST_F(InputTest, NothingWithoutASampler) {
  InputSystem* saved = nullptr;
  {
    // A second system shadows the first while it lives.
    InputSystem other;
    EXPECT_EQ(InputSystem::Current(), &other);
    saved = InputSystem::Current();
  }
  // The saved pointer is only compared, never followed, since its system is already gone.
  EXPECT_NE(saved, &input);
  EXPECT_EQ(InputSystem::Current(), &input);
  // No sample has run yet, so the state is still the empty one it was built with.
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, MouseTapIsTouchZero) {
  // The default hold is one frame: pressed in the first sample, released in the second, and the
  // ended touch gone in the third.
  input.script().Tap({100, 200});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Phase0(), TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{100, 200}));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_EQ(Input::mousePosition(), (Vec2{100, 200}));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Phase0(), TouchPhase::Ended);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, RawEventsAreFlippedToBottomLeft) {
  input.Push(Raw(T::MouseMove, 10, 100));
  Frame();
  // 960 - 100 = 860; x is unchanged.
  EXPECT_EQ(Input::mousePosition(), (Vec2{10, 860}));
}

TEST_F(InputTest, PressAndReleaseInOneFrameAreBothSeen) {
  RawInputEvent down = Raw(T::MouseDown, 5, 5), up = Raw(T::MouseUp, 5, 5);
  RawInputEvent key = Raw(T::KeyDown);
  key.key = KeyCode::Escape;
  RawInputEvent keyUp = key;
  keyUp.type = T::KeyUp;
  // The first sample takes the press and stops at the release, which holds back both key events.
  // The second takes the release and the key press and stops at the key release, which is left for
  // the third.
  for (const RawInputEvent& e : {down, up, key, keyUp}) input.Push(e);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Phase0(), TouchPhase::Began);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));  // queued behind the release
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Phase0(), TouchPhase::Ended);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputTest, DragPhasesAndDeltas) {
  // Two steps give four frames: press at (0,0), moves to (20,10) and (40,20), then the release.
  input.script().Drag({0, 0}, {40, 20}, 2);
  const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved, TouchPhase::Ended};
  for (TouchPhase phase : expected) {
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Phase0(), phase);
  }
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{40, 20}));
  // Held without moving: stationary.
  input.script().Tap({7, 7}, 3);
  Frame();
  Frame();
  EXPECT_EQ(Phase0(), TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{0, 0}));
  // Drops the release still queued by the tap, so the button stays held while the mouse moves on.
  input.script().Clear();
  input.script().MoveMouse({10, 7});
  Frame();
  EXPECT_EQ(Phase0(), TouchPhase::Moved);
  // From x = 7 to x = 10 within one frame.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{3, 0}));
}

TEST_F(InputTest, FingersGetSmallIdsInOrder) {
  InputScript& s = input.script();
  // The whole script is queued before the first sample, so these frame numbers match the Frame()
  // calls counted from zero. Frame 3 stays empty, which lets the ended touch disappear.
  s.TouchDown(9001, {1, 1}, 0);
  s.TouchDown(42, {2, 2}, 1);
  s.TouchUp(9001, {1, 1}, 2);
  s.TouchDown(77, {3, 3}, 4);
  s.TouchMove(42, {5, 2}, 4);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // The remaining touch moved down to index 0 but kept its finger id, so index and id must not be
  // mixed up.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // Id 0 is reused, yet the new touch sits at the end of the list.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);  // the freed id comes back
  EXPECT_EQ(Input::GetTouch(1).position, (Vec2{3, 3}));
}

TEST_F(InputTest, CancelEndsATouch) {
  InputScript& s = input.script();
  s.TouchDown(1, {1, 1}, 0);
  RawInputEvent cancel = Raw(T::TouchCancel);
  cancel.fingerId = 1;
  // Placed one frame after the touch begins; in the same frame the cancel would be deferred.
  s.At(1, cancel);
  Frame();
  Frame();
  EXPECT_EQ(Phase0(), TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeysAndText) {
  // The first frame holds key and text for "1". The second holds its release together with "é",
  // whose two bytes form one text event without a key.
  input.script().Type("1é");
  input.script().Press(KeyCode::Return);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Alpha1));
  EXPECT_EQ(Input::inputString(), "1");
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Alpha1));
  EXPECT_EQ(Input::inputString(), "é");
  // Text alone does not count as a key press.
  EXPECT_FALSE(Input::anyKeyDown());
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_TRUE(Input::anyKey());
  EXPECT_EQ(Input::inputString(), "");
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
}

TEST_F(InputTest, AutoRepeatIsNotANewPress) {
  RawInputEvent down = Raw(T::KeyDown);
  down.key = KeyCode::Backspace;
  input.Push(down);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace));
  // The sampler ignores this flag. The second press is not a new one because the key is already
  // held.
  down.repeat = true;
  input.Push(down);
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Backspace));
  EXPECT_TRUE(Input::GetKey(KeyCode::Backspace));
  ASSERT_EQ(Input::frameEvents().size(), 1u);  // still visible to text fields
  EXPECT_TRUE(Input::frameEvents()[0].repeat);
}

TEST_F(InputTest, WheelAddsUpPerFrame) {
  input.script().Scroll({0, 1});
  // Added to frame 0 directly, because a second Scroll call would start a new frame. The two
  // amounts add up to 1 + 2 = 3.
  input.script().At(0, [] {
    RawInputEvent e;
    e.type = RawInputEvent::Type::Wheel;
    e.wheelY = 2;
    return e;
  }());
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta(), (Vec2{0, 3}));
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta(), (Vec2{0, 0}));
}

TEST_F(InputTest, FocusLossReleasesEverything) {
  RawInputEvent key = Raw(T::KeyDown);
  key.key = KeyCode::LeftShift;
  input.Push(key);
  input.Push(Raw(T::MouseDown, 3, 3));
  // Sampling before the focus loss matters: with the presses in the same frame, the loss would
  // wait for the next one.
  Frame();
  input.Push(Raw(T::FocusLost));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // Cancelled rather than ended, so that game code can tell an interrupted touch from a lifted
  // finger.
  EXPECT_EQ(Phase0(), TouchPhase::Canceled);
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, MouseWithoutTouchSimulation) {
  input.simulateTouchWithMouse = false;
  input.script().Tap({1, 1});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, RightButtonIsNotATouch) {
  RawInputEvent right = Raw(T::MouseDown, 1, 1);
  right.button = 1;
  input.Push(right);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::touchCount(), 0);
  // Button 7 is valid but not pressed, while -1 is out of range; both read as false.
  EXPECT_FALSE(Input::GetMouseButtonDown(7));
  EXPECT_FALSE(Input::GetMouseButtonDown(-1));
}

TEST(InputEngine, SamplesInTheInputPhase) {
  // The engine takes ownership of the clock; the raw pointer remains for advancing it.
  auto* clock = new ManualClock;
  Engine engine{std::unique_ptr<Clock>(clock)};
  // Declared after the engine, so it is destroyed before it.
  InputSystem input(engine);
  input.script().Tap({4, 4});
  // Queuing alone changes nothing; the tap shows up once RunFrame reaches the Input phase.
  EXPECT_EQ(Input::touchCount(), 0);
  clock->Advance(0.1);
  engine.RunFrame();
  EXPECT_EQ(Input::touchCount(), 1);
}

}  // namespace
}  // namespace eng
