/*
 * Checks the direction codes from three sides: from pairs of coordinates, from the index
 * functions, and by comparing axes. The first two meet in GetLinkValueType, so the lookup table
 * and the step functions have to agree on which way is up and which is right. GridLinks gets only
 * a few samples, since it just forwards its calls.
 */
#include "src/puzzle/board/square_util.h"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using L = LinkValueType;

struct LinkCase {
  int dx, dy;
  L expected;
};

TEST(SquareUtil, LinkValueTypeForEveryStepWithinDistanceTwo) {
  // The first sixteen entries are the directions. The last eight expect None: no step at all,
  // steps such as (1, 2) that are within distance two but on no line, and steps of three.
  const std::vector<LinkCase> cases = {
      {0, 1, L::Up},          {-1, 1, L::UpLeft},      {-1, -1, L::DownLeft}, {0, -1, L::Down},
      {1, -1, L::DownRight},  {1, 1, L::UpRight},      {-1, 0, L::Left},      {1, 0, L::Right},
      {0, 2, L::Up2},         {-2, 2, L::UpLeft2},     {-2, -2, L::DownLeft2}, {0, -2, L::Down2},
      {2, -2, L::DownRight2}, {2, 2, L::UpRight2},     {-2, 0, L::Left2},     {2, 0, L::Right2},
      {0, 0, L::None},        {1, 2, L::None},         {2, 1, L::None},       {-2, -1, L::None},
      {-1, 2, L::None},       {3, 0, L::None},         {0, -3, L::None},      {3, 3, L::None},
  };
  // Starting at (3, 3) keeps all targets at zero or above. For (-2, 0) the target is (1, 3), and
  // the lookup reads kLinks[0][2], which is Left2.
  for (const LinkCase& c : cases) {
    EXPECT_EQ(SquareUtil::GetLinkValueType(3, 3, 3 + c.dx, 3 + c.dy), c.expected) << c.dx << "," << c.dy;
  }
  EXPECT_EQ(SquareUtil::GetLinkValueType(3, 3, 5, 1), L::DownRight2);
  EXPECT_EQ(SquareUtil::GetLinkValueType(3, 3, 4, 5), L::None);
  // Differences beyond the int range are far apart, not wrapped onto a neighbour.
  EXPECT_EQ(SquareUtil::GetLinkValueType(INT_MIN, 0, INT_MAX, 0), L::None);
  EXPECT_EQ(GridLinks::GetLinkValueType(0, 0, 2, 2), L::UpRight2);
}

TEST(SquareUtil, IndexStepsMatchTheirLinkValue) {
  struct StepCase {
    GridIndex (*fn)(int, int);
    L link;
  };
  const std::vector<StepCase> cases = {
      {SquareUtil::UpIdx, L::Up},           {SquareUtil::DownIdx, L::Down},
      {SquareUtil::RightIdx, L::Right},     {SquareUtil::LeftIdx, L::Left},
      {SquareUtil::UpRightIdx, L::UpRight}, {SquareUtil::UpLeftIdx, L::UpLeft},
      {SquareUtil::DownRightIdx, L::DownRight}, {SquareUtil::DownLeftIdx, L::DownLeft},
      {SquareUtil::Up2Idx, L::Up2},         {SquareUtil::Down2Idx, L::Down2},
      {SquareUtil::Right2Idx, L::Right2},   {SquareUtil::Left2Idx, L::Left2},
      {SquareUtil::UpRight2Idx, L::UpRight2}, {SquareUtil::UpLeft2Idx, L::UpLeft2},
      {SquareUtil::DownRight2Idx, L::DownRight2}, {SquareUtil::DownLeft2Idx, L::DownLeft2},
  };
  // A round trip: the function makes a step and the lookup has to name it. Up2Idx gives (5, 9), a
  // difference of (0, 2), so kLinks[2][4] answers Up2.
  for (const StepCase& c : cases) {
    const GridIndex to = c.fn(5, 7);
    EXPECT_EQ(SquareUtil::GetLinkValueType(5, 7, to.x, to.y), c.link) << static_cast<int>(c.link);
  }
  EXPECT_EQ(SquareUtil::UpIdx(INT_MAX - 1, INT_MAX).y, INT_MIN);  // wraps, lands on no index
}

TEST(SquareUtil, ParallelTest) {
  const std::vector<std::vector<L>> axes = {
      {L::Up, L::Down, L::Up2, L::Down2},
      {L::Left, L::Right, L::Left2, L::Right2},
      {L::UpLeft, L::DownRight, L::UpLeft2, L::DownRight2},
      {L::UpRight, L::DownLeft, L::UpRight2, L::DownLeft2},
  };
  // Every direction is paired with every other and with itself, in both orders; only pairs from
  // the same row are parallel.
  for (size_t a = 0; a < axes.size(); ++a) {
    for (size_t b = 0; b < axes.size(); ++b) {
      for (L lv1 : axes[a]) {
        for (L lv2 : axes[b]) {
          EXPECT_EQ(SquareUtil::LinkValuesAreParallel(lv1, lv2), a == b)
              << static_cast<int>(lv1) << " " << static_cast<int>(lv2);
        }
      }
      // Here b picks a direction within the row, not an axis. That works because there are four
      // axes of four directions each; the two counts have to stay equal.
      EXPECT_TRUE(SquareUtil::LinkValuesAreParallel(L::None, axes[a][b]));
      EXPECT_TRUE(SquareUtil::LinkValuesAreParallel(axes[a][b], L::None));
    }
  }
  EXPECT_TRUE(GridLinks::LinkValuesAreParallel(L::Up, L::Down2));
  EXPECT_FALSE(GridLinks::LinkValuesAreParallel(L::UpLeft, L::UpRight));
  EXPECT_TRUE(GridLinks::LinkValuesAreParallel(L::None, L::Left));
  EXPECT_TRUE(SquareUtil::LinkValuesAreParallel(L::None, L::None));
  // A code on no axis is not parallel to itself, yet None still makes the answer true because it
  // is tested before the axes.
  const L unknown = static_cast<L>(42);
  EXPECT_FALSE(SquareUtil::LinkValuesAreParallel(unknown, unknown));
  EXPECT_FALSE(SquareUtil::LinkValuesAreParallel(unknown, L::Up));
  EXPECT_TRUE(SquareUtil::LinkValuesAreParallel(unknown, L::None));
}

}  // namespace
}  // namespace qm
