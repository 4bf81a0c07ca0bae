// Runs against SDL's dummy video driver (set for every test by the build), so no display is needed.

#include "engine/backend/window_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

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

void PushWindowEvent(Uint8 which) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = which;
  SDL_PushEvent(&event);
}

class WindowBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Reset(); }
  void TearDown() override { Application::Reset(); }
};

TEST_F(WindowBackendTest, OpensAPortraitWindowAndUsesTheDesktopWhileOpen) {
  {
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
  qm::testing::Harness harness;
  auto* recorder = GameObject::Create("Recorder")->AddComponent<FocusRecorder>();
  WindowBackend backend;
  std::vector<RawInputEvent::Type> received;
  backend.SetInputSink([&](const RawInputEvent& e) { received.push_back(e.type); });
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
  EXPECT_TRUE(harness.engine().QuitRequested());
}

}  // namespace
}  // namespace eng
