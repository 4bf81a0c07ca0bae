// Games set up and played on a board model alone: no scene, no play screen.

#include "src/puzzle/rules/headless_game.h"

#include <gtest/gtest.h>

#include <string_view>

#include "src/foundation/game_settings.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"

namespace qm {
namespace {

using S = HexaState;

class Headless : public ::testing::Test {
 protected:
  Headless() { InstallPuzzleNumberRules(); }
  ~Headless() override {
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
  }

  // The record read as a game from outside, with its own number set and representation.
  static Game Read(std::string_view json) {
    Game game = Game::FromJsonOnField(json, 10, 12);
    AllowedNumbers::SetActive(game.AllowedNumbersCode());
    NumberRepresentation::SetActive(game.RepresentationCode());
    return game;
  }

  GameSettings settings;
};

TEST_F(Headless, ARecordIsSetUpAndItsSolutionReplayed) {
  struct Case {
    std::string_view json;
    bool wins;
  };
  for (const Case& c : {
           // The path (3, 5) = 4 and (5, 3) = 2 from the sources, then the diagonal's middle.
           Case{R"({"t":[[4,4,2]],"s":[[3,3,1],[4,3,1],[3,4,3]],"sol":[[3,5,4],[5,3,2],[4,4,2]]})", true},
           // Two targets on a row of sums: the first is promoted, the second wins.
           Case{R"({"t":[[3,5,2],[4,5,3]],"s":[[1,5,1],[2,5,1]],"sol":[[3,5,2],[4,5,3]]})", true},
           // A value-only target, reached by the first cell holding its value.
           Case{R"({"t":[[3]],"s":[[1,5,1],[2,5,1]],"sol":[[3,5,2],[4,5,3]]})", true},
           // A wrong value breaks the first triple.
           Case{R"({"t":[[4,4,2]],"s":[[3,3,1],[4,3,1],[3,4,3]],"sol":[[3,5,5],[5,3,2],[4,4,2]]})", false},
           // A cell no grounded pair reaches is locked under the default treatment.
           Case{R"({"t":[[4,4,2]],"s":[[3,3,1],[4,3,1],[3,4,3]],"sol":[[8,8,4]]})", false},
           // No solution to replay.
           Case{R"({"t":[[4,4,2]],"s":[[3,3,1],[4,3,1],[3,4,3]]})", false},
       }) {
    HeadlessGame game(Read(c.json), 10, 12, &settings);
    EXPECT_EQ(game.ReplaySolution(), c.wins) << c.json;
    EXPECT_EQ(game.IsWon(), c.wins) << c.json;
  }
}

TEST_F(Headless, MovesFollowTheRulesAndStopAtTheWin) {
  HeadlessGame game(Read(R"({"t":[[3,5,2],[4,5,3]],"s":[[1,5,1],[2,5,1]]})"), 10, 12, &settings);
  const BoardModel& board = game.Board();
  EXPECT_EQ(board.State(board.IndexOf(3, 5)), S::TargetMutable);
  EXPECT_EQ(board.State(board.IndexOf(4, 5)), S::FutureTarget);
  EXPECT_TRUE(board.IsLocked(board.IndexOf(9, 9)));
  EXPECT_FALSE(game.Commit(9, 9, "7"));  // locked
  EXPECT_FALSE(game.Commit(1, 5, "7"));  // a source
  EXPECT_FALSE(game.Commit(10, 5, "7"));  // off the board
  EXPECT_TRUE(game.Commit(3, 5, "2"));
  EXPECT_EQ(board.State(board.IndexOf(3, 5)), S::TargetAchieved);
  EXPECT_EQ(game.CurrentTargetIndex(), 1);
  EXPECT_EQ(board.State(board.IndexOf(4, 5)), S::TargetMutable);
  EXPECT_TRUE(game.Commit(4, 5, "3"));
  EXPECT_TRUE(game.IsWon());
  EXPECT_FALSE(game.Commit(5, 5, "5"));
}

}  // namespace
}  // namespace qm
