#pragma once

// Test support: plays the board of a running shell scene the way a player does, by taps on cells
// and keypad keys.

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/ui/selectable.h"
#include "engine/world/camera.h"
#include "engine/world/transform.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "testing/harness.h"

namespace qm::test_support {

// The curtain holds and rises for 4.5 s and the connectivity probe waits up to 2.5 s more; at 60
// frames a second the first game is built well within this.
inline constexpr int kStartupFrameLimit = 600;

class PlayScreenDriver {
 public:
  PlayScreenDriver(qm::testing::Harness& harness, eng::InputSystem& input) : harness_(harness), input_(input) {}

  // Steps until start-up has built the first game; `language` is the button to tap when the
  // first-run language list shows.
  ::testing::AssertionResult StepPastStartup(DispatcherScript& disp, const char* language = nullptr) {
    disp_ = &disp;
    for (int i = 0; i < kStartupFrameLimit && !(disp.IsStartupComplete() && disp.MainState() == MainStateType::InGame);
         ++i) {
      harness_.Step();
      eng::GameObject* list = harness_.Find("LanguageSelectionRoot");
      if (language && list && list->activeInHierarchy()) {
        harness_.FindComponent<eng::Button>(language)->onClick.Emit();
        language = nullptr;
      }
    }
    if (disp.MainState() != MainStateType::InGame || !disp.GameControllerSCR) {
      return ::testing::AssertionFailure() << "start-up did not reach a game";
    }
    harness_.StepFrames(2);
    return ::testing::AssertionSuccess();
  }

  // For a test that steps start-up itself.
  void Attach(DispatcherScript& disp) { disp_ = &disp; }

  GameControllerScript& Screen() const { return *disp_->GameControllerSCR; }
  GameLogic& Logic() const { return *Screen().MyGameLogic(); }
  const Game& CurrentGame() const { return *Logic().CurrentGame(); }
  HexaScript* Cell(int x, int y) const { return Screen().PlayFieldScript()->HpArr()->GetObj(x, y).get(); }

  void Tap(const HexaScript* cell) {
    ASSERT_NE(cell, nullptr);
    const eng::Vec3 world = eng::Transform::Of(*cell->gameObject()).position();
    const eng::Vec3 point = eng::Camera::main()->WorldToScreenPoint(world);
    input_.script().Tap({point.x, point.y}, 1);
    harness_.StepFrames(3);
  }
  void TapKey(eng::KeyCode code) { Tap(Screen().ChoiceKey(code)); }

  // The value typed on the keypad and confirmed with OK; an element of a finite set is committed
  // as soon as it is complete.
  void Enter(int x, int y, int value) {
    Tap(Cell(x, y));
    const NumberSetSpec& set = NumberSet::Active();
    const std::string text = set.IsFinite() ? set.Format(value) : NumberRepresentation::Active().Format(value);
    for (char c : text) TapKey(c == '-' ? eng::KeyCode::Minus : static_cast<eng::KeyCode>(c));
    if (!set.IsFinite()) TapKey(eng::KeyCode::Return);
  }

  // Types the game's solution until the last target is reached.
  void Win(const Game& game) {
    ASSERT_TRUE(game.sol && !game.sol->empty());
    for (const GameEntry& cell : *game.sol) {
      if (disp_->MainState() == MainStateType::OuterGame) break;
      if (Cell(cell[0], cell[1])->MyState() == HexaState::Source) continue;
      Enter(cell[0], cell[1], cell[2]);
    }
    if (disp_->MainState() != MainStateType::OuterGame) {
      const GameCell target = game.getTarget(0);
      Enter(target.x, target.y, target.v);
    }
    harness_.StepFrames(2);
  }

 private:
  qm::testing::Harness& harness_;
  eng::InputSystem& input_;
  DispatcherScript* disp_ = nullptr;
};

}  // namespace qm::test_support
