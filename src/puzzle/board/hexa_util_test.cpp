/*
 * Checks the index steps, the direction lookup and the axis comparison with tables of literal
 * cells. Steps start from an even and an odd column, since the raised columns shift the row of
 * their side neighbours.
 */
#include "src/puzzle/board/hexa_util.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using L = LinkValueType;

// Only the single side steps depend on parity: UpRight keeps row 3 from column 2 but goes to row 4
// from column 3. The distance-2 steps sideways change the row by one from either.
TEST(HexaUtil, NeighbourIndicesDependOnTheColumnsParity) {
  const struct {
    const char* name;
    GridIndex (*step)(int, int);
    GridIndex fromEven;  // from (2, 3)
    GridIndex fromOdd;   // from (3, 3)
  } table[] = {
      {"Up", HexaUtil::UpIdx, {2, 4}, {3, 4}},
      {"Down", HexaUtil::DownIdx, {2, 2}, {3, 2}},
      {"UpRight", HexaUtil::UpRightIdx, {3, 3}, {4, 4}},
      {"UpLeft", HexaUtil::UpLeftIdx, {1, 3}, {2, 4}},
      {"DownRight", HexaUtil::DownRightIdx, {3, 2}, {4, 3}},
      {"DownLeft", HexaUtil::DownLeftIdx, {1, 2}, {2, 3}},
      {"Up2", HexaUtil::Up2Idx, {2, 5}, {3, 5}},
      {"Down2", HexaUtil::Down2Idx, {2, 1}, {3, 1}},
      {"UpRight2", HexaUtil::UpRight2Idx, {4, 4}, {5, 4}},
      {"UpLeft2", HexaUtil::UpLeft2Idx, {0, 4}, {1, 4}},
      {"DownRight2", HexaUtil::DownRight2Idx, {4, 2}, {5, 2}},
      {"DownLeft2", HexaUtil::DownLeft2Idx, {0, 2}, {1, 2}},
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.step(2, 3), row.fromEven) << row.name;
    EXPECT_EQ(row.step(3, 3), row.fromOdd) << row.name;
  }
  // Two steps along an axis are the distance-2 step.
  EXPECT_EQ(HexaUtil::UpRightIdx(HexaUtil::UpRightIdx(2, 3).x, HexaUtil::UpRightIdx(2, 3).y), HexaUtil::UpRight2Idx(2, 3));
  // From odd column 3 the first step keeps the row, (2, 3), and the second, from an even column,
  // drops one: (1, 2).
  EXPECT_EQ(HexaUtil::DownLeftIdx(HexaUtil::DownLeftIdx(3, 3).x, HexaUtil::DownLeftIdx(3, 3).y), HexaUtil::DownLeft2Idx(3, 3));
  // Left of column 0 the parity still alternates: column -1 is a raised one.
  EXPECT_EQ(HexaUtil::UpLeftIdx(0, 0), (GridIndex{-1, 0}));
  // The parity test x & 1 gives 1 for -1 as well, so the step from there goes a row up.
  EXPECT_EQ(HexaUtil::UpRightIdx(-1, 0), (GridIndex{0, 1}));
}

// None covers the cell itself, three rows up, and two columns over in the same row. From (3, 3)
// the lower right neighbour is (4, 3), so (4, 2) is no step either.
TEST(HexaUtil, LinkValueTypeNamesTheStepFromTheFirstCellToTheSecond) {
  const struct {
    int x1, y1, x2, y2;
    L expected;
  } table[] = {
      {2, 3, 4, 4, L::UpRight2}, {2, 3, 3, 3, L::UpRight},  {2, 3, 3, 2, L::DownRight}, {2, 3, 5, 3, L::None},
      {2, 3, 2, 4, L::Up},       {2, 3, 2, 5, L::Up2},      {2, 3, 2, 2, L::Down},      {2, 3, 2, 1, L::Down2},
      {2, 3, 2, 3, L::None},     {2, 3, 2, 6, L::None},     {2, 3, 1, 3, L::UpLeft},    {2, 3, 1, 2, L::DownLeft},
      {2, 3, 0, 4, L::UpLeft2},  {2, 3, 0, 2, L::DownLeft2}, {2, 3, 4, 2, L::DownRight2}, {2, 3, 4, 3, L::None},
      {3, 3, 4, 4, L::UpRight},  {3, 3, 4, 3, L::DownRight}, {3, 3, 2, 4, L::UpLeft},    {3, 3, 2, 3, L::DownLeft},
      {3, 3, 4, 2, L::None},     {3, 3, 5, 4, L::UpRight2}, {3, 3, 1, 2, L::DownLeft2}, {3, 3, 3, 1, L::Down2},
  };
  for (const auto& c : table) {
    EXPECT_EQ(HexaUtil::GetLinkValueType(c.x1, c.y1, c.x2, c.y2), c.expected)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

// None is tested before the axes, so it matches even a horizontal value. Left2 is not parallel to
// itself, and a value outside the named ones, such as 42, lies on no axis.
TEST(HexaUtil, HorizontalValuesAreParallelToNothingButNone) {
  const struct {
    L a, b;
    bool parallel;
  } table[] = {
      {L::Up, L::Down2, true},           {L::UpLeft, L::DownRight2, true}, {L::UpRight, L::DownLeft, true},
      {L::UpLeft, L::UpRight, false},    {L::Up, L::UpRight, false},       {L::None, L::Left, true},
      {L::Right, L::None, true},         {L::Left, L::Right, false},       {L::Left2, L::Left2, false},
      {L::Up2, L::Up, true},             {L::DownLeft2, L::UpRight2, true}, {static_cast<L>(42), L::Up, false},
  };
  for (const auto& c : table) {
    EXPECT_EQ(HexaUtil::LinkValuesAreParallel(c.a, c.b), c.parallel)
        << static_cast<int>(c.a) << " " << static_cast<int>(c.b);
  }
}

}  // namespace
}  // namespace qm
