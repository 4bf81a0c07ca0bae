#pragma once

// Test support: the harness and the process-wide state a test of the whole shell scene starts
// from and leaves behind (UI system, number rules, an own preference store, settings, the dispatcher's and the
// editing machine's statics).

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/scene_templates.h"
#include "engine/ui/ui_system.h"
#include "engine/world/camera.h"
#include "engine/world/transform.h"
#include "engine/world/world_renderer.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/editing/user_event_machine.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/record/game.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "testing/foundation/temp_dir_testing.h"
#include "testing/harness.h"

namespace qm::test_support {

// The process-wide state a shell scene leaves behind, back to what a fresh process has.
inline void ResetShellProcessState() {
  UserEventMachine::ResetInstanceForTests();
  AllowedNumbers::ResetForTests();
  NumberRepresentation::ResetForTests();
  eng::SceneTemplates::Clear();
  DispatcherScript::ResetForTests();
  UserConf::ResetInstance();
  GameSettings::Standard() = GameSettings();
}

class ShellSceneState : public ::testing::Test {
 protected:
  ShellSceneState() {
    eng::UiSystem::Install();
    InstallPuzzleNumberRules();
    eng::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    GameSettings::Standard() = GameSettings();
    UserConf::ResetInstance();
    DispatcherScript::ResetForTests();
  }
  ~ShellSceneState() override {
    ResetShellProcessState();
    eng::PlayerPrefs::Close();
  }

  qm::testing::TempDir dir;
  qm::testing::Harness harness{{.width = 540, .height = 960, .dpi = 160}};
};

// Plays the shown game by taps on the play field and the keypad, as a player would.
class ScenePlay {
 public:
  ScenePlay(qm::testing::Harness& harness, eng::InputSystem& input) : harness(harness), input(input) {}

  static HexaScript* Cell(const GameControllerScript& screen, int x, int y) {
    return screen.PlayFieldScript()->HpArr()->GetObj(x, y).get();
  }
  void Tap(const HexaScript* cell) {
    ASSERT_NE(cell, nullptr);
    const eng::Vec3 world = eng::Transform::Of(*cell->gameObject()).position();
    const eng::Vec3 point = eng::Camera::main()->WorldToScreenPoint(world);
    input.script().Tap({point.x, point.y}, 1);
    harness.StepFrames(3);
  }
  void TapKey(const GameControllerScript& screen, eng::KeyCode code) { Tap(screen.ChoiceKey(code)); }
  // The value typed on the keypad and confirmed with OK.
  void Enter(const GameControllerScript& screen, int x, int y, int value) {
    Tap(Cell(screen, x, y));
    const std::string text = NumberRepresentation::Active().Format(value);
    for (char c : text) TapKey(screen, c == '-' ? eng::KeyCode::Minus : static_cast<eng::KeyCode>(c));
    TapKey(screen, eng::KeyCode::Return);
  }
  // Types the game's solution until the last target is reached.
  void Win(const DispatcherScript& disp, const GameControllerScript& screen, const Game& game) {
    for (const GameEntry& cell : *game.sol) {
      if (disp.MainState() == MainStateType::OuterGame) break;
      if (Cell(screen, cell[0], cell[1])->MyState() == HexaState::Source) continue;
      Enter(screen, cell[0], cell[1], cell[2]);
    }
    if (disp.MainState() != MainStateType::OuterGame) {
      const GameCell target = game.getTarget(0);
      Enter(screen, target.x, target.y, target.v);
    }
    harness.StepFrames(2);
  }

 private:
  qm::testing::Harness& harness;
  eng::InputSystem& input;
};

// A shell scene with the world drawn, touch input and a player's hand.
class PlayableShellScene : public ShellSceneState {
 protected:
  // Before the UI is installed, so canvases draw over the world.
  eng::WorldRenderer world{harness.engine()};
  eng::InputSystem input{harness.engine()};
  ScenePlay play{harness, input};
  DispatcherScript* disp = nullptr;
  GameControllerScript* screen = nullptr;
};

}  // namespace qm::test_support
