#include "src/puzzle/generator/game_source.h"
#include "src/puzzle/rules/headless_game.h"

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "testing/puzzle/game_logic_testing.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/generator/row_segment_limit.h"

namespace qm {
namespace {

class GameSourceTest : public test_support::GameLogicTest {
 protected:
  struct Generated {
    Game game;
    // The path of the game with each cell's middle mark, in the game's (centred) positions.
    std::vector<RowPathEntry> path;
    // The level asked for, or the lower one the generator fell back to.
    int32_t level = 0;
  };

  static constexpr std::string_view FallbackPrefix =
      "CreateGameByLevel: could not reach complexity level ";

  void UseNumberSet(const std::string& code) {
    AllowedNumbers::SetActive(code);
    ASSERT_TRUE(host.settings.SetNumberSetCode(code)) << code;
  }

  // A game generated on the live field of a new engine, as the play screen asks for it.
  Generated Generate(int32_t level, uint64_t seed, int columns = kColumns, int rows = kRows) {
    host.logic = std::make_unique<GameLogic>(host);
    host.log.Init();
    eng::Random random(seed);
    GameSource source(*host.logic, random);
    harness.log().Clear();
    Generated generated{source.CreateGameByLevel(level, columns, rows), {}, level};
    for (const eng::LogEntry& entry : harness.log().Entries()) {
      if (entry.level != eng::LogLevel::Warning || !entry.message.starts_with(FallbackPrefix)) continue;
      const std::string used = entry.message.substr(entry.message.find("using level ") + 12);
      generated.level = std::stoi(used);
      EXPECT_EQ(entry.message, std::string(FallbackPrefix) + std::to_string(level) +
                                   " with the 3-cell row limit; using level " + std::to_string(generated.level) +
                                   " (min complexity " +
                                   std::to_string(GameSource::MinComplexityByLevel(generated.level)) + ").");
    }
    // The generator's board still holds the generated cells, before centring: the sources give the
    // shift.
    const BoardModel& board = source.Board();
    GridIndex fieldMin{columns, rows};
    for (int i = 0; i < board.CellCount(); ++i) {
      if (board.State(i) == HexaState::Source) fieldMin = {std::min(fieldMin.x, board.X(i)), std::min(fieldMin.y, board.Y(i))};
    }
    GridIndex gameMin{columns, rows};
    for (const GameEntry& s : generated.game.s) gameMin = {std::min(gameMin.x, s[0]), std::min(gameMin.y, s[1])};
    for (const GameEntry& cell : *generated.game.sol) {
      const int placed = board.IndexOf(cell[0] - gameMin.x + fieldMin.x, cell[1] - gameMin.y + fieldMin.y);
      EXPECT_EQ(board.Value(placed), cell[2]);
      generated.path.push_back({cell[0], cell[1], board.PlacedViaSkip2(placed)});
    }
    return generated;
  }

  // Sets the game up on a fresh field as the play screen does, writes its solution in order and
  // checks every step. A value-only target may be reached early, by the first cell that holds its
  // value.
  void PlaySolution(Game game, const std::string& context) {
    game.r = NumberRepresentation::Active().Code();
    game.n = AllowedNumbers::ActiveCode();
    host.mainState = MainStateType::InGame;
    host.victories = 0;
    Start(std::move(game));
    // The engine rewrites the record's solution when the game is won.
    ASSERT_TRUE(record->sol && !record->sol->empty()) << context;
    const GameEntries solution = *record->sol;
    const bool valueOnly = record->TargetingModeResolved() == TargetingMode::ValueOnly;
    for (std::size_t i = 0; i < solution.size() && host.mainState == MainStateType::InGame; ++i) {
      const GameEntry& cell = solution[i];
      Commit(cell[0], cell[1], NumberSet::FormatActive(cell[2]));
      const HexaScript& written = Cell(cell[0], cell[1]);
      EXPECT_NE(written.MyState(), HexaState::Error) << context << " cell " << i;
      if (i + 1 < solution.size() && !(valueOnly && cell[2] == solution.back()[2])) {
        EXPECT_EQ(written.MyState(), HexaState::SetAndGrounded) << context << " cell " << i;
        EXPECT_EQ(host.mainState, MainStateType::InGame) << context << " won before the last cell";
      }
    }
    EXPECT_EQ(host.mainState, MainStateType::OuterGame) << context << " target not reached";
    EXPECT_EQ(host.victories, 1) << context;
  }
};

struct InvariantCase {
  std::string numberSet;
  std::vector<int32_t> levels;
};

void PrintTo(const InvariantCase& c, std::ostream* os) { *os << c.numberSet; }

class GameSourceInvariantTest : public GameSourceTest, public ::testing::WithParamInterface<InvariantCase> {};

TEST_P(GameSourceInvariantTest, GeneratedGamesAreSolvableOnAFreshField) {
  const InvariantCase& c = GetParam();
  UseNumberSet(c.numberSet);
  for (int32_t level : c.levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      const std::string context = c.numberSet + " level " + std::to_string(level) + " seed " + std::to_string(seed);
      const Generated generated = Generate(level, seed);
      const Game& game = generated.game;
      ASSERT_EQ(game.s.size(), 3u) << context;
      ASSERT_EQ(game.t.size(), 1u) << context;
      ASSERT_EQ(game.t[0].size(), 3u) << context;
      EXPECT_EQ(game.sol->back(), game.t[0]) << context << ": the target ends the solution";
      ASSERT_TRUE(game.gv) << context;
      // Fallbacks are rare in the natural numbers at level 10 and do not occur in Z.
      if (c.numberSet == "Z") {
        EXPECT_EQ(generated.level, level) << context;
      }
      EXPECT_GE(*game.gv,
                std::max(GameSource::MinTargetComplexity, GameSource::MinComplexityByLevel(generated.level)))
          << context;
      EXPECT_TRUE(host.settings.IsAllowedGeneratedCellValue(game.t[0][2], true)) << context;
      EXPECT_TRUE(RowSegmentLimit::PathSatisfiesRowLimit(generated.path, kColumns, kRows)) << context;
      const GameIdxBounds b = game.GetIdxBounds();
      EXPECT_LE(std::abs((kColumns - 1 - b.maxX) - b.minX), 1) << context << ": centred";
      EXPECT_LE(std::abs((kRows - 1 - b.maxY) - b.minY), 1) << context << ": centred";
      PlaySolution(game, context);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(NumberSets, GameSourceInvariantTest,
                         ::testing::Values(InvariantCase{"Z", {1, 5, 10}}, InvariantCase{"N", {1, 6, 10}},
                                           InvariantCase{"N+0", {2, 10}}, InvariantCase{"Z7", {1, 5}},
                                           InvariantCase{"Z2+Z3", {3}}),
                         [](const ::testing::TestParamInfo<InvariantCase>& info) {
                           std::string name;
                           for (char ch : info.param.numberSet) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

TEST_F(GameSourceTest, TargetingModeOfTheSettingsShapesTheTarget) {
  struct Case {
    TargetingMode mode;
    std::size_t targetSize;
  };
  for (const Case& c : {Case{TargetingMode::ValueOnly, 1}, Case{TargetingMode::PositionOnly, 2},
                        Case{TargetingMode::ValueAndPosition, 3}}) {
    host.settings.TargetingMode = c.mode;
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      const Game game = Generate(4, seed).game;
      ASSERT_EQ(game.t.size(), 1u);
      ASSERT_EQ(game.t[0].size(), c.targetSize);
      EXPECT_EQ(game.tm, c.mode);
      const GameEntry& last = game.sol->back();
      const GameEntry expected = c.targetSize == 1 ? GameEntry{last[2]}
                                 : c.targetSize == 2 ? GameEntry{last[0], last[1]}
                                                     : last;
      EXPECT_EQ(game.t[0], expected);
      PlaySolution(game, "mode " + std::to_string(static_cast<int>(c.mode)) + " seed " + std::to_string(seed));
    }
  }
}

TEST_F(GameSourceTest, TheSameSeedGivesTheSameGame) {
  const Game first = Generate(10, 42).game;
  const Game second = Generate(10, 42).game;
  EXPECT_EQ(first, second);
  EXPECT_NE(first, Generate(10, 43).game);
  EXPECT_EQ(first.r, NumberRepresentation::Active().Code());
}

// Pins the generated games themselves, so that a change in the draws or in the order the
// generator sees its candidates shows up here.
TEST_F(GameSourceTest, KnownSeedsGiveKnownGames) {
  struct Case {
    std::string numberSet;
    int32_t level;
    uint64_t seed;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"Z", 10, 7,
       R"({"t":[[2, 6, 0]],"s":[[8, 6, 3], [5, 5, 3], [6, 4, 1]],"sol":[[4, 6, 3], [7, 5, 3], [3, 7, 9], [6, 5, 0], )"
       R"([4, 5, -3], [3, 5, 6], [4, 7, 0], [2, 5, -9], [2, 7, -9], [2, 6, 0]],"gv":14})"},
      {"Z", 5, 11,
       R"({"t":[[3, 8, 6]],"s":[[7, 3, 1], [6, 6, 7], [5, 5, 1]],"sol":[[6, 4, 1], [4, 6, 1], [3, 7, 1], [5, 6, 6], )"
       R"([3, 6, 5], [3, 8, 6]],"gv":7})"},
      {"N", 10, 3,
       R"({"t":[[5, 8, 52]],"s":[[4, 3, 5], [5, 3, 2], [4, 5, 7]],"sol":[[4, 4, 2], [6, 3, 7], [3, 5, 4], [4, 6, 9], )"
       R"([5, 4, 1], [3, 6, 7], [5, 7, 36], [5, 6, 16], [5, 8, 52]],"gv":14})"},
      {"Z7", 5, 2,
       R"({"t":[[3, 4, 6]],"s":[[6, 5, 2], [6, 4, 2], [7, 6, 5]],"sol":[[6, 6, 4], [5, 6, 1], [4, 6, 3], [4, 7, 2], )"
       R"([4, 5, 6], [3, 4, 6]],"gv":7})"},
  };
  for (const Case& c : cases) {
    UseNumberSet(c.numberSet);
    EXPECT_EQ(Generate(c.level, c.seed).game.ToJson(), c.json)
        << c.numberSet << " level " << c.level << " seed " << c.seed;
  }
}

// The same over many seeds, number sets and cell treatments (which the generator's re-checks go
// through), as one digest of every game: a generation that takes a short cut anywhere shows here.
TEST_F(GameSourceTest, ManySeedsGiveTheSameGamesUnderEveryTreatment) {
  uint64_t digest = 14695981039346656037ull;  // FNV-1a
  const auto add = [&](std::string_view text) {
    for (const char c : text) digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  };
  for (const std::string set : {"Z", "N", "Z7", "Z2+Z4"}) {
    UseNumberSet(set);
    for (const BaselessCellTreatment baseless :
         {BaselessCellTreatment::Allow, BaselessCellTreatment::Disable, BaselessCellTreatment::Error}) {
      for (const ContradictingCellTreatment contradicting :
           {ContradictingCellTreatment::Disable, ContradictingCellTreatment::Error}) {
        host.settings.BaselessCellTreatment = baseless;
        host.settings.ContradictingCellTreatment = contradicting;
        for (const int32_t level : {2, 6, 10}) {
          for (uint64_t seed = 1; seed <= 3; ++seed) add(Generate(level, seed).game.ToJson());
        }
      }
    }
  }
  EXPECT_EQ(digest, 12708814819241354165ull);
}

// Grounding orients a pair by the order in which its cells grounded, so a solution derived on the
// generator's fuller board may not ground when entered on its own; such a game is drawn again.
TEST_F(GameSourceTest, EveryGameCanBeWonByEnteringItsSolutionInOrder) {
  GameSettings defaults;
  const auto replays = [&](const Game& game) {
    HeadlessGame replay(game, kColumns, kRows, &defaults);
    return replay.ReplaySolution();
  };
  // Games that cannot be won so: in N+0 and in N, the pair before the last cells orients the wrong
  // way on a board of the sources alone.
  for (const auto& [set, json] : {
           std::pair{"N+0", R"({"t":[[4, 8, 2]],"s":[[4, 4, 1], [4, 3, 0], [5, 5, 1]],"sol":[[3, 3, 1], [6, 6, 1], )"
                            R"([5, 3, 1], [5, 4, 0], [5, 6, 1], [5, 7, 2], [4, 8, 2]],"n":"N+0","gv":8})"},
           std::pair{"N", R"({"t":[[6, 8, 42]],"s":[[4, 3, 1], [4, 4, 1], [6, 3, 5]],"sol":[[4, 5, 2], [5, 3, 4], )"
                          R"([3, 3, 3], [4, 6, 3], [4, 7, 5], [5, 5, 3], [3, 7, 9], [5, 7, 14], [6, 8, 42]],"gv":12})"},
       }) {
    UseNumberSet(set);
    EXPECT_FALSE(replays(Game::FromJson(json))) << json;
  }
  // The second was the generator's game for this seed before it replayed its solutions.
  UseNumberSet("N");
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Allow;
  host.settings.ContradictingCellTreatment = ContradictingCellTreatment::Disable;
  EXPECT_TRUE(replays(Generate(10, 1).game));
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    UseNumberSet("N+0");
    EXPECT_TRUE(replays(Generate(7, seed).game)) << "seed " << seed;
  }
}

// The play screen generates with the engine it then plays on; generation's scratch-board mode must
// not outlive it.
TEST_F(GameSourceTest, TheEngineThatGeneratedPlaysWithItsLocks) {
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Disable;
  Game game = Generate(5, 3).game;
  EXPECT_FALSE(host.logic->IsGenerating());
  game.r = NumberRepresentation::Active().Code();
  game.n = AllowedNumbers::ActiveCode();
  field->ResetHexas();
  host.logic->SetGame(std::make_shared<Game>(std::move(game)));
  // Nothing can be built in a corner far from the centred game.
  EXPECT_TRUE(Cell(0, 0).IsStrictConstructionLocked());
}

TEST_F(GameSourceTest, LevelsOfZeroAndBelowRaiseAtOnce) {
  host.logic = std::make_unique<GameLogic>(host);
  eng::Random random(1);
  GameSource source(*host.logic, random);
  for (int32_t level : {0, -1}) {
    try {
      source.CreateGameByLevel(level, kColumns, kRows);
      ADD_FAILURE() << "no error for level " << level;
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(),
                   "CreateGameByLevel: could not generate a game satisfying target and non-negative constraints.");
    }
  }
}

TEST_F(GameSourceTest, AFieldWithoutRoomForTheSourcesRaises) {
  field->setRectangles(Rectangle(-0.5, -0.5, 1.5, 1.5), Rectangle(0, 0, 1, 1));
  field->Init(&host, eng::Color{0.75f, 1, 0.75f, 1}, 1, 1);
  host.logic = std::make_unique<GameLogic>(host);
  eng::Random random(1);
  GameSource source(*host.logic, random);
  EXPECT_FALSE(source.TryCreateGameByLevel(1, 1, 1));
  EXPECT_THROW(source.CreateGameByLevel(1, 1, 1), std::logic_error);
}

TEST_F(GameSourceTest, AnUnreachableLevelFallsBackWithAWarning) {
  field->setRectangles(Rectangle(-0.5, -0.5, 4.5, 4.5), Rectangle(0, 0, 4, 4));
  field->Init(&host, eng::Color{0.75f, 1, 0.75f, 1}, 4, 4);
  const Generated generated = Generate(10, 3, 4, 4);
  EXPECT_LT(generated.level, 10);
  EXPECT_GE(*generated.game.gv, GameSource::MinComplexityByLevel(generated.level));
}

}  // namespace
}  // namespace qm
