#pragma once

// Test support: the whole app in one process, with the subsystems installed behind their seams as
// the program installs them (records without its library panel, which these scenes never open), a
// private data folder and preference store, and the game server on
// loopback. `Launch` starts a fresh process over the same data, as a restart does. A fresh scene
// is past the first-run language choice; what else it finds done is the test's to set.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/key_store.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/png.h"
#include "engine/platform/screen.h"
#include "engine/ui/ui_system.h"
#include "engine/world/world_renderer.h"
#include "src/bars/bars_runtime.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/user_conf.h"
#include "src/online/auth_session.h"
#include "src/online/ui/online_runtime.h"
#include "src/online/vestro_api_config.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/records/records_runtime.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/shell_scene.h"
#include "src/tutorial/tutorial_runtime.h"
#include "testing/foundation/temp_dir_testing.h"
#include "testing/harness.h"
#include "testing/screenshot_path.h"
#include "testing/server/test_server.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm::testing {

class AppSceneTest : public ::testing::Test {
 protected:
  AppSceneTest() {
    eng::Application::SetPersistentDataPath(dir.path());
    eng::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    FirstRunLanguageService::MarkSelected();
    eng::KeyStore::Reset();
    AuthSession::ResetForTests();
    VestroConnectivityService::ResetForTests();
    UseTheTestServer();
    InstallPuzzleNumberRules();
    RecordsServices::Install(&records);
    OnlineServices::Install(&online);
    BarsServices::Install(&bars);
    TutorialServices::Install(&tutorial);
  }
  ~AppSceneTest() override {
    process.reset();
    RecordsServices::Install(nullptr);
    OnlineServices::Install(nullptr);
    BarsServices::Install(nullptr);
    TutorialServices::Install(nullptr);
    test_support::ResetShellProcessState();
    VestroConnectivityService::ResetForTests();
    AuthSession::ResetForTests();
    VestroAPIConfig::Reset();
    eng::KeyStore::Reset();
    eng::Application::Reset();
    eng::PlayerPrefs::Close();
  }

  // One run of the program: its engine, renderer, input and scene.
  struct Process {
    Process(int width, int height) : harness({.width = width, .height = height}) {}
    Harness harness;
    eng::WorldRenderer world{harness.engine()};
    eng::InputSystem input{harness.engine()};
  };

  // Points the online subsystem at the loopback server, over any address loaded before.
  void UseTheTestServer() {
    VestroAPIConfig::Reset();
    VestroAPIConfig::ApplyText("API_BASE_URL=" + server.ApiBaseUrl() + "\n");
  }

  // A fresh process over the same data folder: nothing of the last one's quit, handlers or links.
  void Launch(int width = 540, int height = 960) {
    process.reset();
    eng::Application::Reset();
    eng::Application::SetPersistentDataPath(dir.path());
    UserConf::ResetInstance();
    GameSettings::Standard() = GameSettings();
    DispatcherScript::ResetForTests();
    VestroConnectivityService::ResetForTests();
    process = std::make_unique<Process>(width, height);
    eng::UiSystem::Install();
    disp = BuildShellScene();
  }

  Harness& H() const { return process->harness; }

  // One frame, with a little real time for the server.
  void Frame() {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    H().Step();
  }
  template <class Pred>
  bool FramesUntil(Pred done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) Frame();
    return done();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  bool StartedIntoAGame() const { return disp->IsStartupComplete() && disp->MainState() == MainStateType::InGame; }
  // Start-up is over and the board shows a game.
  bool GameShown() {
    return FramesUntil([&] { return StartedIntoAGame(); });
  }
  void Screenshot(const std::string& name) {
    eng::HeadlessBackend backend({eng::Screen::width(), eng::Screen::height(), 0});
    ASSERT_TRUE(eng::WritePNG(backend.Capture(H().engine().drawList()), ScreenshotPath(name)));
  }

  TempDir dir;
  TestServer server;
  RecordsRuntime records;
  OnlineRuntime online;
  BarsRuntime bars;
  TutorialRuntime tutorial;
  std::unique_ptr<Process> process;
  DispatcherScript* disp = nullptr;
};

}  // namespace qm::testing
