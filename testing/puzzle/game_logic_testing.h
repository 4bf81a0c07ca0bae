#pragma once

// Test support: a rules engine on a real 10 x 12 play field of cell objects on a headless harness,
// with the recording play screen and services of game_logic_fakes.h. Moves are committed as the
// editing machine commits them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/player_prefs.h"
#include "engine/platform/scene_templates.h"
#include "src/foundation/game_settings.h"
#include "testing/foundation/temp_dir_testing.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/rules/game_logic.h"
#include "testing/puzzle/game_logic_fakes_testing.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/number_representation.h"
#include "testing/harness.h"

namespace qm::test_support {

// One cell as the player sees it.
struct CellLook {
  std::string text;
  HexaState state = HexaState::None;
  bool grounded = false;
  bool locked = false;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

class GameLogicTest : public ::testing::Test {
 protected:
  static constexpr int kColumns = 10;
  static constexpr int kRows = 12;
  // Three sources; the target (4, 4) = 2 is the middle of (3, 5) = 4 and (5, 3) = 2 on a diagonal,
  // which follow from the sources on the axes: a path of complexity 4.
  static constexpr std::string_view kSmallGame = R"({"t":[[4,4,2]],"s":[[3,3,1],[4,3,1],[3,4,3]]})";
  // Two sources on row 5; every further cell of the row is the sum of the two before it.
  static constexpr std::string_view kRowGame = R"({"t":[[9,11,100]],"s":[[1,5,1],[2,5,1]]})";
  // The same row with three targets on it.
  static constexpr std::string_view kThreeTargets = R"({"t":[[3,5,2],[4,5,3],[5,5,5]],"s":[[1,5,1],[2,5,1]]})";

  void SetUp() override {
    eng::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    UserConf::ResetInstance();
    UserConf::Instance().MyGameSettings = &host.settings;
    field = CreatePlayField(host, kColumns, kRows);
  }

  void TearDown() override {
    host.logic.reset();
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
    eng::SceneTemplates::Clear();
    UserConf::ResetInstance();
    eng::PlayerPrefs::Close();
  }

  // A new engine with the game set up, as the play screen does it for a new game.
  GameLogic& Start(std::string_view json) { return Start(Game::FromJson(json)); }
  GameLogic& Start(Game game) {
    record = StartGame(host, std::move(game));
    return *host.logic;
  }
  GameLogic& logic() { return *host.logic; }

  HexaScript& Cell(int x, int y) {
    HexaScript* cell = field->HpArr()->GetObj(x, y).get();
    EXPECT_TRUE(cell) << x << "," << y;
    return *cell;
  }

  void Commit(int x, int y, std::string_view text) { CommitTypedValue(host, Cell(x, y), text); }
  void Undo() { UndoMove(host); }
  void Redo() { RedoMove(host); }

  std::vector<CellLook> Look() {
    std::vector<CellLook> look;
    for (int x = 0; x < kColumns; ++x) {
      for (int y = 0; y < kRows; ++y) {
        const HexaScript& cell = Cell(x, y);
        look.push_back({cell.Text(), cell.MyState(), cell.IsGrounded, cell.IsStrictConstructionLocked()});
      }
    }
    return look;
  }
  // The cells that differ, for failure messages; empty when the looks are equal.
  static std::string Diff(const std::vector<CellLook>& want, const std::vector<CellLook>& got) {
    std::ostringstream out;
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
      if (want[i] == got[i]) continue;
      out << "(" << i / kRows << "," << i % kRows << "): want '" << want[i].text << "' "
          << static_cast<int>(want[i].state) << " g" << want[i].grounded << " l" << want[i].locked << ", got '"
          << got[i].text << "' " << static_cast<int>(got[i].state) << " g" << got[i].grounded << " l" << got[i].locked
          << "; ";
    }
    return out.str();
  }

  qm::testing::TempDir dir;
  // Outlive the scene, which the harness tears down.
  FakeGameLogicHost host;
  FakeGameLogicServices services;
  qm::testing::Harness harness;
  FieldScript* field = nullptr;
  std::shared_ptr<Game> record;
};

}  // namespace qm::test_support
