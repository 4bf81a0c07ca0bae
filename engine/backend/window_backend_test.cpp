// Runs against SDL's dummy video driver (set for every test by the build), so no display is needed.

#include "engine/backend/window_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "testing/harness.h"

namespace eng {
namespace {

struct FocusRecorder : Component {
  std::vector<bool> calls;
  void OnApplicationFocus(bool hasFocus) override { calls.push_back(hasFocus); }
};

// Queues the event without changing the real window; the backend handles it at its next
// PumpEvents.
void PushWindowEvent(Uint8 which) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = which;
  SDL_PushEvent(&event);
}

// Application's state is static and outlives each backend, so it is reset on both sides of a test
// to keep a close request from leaking into the next.
class WindowBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Reset(); }
  void TearDown() override { Application::Reset(); }
};

TEST_F(WindowBackendTest, OpensAPortraitWindowAndUsesTheDesktopWhileOpen) {
  {
    // Width, height and DPI; 200 is not negative, so the display is not asked. The inner block
    // destroys the backend before the last check.
    WindowBackend backend(BackendOptions{540, 960, 200});
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(Screen::dpi(), 200);
    EXPECT_TRUE(Application::desktopServices());
    const Image shot = backend.Capture(DrawList{});
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 960);
  }
  EXPECT_FALSE(Application::desktopServices());
}

TEST_F(WindowBackendTest, FocusReachesTheSinkAndTheComponents) {
  // Supplies the current engine, without which FocusChanged would reach the sink only.
  qm::testing::Harness harness;
  auto* recorder = GameObject::Create("Recorder")->AddComponent<FocusRecorder>();
  WindowBackend backend;
  std::vector<RawInputEvent::Type> received;
  backend.SetInputSink([&](const RawInputEvent& e) { received.push_back(e.type); });
  // Opening the window may queue focus events of its own; they are drained and cleared so that
  // only the pushed ones count.
  backend.PumpEvents();
  received.clear();
  recorder->calls.clear();

  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  backend.PumpEvents();
  EXPECT_EQ(received, (std::vector{RawInputEvent::Type::FocusLost, RawInputEvent::Type::FocusGained}));
  EXPECT_EQ(recorder->calls, (std::vector{false, true}));
}

TEST_F(WindowBackendTest, ResizeUpdatesTheScreenBeforeTheNextFrame) {
  WindowBackend backend;
  SDL_SetWindowSize(backend.window(), 600, 700);
  backend.PumpEvents();
  EXPECT_EQ(Screen::width(), 600);
  EXPECT_EQ(Screen::height(), 700);
}

TEST_F(WindowBackendTest, ClosingTheWindowQuits) {
  qm::testing::Harness harness;
  WindowBackend backend;
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  backend.PumpEvents();
  EXPECT_TRUE(Application::quitRequested());
  // The close request must get through to the engine's own flag, not just Application's.
  EXPECT_TRUE(harness.engine().QuitRequested());
}

TEST_F(WindowBackendTest, PresentsOnlyChangedFramesAndPacesTheRest) {
  WindowBackend backend;
  DrawList list;
  DrawQuad quad;
  quad.corners = {Vec2{0, 0}, Vec2{9, 0}, Vec2{9, 9}, Vec2{0, 9}};
  list.Add(quad);
  const uint64_t start = SDL_GetTicks64();
  // The first Wait returns at once and the other twelve are about 15.8 ms apart at 60 Hz; the
  // bound of 150 ms leaves slack.
  for (int i = 0; i < 13; ++i) backend.Present(list);
  EXPECT_EQ(backend.presentedFrames(), 1u);
  // The dummy driver's present never waits; twelve paced frames still take about 0.19 s.
  EXPECT_GE(SDL_GetTicks64() - start, 150u);
  // The quads stay the same, so the clear colour alone must count as a change.
  list.clearColor = {0, 0, 1, 1};
  backend.Present(list);
  EXPECT_EQ(backend.presentedFrames(), 2u);
  // An exposed window may have lost its picture, so the same list has to be presented again.
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  backend.PumpEvents();
  backend.Present(list);
  EXPECT_EQ(backend.presentedFrames(), 3u);
}

TEST_F(WindowBackendTest, RefusesAWindowlessDriverNobodyAskedFor) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const std::string saved = asked ? asked : "";
  // The offscreen driver, chosen through the hint rather than by the user's environment.
  unsetenv("SDL_VIDEODRIVER");
  // Works only with the variable unset, because SDL lets the environment outrank a hint of normal
  // priority.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  try {
    WindowBackend backend;
    ADD_FAILURE() << "the offscreen driver was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("--headless"), std::string::npos) << e.what();
  }
  // Hint and environment belong to the whole process, so both are put back for later tests.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
  if (!saved.empty()) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
}

}  // namespace
}  // namespace eng
