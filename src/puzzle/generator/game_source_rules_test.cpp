/*
 * Checks the parts of puzzle generation that need neither an engine nor a GameSource object: the
 * complexity each level asks for, the drawing of three source values, the geometry of the source
 * patterns, and the final moves on a finished game. Drawn values depend on process-wide state, so
 * the fixture installs the number rules, the test picks the active set and the value range, and
 * only then does Draw run. The geometry and game tests call static functions on literal data and
 * need no such setup. Expected numbers are written out rather than computed, so a change in
 * rounding or order shows up as a failure.
 */
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/generator/game_source.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"

namespace qm {
namespace {

TEST(GameSourceLevelsTest, MinimumComplexityFollowsTheLevelTable) {
  // From level 7 on the entries equal 1.15 x level rounded, so level 10 gives 11.5 and then 12,
  // the even neighbour. Levels 1 to 6 lie above that: level 6 gives 8, though 6.9 rounds to 7.
  const std::vector<int32_t> expected{2, 3, 5, 6, 7, 8, 8, 9, 10, 12, 13, 14};
  for (int32_t level = 1; level <= 12; ++level) {
    EXPECT_EQ(GameSource::MinComplexityByLevel(level), expected[static_cast<std::size_t>(level - 1)]) << level;
  }
  // Exact halves go to the even neighbour: 1.15 x 30 = 34.5 gives 34, 1.15 x 50 = 57.5 gives 58.
  EXPECT_EQ(GameSource::MinComplexityByLevel(30), 34);
  EXPECT_EQ(GameSource::MinComplexityByLevel(50), 58);
  EXPECT_EQ(GameSource::MinComplexityByLevel(0), 0);
  // 1.15 x INT32_MAX does not fit in int32_t, so the result has to stop at the largest value.
  EXPECT_EQ(GameSource::MinComplexityByLevel(INT32_MAX), INT32_MAX);  // no overflow
}

TEST(GameSourceLevelsTest, FallbackLevelsCountDownToOne) {
  EXPECT_EQ(GameSource::ComplexityFallbackLevels(3), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(GameSource::ComplexityFallbackLevels(1), (std::vector<int32_t>{1}));
  // A level below one yields no levels to try, not a list holding the level itself.
  EXPECT_TRUE(GameSource::ComplexityFallbackLevels(0).empty());
  EXPECT_TRUE(GameSource::ComplexityFallbackLevels(-4).empty());
}

// Lays the values out along row 0 at x = 0, 1, 2, so that no two cells share a position.
std::vector<PrimitiveCell> Cells(std::initializer_list<int32_t> values) {
  std::vector<PrimitiveCell> cells;
  int32_t x = 0;
  for (int32_t v : values) cells.push_back({x++, 0, v, 0});
  return cells;
}

std::vector<int32_t> Values(const std::vector<PrimitiveCell>& cells) {
  std::vector<int32_t> values;
  for (const PrimitiveCell& c : cells) values.push_back(c.value);
  return values;
}

TEST(GameSourceValuesTest, IntegerSourcesAreDividedByTheirCommonDivisor) {
  struct Case {
    std::vector<PrimitiveCell> sources;
    std::vector<int32_t> expected;
  };
  // A zero adds nothing to the divisor: {0, 4, 6} has divisor 2. In the last case the divisor is
  // 2^30, and INT32_MIN / 2^30 = -2; the magnitude 2^31 does not fit in int32_t, so the divisor
  // cannot be found by negating in that type.
  const std::vector<Case> cases = {
      {Cells({0, 4, 6}), {0, 2, 3}},
      {Cells({-4, 6, 8}), {-2, 3, 4}},
      {Cells({3, 5, 7}), {3, 5, 7}},
      {Cells({0, 5, 1}), {0, 5, 1}},
      {Cells({INT32_MIN, 0, 1 << 30}), {-2, 0, 1}},
  };
  // Taken by value because the division changes the cells in place and the table is const.
  for (Case c : cases) {
    GameSource::DivideByCommonDivisor(c.sources);
    EXPECT_EQ(Values(c.sources), c.expected);
  }
}

class GameSourceDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPuzzleNumberRules();
    NumberRepresentation::ResetForTests();
  }
  // The active set and the representation outlive a test, so they are reset here to keep the next
  // test from inheriting them.
  void TearDown() override {
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
  }

  // The sources of pattern 9 moved by (5, 3), for many seeds.
  std::vector<std::vector<PrimitiveCell>> Draw(int rounds) {
    SquareTransformer move;
    move.addTransformElement(SquareTransformType::MoveByVector, 5, 3);
    std::vector<std::vector<PrimitiveCell>> draws;
    for (int seed = 0; seed < rounds; ++seed) {
      // A fresh generator per seed makes each draw depend on its own index and not on the draws
      // before it. The settings are read now, so a test must set its range before calling Draw.
      eng::Random random(static_cast<uint64_t>(seed));
      draws.push_back(GameSource::BuildSourceListFromTransformedPattern(GameSource::SquareSourceGeoPattern[9], move,
                                                                        settings, random));
    }
    return draws;
  }

  GameSettings settings;
};

TEST_F(GameSourceDrawTest, IntegerSourcesHoldAtMostOneZeroAndNoCommonDivisor) {
  AllowedNumbers::SetActive("Z");
  settings.MinSourceValue = -3;
  settings.MaxSourceValue = 7;
  std::set<int32_t> seen;
  for (const auto& sources : Draw(400)) {
    ASSERT_EQ(sources.size(), 3u);
    // Taking off the move (5, 3) leaves the cells (0, 0), (4, 0) and (2, 2), in pattern order.
    // Only the value is random, so it is copied into the expected cell.
    EXPECT_EQ(sources[0], (PrimitiveCell{5, 3, sources[0].value, 0}));
    EXPECT_EQ(sources[1], (PrimitiveCell{9, 3, sources[1].value, 0}));
    EXPECT_EQ(sources[2], (PrimitiveCell{7, 5, sources[2].value, 0}));
    int zeros = 0;
    // gcd(0, n) is n, so zero is a neutral start and a source of value 0 leaves the divisor
    // unchanged.
    int32_t divisor = 0;
    for (const PrimitiveCell& s : sources) {
      zeros += s.value == 0 ? 1 : 0;
      divisor = std::gcd(divisor, s.value < 0 ? -s.value : s.value);
      // Dividing by a positive divisor moves a value toward zero, so the range set for the draw
      // still bounds the result.
      EXPECT_GE(s.value, -3);
      EXPECT_LE(s.value, 7);
      seen.insert(s.value);
    }
    EXPECT_LE(zeros, 1);
    EXPECT_EQ(divisor, 1);
  }
  EXPECT_EQ(seen.size(), 11u);  // the whole range is drawn
}

TEST_F(GameSourceDrawTest, ASecondZeroIsRedrawn) {
  AllowedNumbers::SetActive("N+0");
  settings.MinSourceValue = 0;
  // With only 0 and 1 to draw, four of the eight possible triples hold two or more zeros, so 200
  // rounds meet the redraw many times.
  settings.MaxSourceValue = 1;
  int withZero = 0;
  for (const auto& sources : Draw(200)) {
    const std::vector<int32_t> values = Values(sources);
    const auto zeros = std::count(values.begin(), values.end(), 0);
    EXPECT_LE(zeros, 1);
    withZero += zeros == 1 ? 1 : 0;
  }
  // Without this, a draw that avoided zero altogether would pass as well.
  EXPECT_GT(withZero, 50);
}

TEST_F(GameSourceDrawTest, NaturalNumbersStayPositive) {
  AllowedNumbers::SetActive("N");
  // The lower limit is deliberately 0, which N does not contain: the set must win over the
  // setting.
  settings.MinSourceValue = 0;
  settings.MaxSourceValue = 5;
  for (const auto& sources : Draw(200)) {
    for (int32_t v : Values(sources)) EXPECT_GE(v, 1);
  }
}

TEST_F(GameSourceDrawTest, FiniteSourcesAreElementsWithAtMostOneIdentity) {
  for (const std::string code : {"Z2", "Z6", "Z2+Z3", "Z2+Z2+Z2"}) {
    AllowedNumbers::SetActive(code);
    const NumberSetSpec& set = NumberSet::Active();
    std::set<int32_t> seen;
    for (const auto& sources : Draw(300)) {
      int identities = 0;
      for (int32_t v : Values(sources)) {
        EXPECT_TRUE(set.IsElement(v)) << code << " " << v;
        // The identity takes the place that zero has in the integer tests, so the set is asked for
        // it.
        identities += v == set.IdentityElement() ? 1 : 0;
        seen.insert(v);
      }
      EXPECT_LE(identities, 1) << code;
    }
    // Z2 has only two elements, so no stricter bound would hold for every code in the list.
    EXPECT_GT(seen.size(), 1u) << code;
  }
}

TEST_F(GameSourceDrawTest, TheSameSeedGivesTheSameSources) {
  AllowedNumbers::SetActive("Z");
  // Both calls start from the same seeds, so they differ only if something carries over from one
  // call to the next.
  EXPECT_EQ(Draw(20), Draw(20));
}

TEST(GameSourcePlausibilityTest, SourcesNeedTwoLinkedPairsOffOneLine) {
  struct Case {
    const char* name;
    std::vector<PrimitiveCell> sources;
    bool plausible;
  };
  // Cells two steps apart still link, as the last case shows, while a gap of three does not. In
  // the row of three the first cell therefore also reaches the third, which the wider spread
  // prevents.
  const std::vector<Case> cases = {
      {"corner", {{0, 0}, {1, 0}, {0, 1}}, true},
      {"three in a row", {{0, 0}, {1, 0}, {2, 0}}, false},
      {"three on a diagonal", {{0, 0}, {1, 1}, {2, 2}}, false},
      {"one linked pair", {{0, 0}, {1, 0}, {5, 5}}, false},
      {"no linked pair", {{0, 0}, {3, 0}, {0, 3}}, false},
      // Two parallel links whose first source does not reach the third one count as plausible.
      {"spread on a row", {{0, 0}, {2, 0}, {4, 0}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(GameSource::CheckSourcePlausibility(c.sources), c.plausible) << c.name;
}

TEST(GameSourcePlausibilityTest, EveryPatternIsPlausibleUnderEveryFlipAndTurn) {
  for (std::size_t p = 0; p < GameSource::SquareSourceGeoPattern.size(); ++p) {
    const GameSource::SourcePattern& pattern = GameSource::SquareSourceGeoPattern[p];
    // Taken once from the untransformed pattern, so the flip and all turns share one centre.
    const GridIndex middle = GameSource::findMiddlePointOfCoordinates(pattern);
    for (bool flip : {false, true}) {
      for (int turns = 0; turns < 4; ++turns) {
        SquareTransformer transformer;
        if (flip) transformer.addTransformElement(SquareTransformType::FlipAroundHorizontalAxis, middle.x, middle.y);
        for (int k = 0; k < turns; ++k) {
          transformer.addTransformElement(SquareTransformType::Rotate90AroundPoint, middle.x, middle.y);
        }
        // Added after the turns, whose centre is in the pattern's own coordinates. A turn can
        // leave the field: a quarter turn of pattern 9 around (2, 1) puts a cell on row -1, and
        // the move brings it to row 2.
        transformer.addTransformElement(SquareTransformType::MoveByVector, 5, 3);
        std::vector<PrimitiveCell> sources;
        for (const GridIndex& c : pattern) {
          const GridIndex at = transformer.doTransform(c.x, c.y);
          EXPECT_TRUE(at.x >= 0 && at.x < 10 && at.y >= 0 && at.y < 12) << p;  // fits the standard field
          sources.push_back({at.x, at.y, 1, 0});
        }
        EXPECT_TRUE(GameSource::CheckSourcePlausibility(sources)) << "pattern " << p << " flip " << flip
                                                                  << " turns " << turns;
      }
    }
  }
}

TEST(GameSourcePlausibilityTest, MiddlePointIsTheTruncatedCentreOfTheBox) {
  EXPECT_EQ(GameSource::findMiddlePointOfCoordinates(GameSource::SquareSourceGeoPattern[0]), (GridIndex{0, 0}));
  // Pattern 9 spans columns 0 to 4 and rows 0 to 2.
  EXPECT_EQ(GameSource::findMiddlePointOfCoordinates(GameSource::SquareSourceGeoPattern[9]), (GridIndex{2, 1}));
  EXPECT_EQ(GameSource::findMiddlePointOfCoordinates(GameSource::SquareSourceGeoPattern[6]), (GridIndex{1, 0}));
  // The centre is -1.5 on both axes; rounding down would give -2 instead.
  const std::vector<GridIndex> negative{{-3, -3}, {0, 0}};
  EXPECT_EQ(GameSource::findMiddlePointOfCoordinates(negative), (GridIndex{-1, -1}));  // toward zero
}

Game LocatedGame() {
  Game game;
  game.t = {{6, 4, 9}};
  game.s = {{2, 1, 3}, {3, 1, 4}, {2, 2, 5}};
  game.sol = GameEntries{{4, 3, 7}, {6, 4, 9}};
  // Lies outside the box that the other entries span, so counting it would change the centring
  // result below.
  game.st = GameEntries{{1, 1, 1}};
  game.gv = 5;
  return game;
}

TEST(GameSourceGameMovesTest, CentringMovesTheBoundingBoxToTheMiddle) {
  struct Case {
    GameEntries sources;
    int32_t columns;
    int32_t rows;
    int32_t dx;
    int32_t dy;
  };
  const std::vector<Case> cases = {
      {{{2, 0, 1}, {6, 11, 1}}, 10, 12, 0, 0},  // columns 2 to 6: (9 - 8) / 2 = 0
      {{{0, 0, 1}, {3, 0, 1}}, 10, 12, 3, 5},   // columns 0 to 3: (9 - 3) / 2 = 3
      {{{8, 9, 1}, {9, 11, 1}}, 10, 12, -4, -4},  // toward zero: (9 - 17) / 2 = -4, (11 - 20) / 2 = -4
  };
  for (const Case& c : cases) {
    Game game;
    // A lone number is a value without a position: it must neither widen the box nor be shifted.
    game.t = {{7}};
    game.s = c.sources;
    const Game centred = GameSource::CentralizeSquareGame(game, c.columns, c.rows);
    ASSERT_EQ(centred.s.size(), c.sources.size());
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
      EXPECT_EQ(centred.s[i], (GameEntry{c.sources[i][0] + c.dx, c.sources[i][1] + c.dy, 1}));
    }
    EXPECT_EQ(centred.t, (GameEntries{{7}}));
  }
  // The box spans the targets and the solution as well.
  const Game centred = GameSource::CentralizeSquareGame(LocatedGame(), 10, 12);
  // Columns 2 to 6 stay, as (9 - 8) / 2 = 0, and rows 1 to 4 move by (11 - 5) / 2 = 3. The sources
  // alone, in columns 2 to 3, would have moved by 2 columns.
  EXPECT_EQ(centred.GetIdxBounds(), (GameIdxBounds{2, 4, 6, 7}));
}

TEST(GameSourceGameMovesTest, TransformMovesPositionsOnly) {
  SquareTransformer move;
  move.addTransformElement(SquareTransformType::MoveByVector, 1, 2);
  Game game = LocatedGame();
  // The length of an entry decides what moves: one number is a value and stays, two are a position
  // and move.
  game.t.push_back({8});
  game.t.push_back({0, 0});
  const Game moved = GameSource::CreateTransformedSquareGame(game, move);
  EXPECT_EQ(moved.t, (GameEntries{{7, 6, 9}, {8}, {1, 2}}));
  EXPECT_EQ(moved.s, (GameEntries{{3, 3, 3}, {4, 3, 4}, {3, 4, 5}}));
  EXPECT_EQ(moved.sol, (GameEntries{{5, 5, 7}, {7, 6, 9}}));
  EXPECT_EQ(moved.st, game.st);
  EXPECT_EQ(moved.gv, 5);
  EXPECT_EQ(game.s[0], (GameEntry{2, 1, 3}));  // the original stays
}

TEST(GameSourceGameMovesTest, TargetingModeShapesTheTarget) {
  struct Case {
    TargetingMode mode;
    GameEntries targets;
  };
  for (const Case& c : {Case{TargetingMode::ValueOnly, {{9}}}, Case{TargetingMode::PositionOnly, {{6, 4}}},
                        Case{TargetingMode::ValueAndPosition, {{6, 4, 9}}}}) {
    // Built anew for each mode, because applying a mode drops the part of the target it does not
    // use.
    Game game = LocatedGame();
    GameSource::ApplyGeneratedTargetingMode(game, c.mode);
    EXPECT_EQ(game.t, c.targets);
    EXPECT_EQ(game.tm, c.mode);
    EXPECT_EQ(game.TargetingModeResolved(), c.mode);
  }
}

}  // namespace
}  // namespace qm
