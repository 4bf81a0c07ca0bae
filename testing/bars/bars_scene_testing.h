#pragma once

// Test support: the whole scene with the bars subsystem and the real online services against the
// game server on loopback, at 540 x 960 with the world drawn below the canvases.

#include <gtest/gtest.h>

#include <string>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world/world_renderer.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/bars_runtime.h"
#include "src/bars/collectible_image_cache.h"
#include "src/bars/competition_mailbox_overlay_presenter.h"
#include "src/bars/competition_mailbox_service.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/user_conf.h"
#include "src/online/vestro_online_services.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/shell_scene.h"
#include "testing/online/online_testing.h"
#include "testing/screenshot_path.h"
#include "testing/shell/play_screen_driver_testing.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm::test_support {

class BarsSceneFixture : public qm::testing::OnlineTest {
 public:
  BarsSceneFixture() {
    eng::UiSystem::Install();
    InstallPuzzleNumberRules();
    GameSettings::Standard() = GameSettings();
    UserConf::ResetInstance();
    DispatcherScript::ResetForTests();
    ResetCaches();
    OnlineServices::Install(&online);
    BarsServices::Install(&bars);
    harness.SetScreen(540, 960, 160);
  }
  ~BarsSceneFixture() override {
    // The scene first: screens leaving it still read the settings.
    if (eng::GameObject* root = harness.Find("Dispatcher")) eng::Destroy(root);
    ResetShellProcessState();
    BarsServices::Install(nullptr);
    OnlineServices::Install(nullptr);
    ResetCaches();
  }
  static void ResetCaches() {
    AwardsBarController::ResetCacheForTests();
    CollectibleImageCache::ResetForTests();
    CompetitionMailboxService::ResetForTests();
    CompetitionMailboxOverlayPresenter::ResetCountdownClockForTests();
  }

  // The scene, built and stepped until start-up has put a game on the board.
  DispatcherScript* StartScene() {
    disp = BuildShellScene();
    EXPECT_TRUE(FramesUntil([&] { return disp->IsStartupComplete() && disp->MainState() == MainStateType::InGame; }, 30));
    return disp;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Tap(const eng::GameObject* object) {
    ASSERT_NE(object, nullptr);
    input.script().Tap(eng::RectTransform::Of(object)->worldRect().center());
    Frames(3);
  }
  void Press(eng::KeyCode key) {
    input.script().Press(key);
    Frames(2);
  }

  void Screenshot(const std::string& name, int width, int height) {
    eng::HeadlessBackend backend({width, height, 0});
    EXPECT_TRUE(eng::WritePNG(backend.Capture(harness.engine().drawList()), qm::testing::ScreenshotPath(name)));
  }

  // Before the UI is installed, so canvases draw over the world.
  eng::WorldRenderer world{harness.engine()};
  eng::InputSystem input{harness.engine()};
  PlayScreenDriver driver{harness, input};
  VestroOnlineServices online;
  BarsRuntime bars;
  DispatcherScript* disp = nullptr;
};

}  // namespace qm::test_support
