/*
 * Plays scripted touches and mouse input through the engine's input system and checks what
 * InputState derives from them. Each frame steps the harness before calling Update, so the state
 * samples that frame's input. Play gathers the flags per frame, which lets a test count events as
 * well as name the frame of one. The last test calls the distance and time limits directly,
 * without frames.
 */
#include "src/puzzle/editing/input_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "src/puzzle/editing/pointer_click_classifier.h"
#include "testing/harness.h"

namespace qm {
namespace {

struct Flags {
  bool click = false, drag = false, drop = false;
};

class InputStateTest : public ::testing::Test {
 protected:
  eng::InputScript& script() { return input.script(); }
  // Runs frames of dt seconds until the script is played out, then one more; returns each
  // frame's derived flags.
  std::vector<Flags> Play(double dt = 0.05) {
    std::vector<Flags> frames;
    while (!script().empty() || frames.empty()) frames.push_back(Frame(dt));
    // The extra frame lets a test see that a click or drop does not repeat after the release.
    frames.push_back(Frame(dt));
    return frames;
  }
  Flags Frame(double dt = 0.05) {
    harness.Step(dt);
    state.Update();
    return {state.derClick0, state.derDrag0, state.derDrop0};
  }
  // A count of 1 also proves that the flag lasted a single frame.
  static int Count(const std::vector<Flags>& frames, bool Flags::*flag) {
    int n = 0;
    for (const Flags& f : frames) n += f.*flag ? 1 : 0;
    return n;
  }

  // Declared before input, which is built from its engine and is therefore destroyed first.
  qm::testing::Harness harness;
  eng::InputSystem input{harness.engine()};
  InputState state;
};

TEST_F(InputStateTest, QuickTapIsOneClickAtRelease) {
  script().TouchDown(1, {100, 200}, 0);
  // The last argument is a frame offset, so the release lands in frames[3], 0.15 s after the
  // press.
  script().TouchUp(1, {100, 200}, 3);
  const std::vector<Flags> frames = Play();
  EXPECT_EQ(Count(frames, &Flags::click), 1);
  EXPECT_TRUE(frames[3].click);
  EXPECT_EQ(Count(frames, &Flags::drop), 0);
  EXPECT_EQ(state.lastDownPos0, (eng::Vec2{100, 200}));
}

TEST_F(InputStateTest, MouseButtonIsTheFirstFinger) {
  script().Tap({30, 40}, 2);
  const std::vector<Flags> frames = Play();
  EXPECT_EQ(Count(frames, &Flags::click), 1);
  EXPECT_EQ(state.lastDownPos0, (eng::Vec2{30, 40}));
}

TEST_F(InputStateTest, ClickOrDropByMovementAndDuration) {
  struct Case {
    eng::Vec2 release;
    int holdFrames;  // of 0.1 s
    bool click;
  };
  // The second case sums to 45 pixels although the straight line is only about 32, so it tells the
  // summed distance from the direct one.
  for (const Case& c : {Case{{120, 180}, 2, true},    // 20 right, 20 down
                        Case{{125, 180}, 2, false},   // 25 right, 20 down
                        Case{{140, 200}, 2, true},    // exactly 40 pixels
                        Case{{100, 200}, 7, true},    // exactly 0.7 s
                        Case{{100, 200}, 8, false}})  // held 0.8 s without moving
  {
    script().TouchDown(1, {100, 200}, 0);
    script().TouchUp(1, c.release, c.holdFrames);
    // Play's trailing frame leaves the finger lifted, so the next case starts from a clean release
    // although the state is shared.
    const std::vector<Flags> frames = Play(0.1);
    EXPECT_EQ(Count(frames, &Flags::click), c.click ? 1 : 0) << c.release.x << " " << c.holdFrames;
    EXPECT_EQ(Count(frames, &Flags::drop), c.click ? 0 : 1) << c.release.x << " " << c.holdFrames;
  }
}

TEST_F(InputStateTest, LongPressDragsThenDrops) {
  script().TouchDown(1, {10, 10}, 0);
  script().TouchUp(1, {10, 10}, 10);
  const std::vector<Flags> frames = Play(0.1);
  // With 0.1 s frames and the press in frame 0, the index is the time held in tenths of a second.
  EXPECT_FALSE(frames[7].drag);  // 0.7 s held: still a click so far
  EXPECT_TRUE(frames[8].drag);
  EXPECT_TRUE(frames[9].drag);
  EXPECT_TRUE(frames[10].drop);
  EXPECT_FALSE(frames[10].drag);
  EXPECT_FALSE(frames[11].drop);
  EXPECT_EQ(Count(frames, &Flags::click), 0);
}

TEST_F(InputStateTest, PinchAndLiftingFingersReportsNoClick) {
  script().TouchDown(1, {100, 100}, 0);
  script().TouchDown(2, {200, 100}, 1);
  script().TouchMove(2, {300, 100}, 2);
  script().TouchUp(2, {300, 100}, 3);
  // The first finger stays down alone for a while after the second has lifted, so this release is
  // rejected by the multi-touch latch and not by a current pinch.
  script().TouchUp(1, {100, 100}, 5);
  std::vector<Flags> frames;
  frames.push_back(Frame());
  frames.push_back(Frame());
  EXPECT_TRUE(state.pinchActive);
  EXPECT_FLOAT_EQ(state.pinchScaleFactor, 1);  // no previous distance
  EXPECT_EQ(state.pinchCentroid, (eng::Vec2{150, 100}));
  EXPECT_TRUE(state.suppressPointer0Click);
  frames.push_back(Frame());
  // The fingers were 100 pixels apart and are now 200, hence 2.
  EXPECT_FLOAT_EQ(state.pinchScaleFactor, 2);
  EXPECT_EQ(state.pinchCentroid, (eng::Vec2{200, 100}));
  for (Flags f : Play()) frames.push_back(f);
  EXPECT_FALSE(state.pinchActive);
  EXPECT_EQ(Count(frames, &Flags::click), 0);
  EXPECT_EQ(Count(frames, &Flags::drop), 0);

  // The next single tap is a click again.
  script().TouchDown(3, {50, 50}, 0);
  script().TouchUp(3, {50, 50}, 1);
  EXPECT_EQ(Count(Play(), &Flags::click), 1);
}

TEST_F(InputStateTest, PanDeltaFollowsTheHeldFinger) {
  script().TouchDown(1, {100, 100}, 0);
  script().TouchMove(1, {110, 95}, 1);
  script().TouchMove(1, {130, 95}, 2);
  Frame();
  // The press frame only records the reference position.
  EXPECT_EQ(state.panDeltaScreen, (eng::Vec2{0, 0}));
  Frame();
  EXPECT_EQ(state.panDeltaScreen, (eng::Vec2{10, -5}));
  Frame();
  EXPECT_EQ(state.panDeltaScreen, (eng::Vec2{20, 0}));
  Frame();  // stationary
  // The reference follows the finger each frame, so a finger at rest gives zero and not the
  // earlier step again.
  EXPECT_EQ(state.panDeltaScreen, (eng::Vec2{0, 0}));
  EXPECT_TRUE(state.low0);
}

TEST_F(InputStateTest, WheelZoomsAboutThePointer) {
  // Places the pointer first, since the zoom centre is read from it in the scroll frame.
  script().MoveMouse({300, 400});
  Frame();
  script().Scroll({0, 2});
  Frame();
  EXPECT_TRUE(state.pinchActive);
  EXPECT_NEAR(state.pinchScaleFactor, 1.21, 1e-5);
  EXPECT_EQ(state.pinchCentroid, (eng::Vec2{300, 400}));
  EXPECT_FALSE(state.suppressPointer0Click);
  script().Scroll({0, -1});
  Frame();
  EXPECT_NEAR(state.pinchScaleFactor, 1 / 1.1, 1e-5);
  Frame();
  EXPECT_FALSE(state.pinchActive);
  EXPECT_FLOAT_EQ(state.pinchScaleFactor, 1);
}

TEST_F(InputStateTest, TextForm) {
  EXPECT_EQ(state.ToString(), "{}");
  script().TouchDown(1, {12, 34}, 0);
  script().TouchUp(1, {12, 34}, 1);
  // Exactly two frames, press and release; Play's extra frame would clear the click and the text
  // would be "{}" again.
  Frame();
  Frame();
  EXPECT_EQ(state.ToString(), "{EV0:{ click pos:(12.0, 34.0, 0.0)}}");
}

TEST(PointerClickClassifier, Limits) {
  EXPECT_FALSE(PointerClickClassifier::IsDragOrDrop({0, 0}, {40, 0}, 0.7));
  EXPECT_TRUE(PointerClickClassifier::IsDragOrDrop({0, 0}, {20, -21}, 0));
  EXPECT_TRUE(PointerClickClassifier::IsDragOrDrop({0, 0}, {0, 0}, 0.71));
  // Two seconds would exceed the default limit, so this shows that the passed limits replace it; 5
  // + 5 just meets 10, while 5 + 6 passes it.
  EXPECT_FALSE(PointerClickClassifier::IsDragOrDrop({0, 0}, {5, 5}, 2, 10, 3));
  EXPECT_TRUE(PointerClickClassifier::IsDragOrDrop({0, 0}, {5, 6}, 2, 10, 3));
}

}  // namespace
}  // namespace qm
