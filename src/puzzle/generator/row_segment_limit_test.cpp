/*
 * Checks the run rule first against hand-written tables, then against answers worked out another
 * way. ReferenceRule groups path cells by line anchor and distance and counts runs one cell at a
 * time; random paths must get the same verdict from PathSatisfiesRowLimit, CandidateAllowed and,
 * where the shorter path passes by itself, CandidateLinesSatisfy. PathGrid is then held to
 * CandidateLinesSatisfy over whole fields. Since the reference walks with TryCanonicalAnchor and
 * TryDistanceFromAnchor, the table test of those two also supports the comparisons.
 */
#include "src/puzzle/generator/row_segment_limit.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.h"

namespace qm {
namespace {

using Path = std::vector<RowPathEntry>;

// Writes cells the way the case tables do, with ",m" for a middle cell, so a failing random path
// such as "(4,2)(4,3,m)" can be copied into a table.
std::string Describe(const Path& path) {
  std::string text;
  for (const RowPathEntry& e : path) {
    text += "(" + std::to_string(e.x) + "," + std::to_string(e.y) + (e.middle ? ",m" : "") + ")";
  }
  return text;
}

TEST(RowSegmentLimitTest, RunsOfMoreThanThreeFailOnEveryAxis) {
  struct Case {
    Path path;
    bool passes;
  };
  const std::vector<Case> cases = {
      {{}, true},
      {{{3, 3}}, true},
      {{{4, 2}, {4, 3}, {4, 4}, {4, 5}}, false},
      {{{4, 2}, {4, 3}, {4, 4}, {4, 6}}, true},
      {{{4, 5}, {4, 3}, {4, 2}, {4, 4}}, false},  // order of the path does not matter
      {{{4, 2}, {4, 3}, {4, 4, true}, {4, 5}}, true},  // runs {2, 3}, {4}, {5}
      {{{4, 2}, {4, 3, true}, {4, 4}, {4, 5}, {4, 6}}, true},  // runs {2}, {3}, {4, 5, 6}
      {{{4, 2}, {4, 3, true}, {4, 4}, {4, 5}, {4, 6}, {4, 7}}, false},  // runs {2}, {3}, {4, 5, 6, 7}
      {{{1, 1}, {2, 2}, {3, 3}, {4, 4}}, false},
      {{{1, 1}, {2, 2}, {3, 3}, {5, 5}}, true},
      {{{0, 7}, {1, 7}, {2, 7}, {3, 7}}, false},
      {{{6, 1}, {5, 2}, {4, 3}, {3, 4}}, false},
      {{{6, 1}, {5, 2}, {4, 3}, {2, 5}}, true},
      {{{2, 2}, {3, 2}, {4, 2}, {2, 3}, {2, 4}, {3, 3}}, true},  // bends: three per line at most
      {{{4, 2}, {4, 3}, {4, 3}, {4, 4}}, true},  // the same cell twice breaks the run
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowSegmentLimit::PathSatisfiesRowLimit(c.path, 10, 12), c.passes) << Describe(c.path);
  }
}

TEST(RowSegmentLimitTest, LinesEndAtTheFieldBorderAndNegativeCountsMeanTheStandardField) {
  // Rows 8 to 11 are the last four of a 12-row field, so the run of four touches the border.
  const Path column = {{0, 8}, {0, 9}, {0, 10}, {0, 11}};
  EXPECT_FALSE(RowSegmentLimit::PathSatisfiesRowLimit(column, 10, 12));
  // Negative counts are replaced by DefaultColumns and DefaultRows, 10 and 12, which gives the
  // same field and verdict as above.
  EXPECT_FALSE(RowSegmentLimit::PathSatisfiesRowLimit(column, -1, -1));
  // On a 10-row field rows 10 and 11 are off the field and each forms a line of its own.
  EXPECT_TRUE(RowSegmentLimit::PathSatisfiesRowLimit(column, 10, 10));
  // With -5 read as 10 columns all four cells are on the field and fail. With 9 columns, column 9
  // is outside and only the run 6, 7, 8 is left, which is allowed.
  const Path row = {{6, 0}, {7, 0}, {8, 0}, {9, 0}};
  EXPECT_FALSE(RowSegmentLimit::PathSatisfiesRowLimit(row, -5, 12));
  EXPECT_TRUE(RowSegmentLimit::PathSatisfiesRowLimit(row, 9, 12));
}

TEST(RowSegmentLimitTest, CandidateIsJudgedWithThePath) {
  struct Case {
    Path path;
    RowPathEntry candidate;
    bool allowed;
  };
  const Path three = {{4, 2}, {4, 3}, {4, 4}};
  // Each path here passes by itself, which is the condition for the two functions to agree. After
  // rows 2 to 4, a plain cell in row 5 makes a run of four, a middle cell there stands alone, and
  // one in row 6 leaves a gap.
  const std::vector<Case> cases = {
      {{}, {4, 4}, true},
      {three, {4, 5}, false},
      {three, {4, 5, true}, true},
      {three, {4, 6}, true},
      {three, {5, 5}, true},
      {{{1, 1}, {2, 2}, {4, 4}}, {3, 3}, false},  // fills the gap of a diagonal
  };
  for (const Case& c : cases) {
    const RowPathEntry& k = c.candidate;
    EXPECT_EQ(RowSegmentLimit::CandidateAllowed(c.path, k.x, k.y, k.middle, 10, 12), c.allowed) << Describe(c.path);
    EXPECT_EQ(RowSegmentLimit::CandidateLinesSatisfy(c.path, k.x, k.y, k.middle, 10, 12), c.allowed)
        << Describe(c.path);
  }
  // Only the candidate's lines are judged: a path that fails elsewhere does not count.
  const Path failing = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
  // The up-right diagonal through (5,5) also holds (0,0), but with a gap between them, so the
  // candidate's own lines pass while column 0 fails the full check.
  EXPECT_FALSE(RowSegmentLimit::CandidateAllowed(failing, 5, 5, false, 10, 12));
  EXPECT_TRUE(RowSegmentLimit::CandidateLinesSatisfy(failing, 5, 5, false, 10, 12));
}

TEST(RowSegmentLimitTest, Skip2LinksAreTheDistanceTwoLinks) {
  using L = LinkValueType;
  for (L link : {L::Up2, L::UpLeft2, L::DownLeft2, L::Down2, L::DownRight2, L::UpRight2, L::Left2, L::Right2}) {
    EXPECT_TRUE(RowSegmentLimit::IsSkip2Link(link)) << static_cast<int>(link);
  }
  for (L link : {L::None, L::Up, L::UpLeft, L::DownLeft, L::Down, L::DownRight, L::UpRight, L::Left, L::Right,
                 static_cast<L>(42)}) {
    EXPECT_FALSE(RowSegmentLimit::IsSkip2Link(link)) << static_cast<int>(link);
  }
}

TEST(RowSegmentLimitTest, AnchorIsTheFirstCellOfTheLineAndDistanceCountsFromIt) {
  // axis is an index into AxisSteps. For cell (3,4) on axis 3 the backward walk goes (4,3), (5,2),
  // (6,1), (7,0) and stops at the border, so the anchor is (7,0) and the distance 4.
  struct Case {
    GridIndex cell;
    int axis;
    GridIndex anchor;
    bool found;
    int distance;
  };
  const std::vector<Case> cases = {
      {{3, 4}, 0, {3, 0}, true, 4},    // vertical
      {{3, 0}, 0, {3, 0}, true, 0},    // already at the border
      {{3, 4}, 1, {0, 4}, true, 3},    // horizontal
      {{3, 4}, 2, {0, 1}, true, 3},    // up-right diagonal
      {{3, 4}, 3, {7, 0}, true, 4},    // up-left diagonal, anchored at the lower right
      {{3, 12}, 0, {3, 0}, false, 0},  // above the field: the walk leaves the field first
      {{-2, -2}, 2, {-2, -2}, true, 0},  // off the field with no way back: its own anchor
  };
  for (const Case& c : cases) {
    const RowSegmentLimit::AxisStep& axis = RowSegmentLimit::AxisSteps[static_cast<std::size_t>(c.axis)];
    GridIndex anchor;
    EXPECT_TRUE(RowSegmentLimit::TryCanonicalAnchor(c.cell.x, c.cell.y, axis.backward, 10, 12, anchor));
    EXPECT_EQ(anchor, c.anchor) << c.cell.x << "," << c.cell.y << " axis " << c.axis;
    int distance = -1;
    EXPECT_EQ(RowSegmentLimit::TryDistanceFromAnchor(c.cell.x, c.cell.y, anchor, axis.forward, 10, 12, distance),
              c.found);
    // The distance is compared only after success; its value after a failed walk is not part of
    // the contract.
    if (c.found) {
      EXPECT_EQ(distance, c.distance);
    }
  }
  int distance = -1;
  // Going up from (3,0) stays in column 3, so (5,5) is never met and the walk ends at the top of
  // the field.
  EXPECT_FALSE(RowSegmentLimit::TryDistanceFromAnchor(5, 5, {3, 0}, &SquareUtil::UpIdx, 10, 12, distance));
  // A line longer than the step limit.
  EXPECT_FALSE(RowSegmentLimit::TryDistanceFromAnchor(0, 150, {0, 0}, &SquareUtil::UpIdx, 1, 200, distance));
}

// The run rule written out step by step with the anchor walks, to compare against.
bool ReferenceRule(const Path& path, int columns, int rows) {
  // A cell listed more than once counts as middle if one of its entries is, whatever their order.
  std::map<std::pair<int, int>, bool> skip;
  for (const RowPathEntry& e : path) skip[{e.x, e.y}] = skip[{e.x, e.y}] || e.middle;
  for (const RowSegmentLimit::AxisStep& axis : RowSegmentLimit::AxisSteps) {
    // Cells of one line share an anchor, so the anchor serves as the key and the distance as the
    // position on the line.
    std::map<std::pair<int, int>, std::vector<std::tuple<int, bool>>> lines;
    for (const RowPathEntry& e : path) {
      GridIndex anchor;
      RowSegmentLimit::TryCanonicalAnchor(e.x, e.y, axis.backward, columns, rows, anchor);
      int distance = 0;
      // A cell that cannot be reached from its anchor, such as one directly above the field on the
      // vertical axis, joins no line on this axis.
      if (!RowSegmentLimit::TryDistanceFromAnchor(e.x, e.y, anchor, axis.forward, columns, rows, distance)) continue;
      lines[{anchor.x, anchor.y}].emplace_back(distance, skip[{e.x, e.y}]);
    }
    for (auto& [anchor, cells] : lines) {
      std::sort(cells.begin(), cells.end());
      int run = 0;
      std::optional<int> previous;
      for (const auto& [distance, isSkip] : cells) {
        // A gap ends the run, and so does a repeated distance: 2, 3, 3, 4 gives the runs {2, 3}
        // and {3, 4}.
        if (previous && distance != *previous + 1) {
          if (run >= 4) return false;
          run = 0;
        }
        // A middle cell first closes the run before it, then is counted and closed below as a run
        // of one. With cells at 2 to 6 and the middle at 3, the runs are {2}, {3} and {4, 5, 6}.
        if (isSkip && run > 0) {
          if (run > 3) return false;
          run = 0;
        }
        ++run;
        if (isSkip) {
          if (run >= 4) return false;
          run = 0;
        }
        previous = distance;
      }
      // The last run of a line has no later cell to close it, so it is checked here.
      if (run >= 4) return false;
    }
  }
  return true;
}

TEST(RowSegmentLimitTest, AgreesWithTheStepByStepRuleOnRandomPaths) {
  eng::Random random(7);
  int failures = 0;
  for (int round = 0; round < 3000; ++round) {
    // A 4 x 6 field and the cells just beyond its border: a few scattered cells and a straight
    // segment, shuffled.
    Path path;
    for (int i = random.Range(0, 6); i > 0; --i) {
      path.push_back({random.Range(-1, 5), random.Range(-1, 7), random.Range(0, 4) == 0});
    }
    // The neighbour of (0, 0) has the step itself as its coordinates, which lets the loop below
    // walk the axis by addition.
    const GridIndex step = RowSegmentLimit::AxisSteps[static_cast<std::size_t>(random.Range(0, 4))].forward(0, 0);
    GridIndex at{random.Range(-1, 5), random.Range(-1, 7)};
    // One to six cells in a row, which may leave the field or land on scattered cells, so
    // duplicates and outside cells are tested too.
    for (int i = random.Range(1, 7); i > 0; --i, at = {at.x + step.x, at.y + step.y}) {
      path.push_back({at.x, at.y, random.Range(0, 6) == 0});
    }
    // The segment adds at least one cell, so size() - 1 cannot wrap around. Shuffling shows that
    // the verdict does not depend on path order and makes the last cell an arbitrary one.
    for (std::size_t i = path.size() - 1; i > 0; --i) {
      std::swap(path[i], path[static_cast<std::size_t>(random.Range(0, static_cast<int>(i) + 1))]);
    }
    const bool expected = ReferenceRule(path, 4, 6);
    failures += expected ? 0 : 1;
    ASSERT_EQ(RowSegmentLimit::PathSatisfiesRowLimit(path, 4, 6), expected) << Describe(path);
    // Splitting off the last cell and offering it as the candidate must give the verdict of the
    // whole path.
    const RowPathEntry last = path.back();
    path.pop_back();
    ASSERT_EQ(RowSegmentLimit::CandidateAllowed(path, last.x, last.y, last.middle, 4, 6), expected) << Describe(path);
    // CandidateLinesSatisfy leaves the other lines unjudged, so it matches the full verdict only
    // when the remaining path passes.
    if (ReferenceRule(path, 4, 6)) {
      ASSERT_EQ(RowSegmentLimit::CandidateLinesSatisfy(path, last.x, last.y, last.middle, 4, 6), expected)
          << Describe(path);
    }
  }
  EXPECT_GT(failures, 100);  // both outcomes were exercised
  EXPECT_LT(failures, 2900);
}

TEST(RowSegmentLimitTest, MarkedGridJudgesCandidatesAsThePathDoes) {
  eng::Random random(11);
  int checks = 0;
  int failures = 0;
  for (int round = 0; round < 300; ++round) {
    // Grown as the generator grows its moves: distinct field cells, each allowed when added.
    const int columns = random.Range(3, 9);
    const int rows = random.Range(3, 9);
    Path path;
    RowSegmentLimit::PathGrid grid;
    grid.Reset(columns, rows);
    for (int tries = random.Range(0, 40); tries > 0; --tries) {
      const RowPathEntry entry{random.Range(0, columns), random.Range(0, rows), random.Range(0, 5) == 0};
      const bool taken = std::any_of(path.begin(), path.end(), [&](const RowPathEntry& e) {
        return e.x == entry.x && e.y == entry.y;
      });
      // PathGrid requires a path that passes the rule and has no repeated cell, so entries that
      // break either condition are dropped before Add.
      if (taken || !RowSegmentLimit::CandidateAllowed(path, entry.x, entry.y, entry.middle, columns, rows)) continue;
      path.push_back(entry);
      ASSERT_TRUE(grid.Add(entry));
    }
    // Occupied places are asked about as well as free ones, each as a plain and as a middle cell.
    for (int x = 0; x < columns; ++x) {
      for (int y = 0; y < rows; ++y) {
        for (const bool middle : {false, true}) {
          const bool expected = RowSegmentLimit::CandidateLinesSatisfy(path, x, y, middle, columns, rows);
          ASSERT_EQ(grid.CandidateLinesSatisfy(x, y, middle), expected)
              << Describe(path) << " + (" << x << "," << y << (middle ? ",m" : "") << ")";
          ++checks;
          failures += expected ? 0 : 1;
        }
      }
    }
  }
  EXPECT_GT(failures, 200);  // both outcomes were exercised
  EXPECT_LT(failures, checks / 2);

  // A second entry at a place, or one off the field, is refused.
  RowSegmentLimit::PathGrid grid;
  grid.Reset(4, 4);
  EXPECT_TRUE(grid.Add({1, 1, false}));
  // The place decides, not the flag: a middle entry on a plain cell is refused as well.
  EXPECT_FALSE(grid.Add({1, 1, true}));
  EXPECT_FALSE(grid.Add({4, 0, false}));
  EXPECT_FALSE(grid.Contains(-1, 2));
}

TEST(RowSegmentLimitTest, LongPathsBeyondTheStackBufferAreJudgedToo) {
  Path path;
  for (int x = 0; x < 20; ++x) {
    // Gives 20 columns times 10 even rows, 200 cells. Middle cells stand at x = 4, 9, 14 and 19,
    // so columns 0 to 3 of each used row form a run of four.
    for (int y = 0; y < 20; y += 2) path.push_back({x, y, x % 5 == 4});
  }
  ASSERT_GT(path.size(), 128u);
  EXPECT_EQ(RowSegmentLimit::PathSatisfiesRowLimit(path, 20, 20), ReferenceRule(path, 20, 20));
  EXPECT_FALSE(RowSegmentLimit::PathSatisfiesRowLimit(path, 20, 20));  // runs of four before each skip cell
}

}  // namespace
}  // namespace qm
