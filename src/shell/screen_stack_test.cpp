/*
 * Tests the screen switching, the order in which layers block the board, and the removal of
 * pointer input that belongs to a UI control. The fixture registers three plain objects as screens
 * and records the name of each one reported through onShown.
 */
#include "src/shell/screen_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "src/puzzle/editing/input_state.h"
#include "testing/engine/ui_testing.h"

namespace qm {
namespace {

class ScreenStackTest : public eng::test::UiTest {
 protected:
  // The null between menu and settings checks that SetScreens skips it. An event system is needed
  // because IsUiControlAt answers false without one.
  ScreenStackTest() : eng::test::UiTest({.width = 400, .height = 400}) {
    eng::UiSystem::Install();
    eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
    play = eng::GameObject::Create("Play");
    menu = eng::GameObject::Create("Menu");
    settings = eng::GameObject::Create("Settings");
    stack.SetScreens(play, {menu, nullptr, settings});
    stack.onShown = [this](eng::GameObject& go) { shown.push_back(go.name()); };
  }

  eng::GameObject* play;
  eng::GameObject* menu;
  eng::GameObject* settings;
  ScreenStack stack;
  std::vector<std::string> shown;
};

TEST_F(ScreenStackTest, OneScreenIsShownAtATime) {
  stack.ShowOnly(menu);
  EXPECT_EQ(stack.ShownScreen(), menu);
  EXPECT_FALSE(play->activeSelf());
  EXPECT_FALSE(settings->activeSelf());
  EXPECT_FALSE(stack.IsPlayScreenShown());
  stack.ShowOnly(play);
  EXPECT_TRUE(stack.IsPlayScreenShown());
  EXPECT_FALSE(menu->activeSelf());
  stack.ShowOnly(nullptr);
  EXPECT_EQ(stack.ShownScreen(), nullptr);
  // Hiding everything with null reports no screen, so two names are recorded for three calls.
  EXPECT_EQ(shown, (std::vector<std::string>{"Menu", "Play"}));
}

TEST_F(ScreenStackTest, ScreensThenModalsBlockTheBoardInTheirOrder) {
  bool scope = false, overlay = false, startup = false;
  stack.AddModal("Scope", [&] { return scope; });
  stack.AddModal("Overlay", [&] { return overlay; });
  stack.SetStartupModal([&] { return startup; });
  stack.ShowOnly(play);
  EXPECT_EQ(stack.BlockingLayer(), nullptr);
  EXPECT_TRUE(stack.BoardTakesInput());

  overlay = true;
  // Both modals are tested in the order added, so "Scope" takes over from "Overlay" below although
  // it opens later.
  EXPECT_STREQ(stack.BlockingLayer(), "Overlay");
  scope = true;
  EXPECT_STREQ(stack.BlockingLayer(), "Scope");
  // Screens are looked at before modals, hence "Settings" wins while both modals are still open.
  settings->SetActive(true);  // a screen shown behind the stack's back still counts
  EXPECT_STREQ(stack.BlockingLayer(), "Settings");
  EXPECT_FALSE(stack.BoardTakesInput());

  settings->SetActive(false);
  scope = overlay = false;
  startup = true;
  // The start-up overlay keeps the board from input but is no overlay for the music.
  EXPECT_FALSE(stack.IsBlockingGameInputForOverlay());
  EXPECT_FALSE(stack.BoardTakesInput());
}

TEST_F(ScreenStackTest, APressOnAUiControlIsNotTheBoards) {
  Solid("Button", canvasRect, {100, 100}, {0, 0});
  h.Step();
  // The image covers the top-left 100 x 100 pixels; screen y counts from the bottom.
  const eng::Vec2 onButton{50, 350}, offButton{300, 100};
  ASSERT_TRUE(ScreenStack::IsUiControlAt(onButton));
  ASSERT_FALSE(ScreenStack::IsUiControlAt(offButton));

  struct Case {
    eng::Vec2 down;
    bool suppressed;
  };
  for (const Case& c : {Case{onButton, true}, Case{offButton, false}}) {
    InputState input;
    input.derClick0 = true;
    input.lastDownPos0 = c.down;
    // The pan starts non-zero so that the test can tell a cleared pan from an untouched one.
    input.panDeltaScreen = {5, 5};
    ScreenStack::KeepUiPointerFromBoard(input);
    EXPECT_EQ(input.suppressPointer0Click, c.suppressed);
    EXPECT_EQ(input.panDeltaScreen.x, c.suppressed ? 0 : 5);
  }

  // A zoom has no press, so it is judged by its centroid and lastDownPos0 stays unset here.
  InputState wheel;
  wheel.pinchActive = true;
  wheel.pinchScaleFactor = 1.1f;
  wheel.pinchCentroid = onButton;
  ScreenStack::KeepUiPointerFromBoard(wheel);
  EXPECT_FALSE(wheel.pinchActive);
  EXPECT_EQ(wheel.pinchScaleFactor, 1);
}

}  // namespace
}  // namespace qm
