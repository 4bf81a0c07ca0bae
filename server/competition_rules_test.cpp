/*
 * Checks task making, judging, task ids, the shipped content and the period calendar. Generated
 * chains and pool games are run through the checker with their own solutions, while hand-written
 * boards pin down what it accepts and refuses. The pool tests use both a small pool built in place
 * and the games that Content::Load reads from the content folder.
 */
#include "server/competition_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "server/content.h"
#include "server/periods.h"

namespace qm::server {
namespace {

using nlohmann::json;

// Ties the generator to the checker: what MakeTasks builds, ReferenceSolution must fill and
// CheckSolve must accept, at each of the five levels.
TEST(ChainRules, MakesTheSameSolvableTasksFromTheSameSeed) {
  const ChainRules rules;
  for (int level = 1; level <= 5; ++level) {
    const auto tasks = rules.MakeTasks(PeriodSeed("daily_easy", "2026-12-27"), level, 5);
    ASSERT_EQ(tasks.size(), 5u);
    EXPECT_EQ(tasks, rules.MakeTasks(PeriodSeed("daily_easy", "2026-12-27"), level, 5));
    for (const auto& task : tasks) {
      const json solution = ChainRules::ReferenceSolution(task);
      // A level has one more cell to fill than its number, the target included, so level 3 gives
      // four.
      EXPECT_EQ(static_cast<int>(solution.size()), level + 1) << task.dump();
      EXPECT_EQ(rules.CheckSolve(task, solution), "") << task.dump() << " " << solution.dump();
      for (const auto& cell : task["s"]) {
        EXPECT_GE(cell[0].get<int>(), 0);
        EXPECT_LT(cell[0].get<int>(), 10);
        EXPECT_GE(cell[1].get<int>(), 0);
        EXPECT_LT(cell[1].get<int>(), 12);
      }
    }
  }
  // Neighbouring days must differ, which shows that the period key reaches the seed.
  EXPECT_NE(rules.MakeTasks(PeriodSeed("daily_easy", "2026-12-27"), 2, 3),
            rules.MakeTasks(PeriodSeed("daily_easy", "2026-12-28"), 2, 3));
}

TEST(ChainRules, JudgesSolutionsByTheTripleRule) {
  const ChainRules rules;
  // A row: right = left + middle. A column: top = bottom + middle. A diagonal: upper = lower x middle.
  const json row = json::parse(R"({"t":[[4,5,8]],"s":[[0,5,1],[1,5,2]]})");
  const json column = json::parse(R"({"t":[[3,6,11]],"s":[[3,2,1],[3,3,3]]})");
  const json diagonal = json::parse(R"({"t":[[5,3,18]],"s":[[2,0,2],[3,1,3]]})");
  const json upLeft = json::parse(R"({"t":[[3,2,-6]],"s":[[5,0,3],[4,1,-2]]})");
  const json positionOnly = json::parse(R"({"t":[[2,5]],"s":[[0,5,1],[1,5,2]]})");
  const json valueOnly = json::parse(R"({"t":[[3]],"s":[[0,5,1],[1,5,2]]})");
  struct Case {
    // A reference, so the boards above must outlive the table.
    const json& task;
    const char* solution;
    bool solves;
  };
  const Case cases[] = {
      {row, "[[2,5,3],[3,5,5],[4,5,8]]", true},
      {row, R"([["2",5,"3"],[3,5,5],[4,5,8]])", true},
      {row, "[[2,5,3],[3,5,5],[4,5,8],[9,9,1]]", true},  // a stray cell does not spoil the path
      {row, "[[4,5,8]]", false},                         // the target without a path to it
      {row, "[[2,5,3],[3,5,6],[4,5,8]]", false},         // a wrong step
      {row, "[[2,5,3],[3,5,5],[4,5,9]]", false},         // the wrong target value
      {row, "[[0,5,1],[2,5,3],[3,5,5],[4,5,8]]", false},  // repeats a source
      {row, "[[2,5,3],[2,5,4],[3,5,5],[4,5,8]]", false},  // one cell, two values
      {row, "[[2,5,3],[3,5,5],[4,5,8.0]]", false},
      {row, "[[2,5],[3,5,5],[4,5,8]]", false},
      {row, "[[2,5,3],[3,5,5],[4,5,8]", false},
      {row, "{}", false},
      {row, "[[2,5,3],[3,5,5],[99999,5,8]]", false},
      {column, "[[3,4,4],[3,5,7],[3,6,11]]", true},
      {column, "[[4,2,4],[5,2,7],[6,2,11]]", false},  // the sum along the wrong axis
      {diagonal, "[[4,2,6],[5,3,18]]", true},
      {diagonal, "[[4,2,5],[5,3,18]]", false},
      {upLeft, "[[3,2,-6]]", true},
      {positionOnly, "[[2,5,3]]", true},
      {positionOnly, "[[2,5,4]]", false},
      {valueOnly, "[[2,5,3]]", true},
      {valueOnly, "[[2,5,4]]", false},
  };
  for (const auto& c : cases) {
    // Parsing without exceptions gives a discarded value for broken text. The raw text then stands
    // in as a JSON string, which the checker refuses because it is not an array.
    json solution = json::parse(c.solution, nullptr, false);
    if (solution.is_discarded()) solution = c.solution;
    EXPECT_EQ(rules.CheckSolve(c.task, solution).empty(), c.solves) << c.task.dump() << " " << c.solution;
  }
}

TEST(ChainRules, RefusesProductsThatOverflow) {
  const ChainRules rules;
  // The true product is 4294967294, beyond 32 bits, so no value can complete this triple. The 0
  // fails as a wrong result, and the product itself is refused while the cells are read.
  const json task = json::parse(R"({"t":[[2,2,0]],"s":[[0,0,2147483647],[1,1,2]]})");
  EXPECT_FALSE(rules.CheckSolve(task, json::parse("[[2,2,0]]")).empty());
  EXPECT_FALSE(rules.CheckSolve(task, json::parse("[[2,2,4294967294]]")).empty());
}

TEST(PoolRules, TakesDifferentGamesOfTheLevelByTheSeed) {
  std::map<int, std::vector<json>> pools;
  // Each game's target has its own x, so the set of x values below counts how many different games
  // were picked.
  for (int i = 0; i < 10; ++i) pools[2].push_back({{"t", {{i, 0, 1}}}, {"s", {{0, 0, 1}}}, {"sol", json::array()}});
  pools[5].push_back({{"t", {{9, 9, 9}}}, {"s", {{0, 0, 1}}}, {"sol", json::array()}});
  const PoolRules rules(pools);
  const auto tasks = rules.MakeTasks(7, 3, 4);  // level 3 has no pool: level 2's serves
  ASSERT_EQ(tasks.size(), 4u);
  std::set<int> picked;
  for (const auto& task : tasks) {
    // The stored solution must not reach players.
    EXPECT_FALSE(task.contains("sol"));
    picked.insert(task["t"][0][0].get<int>());
  }
  EXPECT_EQ(picked.size(), 4u);
  EXPECT_EQ(tasks, rules.MakeTasks(7, 3, 4));
  EXPECT_NE(tasks, rules.MakeTasks(8, 3, 4));
  // Level 9 falls back to the pool of level 5. Its only game fills both places, since the pick
  // wraps around when a pool is smaller than the count.
  EXPECT_EQ(rules.MakeTasks(1, 9, 2)[0]["t"], json({{9, 9, 9}}));
  // Below every pool the chains stand in.
  EXPECT_EQ(rules.MakeTasks(1, 1, 2), ChainRules().MakeTasks(1, 1, 2));
}

TEST(PoolRules, TheGeneratedPoolsAreSolvedByTheirSolutions) {
  // Loads the real content folder, so a malformed content file also fails this test.
  const auto pools = Content::Load(QM_SERVER_CONTENT_DIR).competitionGames;
  ASSERT_FALSE(pools.empty());
  for (const auto& [level, games] : pools) {
    // Fewer games than a period asks for would make the pick repeat them.
    EXPECT_GE(games.size(), 5u) << level;
    for (const auto& game : games) {
      // The whole game is passed as the task; the checker reads only its "t" and "s".
      EXPECT_EQ(CheckByTripleRule(game, game["sol"]), "") << game.dump();
      json wrong = game["sol"];
      // Raising the last filled cell by one must spoil the solve, which shows that the checker
      // does not accept just anything from these pools.
      wrong.back()[2] = wrong.back()[2].get<int>() + 1;
      EXPECT_NE(CheckByTripleRule(game, wrong), "") << game.dump();
    }
  }
}

TEST(TaskGameId, DigestsTheDecimalTextForm) {
  // The digest of {"t":[[4, 5, 8]],"s":[[0, 5, 1], [1, 5, 2]]}, the form the client hashes.
  const json task = json::parse(R"({"t":[[4,5,8]],"s":[[0,5,1],[1,5,2]]})");
  const std::string id = TaskGameId(task);
  EXPECT_EQ(id.rfind("sha256:", 0), 0u);
  // Seven characters of prefix, then 43 for a 32-byte digest: 256 bits at 6 bits a character,
  // rounded up, without padding.
  EXPECT_EQ(id.size(), 7u + 43u);
  // The order of keys in the source JSON must not change the id, while a single changed value
  // must.
  EXPECT_EQ(id, TaskGameId(json::parse(R"({"s":[[0,5,1],[1,5,2]],"t":[[4,5,8]]})")));
  EXPECT_NE(id, TaskGameId(json::parse(R"({"t":[[4,5,9]],"s":[[0,5,1],[1,5,2]]})")));
}

TEST(Periods, NamesDaysAndIsoWeeks) {
  struct Case {
    const char* kind;
    int64_t now;
    const char* key;
    const char* starts;
    const char* ends;
  };
  // An ISO week starts on Monday and belongs to the year of its Thursday, so 2024-12-31 falls in
  // 2025-W01 and 2026-12-31 in 2026-W53. Each end is the start of the following period.
  const Case cases[] = {
      {"daily", 1798400000, "2026-12-27", "2026-12-27T00:00:00Z", "2026-12-28T00:00:00Z"},  // 19:33 on a Sunday
      {"weekly", 1798400000, "2026-W52", "2026-12-21T00:00:00Z", "2026-12-28T00:00:00Z"},
      {"weekly", 1798675200, "2026-W53", "2026-12-28T00:00:00Z", "2027-01-04T00:00:00Z"},  // 2026-12-31
      {"weekly", 1799020800, "2027-W01", "2027-01-04T00:00:00Z", "2027-01-11T00:00:00Z"},  // 2027-01-04
      {"weekly", 1735603200, "2025-W01", "2024-12-30T00:00:00Z", "2025-01-06T00:00:00Z"},  // 2024-12-31
  };
  for (const auto& c : cases) {
    Period period;
    // Stops here on failure, because the fields below mean nothing without a period.
    ASSERT_TRUE(PeriodContaining(c.kind, c.now, period));
    EXPECT_EQ(period.key, c.key) << IsoUtc(c.now);
    EXPECT_EQ(IsoUtc(period.startsAt), c.starts);
    EXPECT_EQ(IsoUtc(period.endsAt), c.ends);
  }
  Period period;
  EXPECT_FALSE(PeriodContaining("monthly", 0, period));
  EXPECT_EQ(IsoUtc(0), "1970-01-01T00:00:00Z");
}

}  // namespace
}  // namespace qm::server
