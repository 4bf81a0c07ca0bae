// Every competition game the server makes is won on the game's own rules by the solution the
// server accepts, and a solution the server refuses does not win there either.
#include <gtest/gtest.h>

#include "server/competition_rules.h"
#include "server/content.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/puzzle/rules/headless_game.h"

namespace qm {
namespace {

using nlohmann::json;

// The number rules, the allowed numbers and the representation are process-wide state. The
// constructor installs the rules and the destructor resets the other two, so one test's choice
// does not reach the next.
class ChainRulesOnTheBoard : public ::testing::Test {
 protected:
  ChainRulesOnTheBoard() { InstallPuzzleNumberRules(); }
  ~ChainRulesOnTheBoard() override {
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
  }

  // Joins task and solution into one game record under "sol" and replays it on a 10 by 12 board,
  // independently of the server's own check.
  bool WinsOnTheBoard(const json& task, const json& solution) {
    json record = task;
    record["sol"] = solution;
    Game game = Game::FromJsonOnField(record.dump(), 10, 12);
    // Both codes are read from the game before it is moved into the board, and both are made
    // active before the replay needs them.
    AllowedNumbers::SetActive(game.AllowedNumbersCode());
    NumberRepresentation::SetActive(game.RepresentationCode());
    HeadlessGame board(std::move(game), 10, 12, &settings_);
    return board.ReplaySolution();
  }

  GameSettings settings_;
  const server::ChainRules rules_;
};

TEST_F(ChainRulesOnTheBoard, TheAcceptedSolutionWinsTheGame) {
  for (int level = 1; level <= 5; ++level) {
    for (const char* period : {"2026-12-27", "2026-12-28", "2026-W52", "2027-W01"}) {
      for (const auto& task : rules_.MakeTasks(server::PeriodSeed("weekly_hard", period), level, 5)) {
        const json solution = server::ChainRules::ReferenceSolution(task);
        // A refused reference solution ends the test here, since replaying it would say nothing
        // about the two rule sets agreeing.
        ASSERT_EQ(rules_.CheckSolve(task, solution), "") << task.dump();
        EXPECT_TRUE(WinsOnTheBoard(task, solution)) << task.dump() << " " << solution.dump();
      }
    }
  }
}

TEST_F(ChainRulesOnTheBoard, ThePooledGamesWinByTheirSolutions) {
  for (const auto& [level, games] : server::Content::Load(QM_SERVER_CONTENT_DIR).competitionGames) {
    for (const auto& game : games) {
      // Only "t" and "s" go into the task, so the stored solution reaches the check solely as its
      // own argument.
      const json task = {{"t", game["t"]}, {"s", game["s"]}};
      EXPECT_EQ(server::CheckByTripleRule(task, game["sol"]), "") << game.dump();
      EXPECT_TRUE(WinsOnTheBoard(task, game["sol"])) << level << " " << game.dump();
    }
  }
}

TEST_F(ChainRulesOnTheBoard, ARefusedSolutionDoesNotWin) {
  const json row = json::parse(R"({"t":[[4,5,8]],"s":[[0,5,1],[1,5,2]]})");
  const json diagonal = json::parse(R"({"t":[[5,3,18]],"s":[[2,0,2],[3,1,3]]})");
  // Against the 8 in the row task's "t", the first case runs 3, 6, 8, the second ends on 9 and the
  // third gives the last entry alone. Both the server and the board must refuse each one.
  const std::pair<const json*, const char*> cases[] = {
      {&row, "[[2,5,3],[3,5,6],[4,5,8]]"},
      {&row, "[[2,5,3],[3,5,5],[4,5,9]]"},
      {&row, "[[4,5,8]]"},
      {&diagonal, "[[4,2,5],[5,3,18]]"},
  };
  for (const auto& [task, text] : cases) {
    const json solution = json::parse(text);
    EXPECT_NE(rules_.CheckSolve(*task, solution), "") << text;
    EXPECT_FALSE(WinsOnTheBoard(*task, solution)) << text;
  }
}

}  // namespace
}  // namespace qm
