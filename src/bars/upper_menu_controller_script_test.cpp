#include "src/bars/upper_menu_controller_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui_text.h"
#include "src/bars/bars_runtime.h"
#include "src/bars/target_info_bar_controller.h"
#include "src/foundation/hex_localization.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/shell_scene.h"
#include "testing/harness.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

class UpperMenuTest : public test_support::ShellSceneState {
 protected:
  UpperMenuTest() { BarsServices::Install(&bars); }
  ~UpperMenuTest() override { BarsServices::Install(nullptr); }

  // The target the chip shows; "" while it is hidden.
  std::string ShownTarget(const eng::GameObject& upperMenu) const {
    const auto* bar = upperMenu.GetComponentInChildren<TargetInfoBarController>(true);
    if (!bar || !bar->TargetChip() || !bar->TargetChip()->gameObject()->activeInHierarchy()) return "";
    return bar->TargetChipValue()->text();
  }

  BarsRuntime bars;
};

// In every frame the target on the bar is that of the game whose board is shown: at start-up and
// when a new game is built.
TEST_F(UpperMenuTest, TheTargetShownIsTheBoardsOwnInEveryFrame) {
  DispatcherScript* disp = BuildShellScene();
  std::vector<std::string> shown;
  // Once the bar runs, a built game's target shows in the frame that built it.
  const auto stepAndCheck = [&](int frames, bool barRunning) {
    for (int frame = 0; frame < frames; ++frame) {
      harness.Step();
      if (!disp->UpperMenuControllerGO->activeInHierarchy()) continue;
      const std::string target = ShownTarget(*disp->UpperMenuControllerGO);
      const GameLogic* logic = disp->GameControllerSCR->MyGameLogic();
      const Game& game = *logic->CurrentGame();
      const int32_t index = logic->CurrentTargetIndex();
      if (target.empty()) {
        EXPECT_FALSE(barRunning && disp->MainState() == MainStateType::InGame && game.HasRequiredTargetValue(index))
            << "frame " << frame;
        continue;
      }
      ASSERT_TRUE(game.HasRequiredTargetValue(index)) << "frame " << frame;
      EXPECT_EQ(target, game.FormatValue(game.getTargetValue(index))) << "frame " << frame;
      shown.push_back(target);
    }
  };
  // Through the start-up (its curtain takes a few hundred frames) and a dozen frames of play.
  for (int i = 0; i < 600 && !(disp->IsStartupComplete() && disp->MainState() == MainStateType::InGame); ++i) {
    stepAndCheck(1, false);
  }
  stepAndCheck(12, false);
  ASSERT_EQ(disp->MainState(), MainStateType::InGame);
  for (int game = 0; game < 4; ++game) {
    disp->ShowOnly(disp->MenuControllerGO);
    disp->MenuControllerSCR->NewGame();
    stepAndCheck(4, true);
  }
  EXPECT_GE(shown.size(), 10u);
}

}  // namespace
}  // namespace qm
