/*
 * Exercises the square grid with plain pointers to fake cells, covering layout numbers, neighbour
 * lookup, destruction on a new Init, refused input, hit testing and text output. The tests own
 * their cells and the grid only refers to them, while a counter shared by the cells records how
 * often the grid destroys one. Cell ids are built from the indexes, so an expected id also names
 * the expected position.
 */
#include "src/puzzle/board/square_point_arr.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

struct FakeCell : Destroyable {
  explicit FakeCell(int id, int* destroyed = nullptr) : id(id), destroyed(destroyed) {}
  // Only counts and frees nothing, so a cell may live on the stack or in a unique_ptr and can
  // still be read after the grid has destroyed it. The counter has to outlive the last Destroy
  // call.
  void Destroy() override {
    if (destroyed) ++*destroyed;
  }
  int id;
  int* destroyed;
};

using Grid = SquarePointArr<FakeCell*>;

TEST(SquarePointArr, LayoutCentresSquareCellsInTheRectangle) {
  Grid grid;
  // The value before any Init is 2, which differs from the 0 left behind by a refused Init in the
  // Failures test.
  EXPECT_EQ(grid.CommonMult(), 2.0f);
  grid.Init(Rectangle(0, 0, 10, 20), 10, 12, 1, 1);
  EXPECT_EQ(grid.GetColumnCount(), 10);
  EXPECT_EQ(grid.GetRowCount(9), 12);
  EXPECT_EQ(grid.CommonMult(), 1.0f);
  // Pitch 1; 12 rows in a height of 20 leave 4 units above and below.
  EXPECT_DOUBLE_EQ(grid.leftBorderX(), 0);
  EXPECT_DOUBLE_EQ(grid.rightBorderX(), 10);
  EXPECT_DOUBLE_EQ(grid.bottomBorderY(), 4);
  EXPECT_DOUBLE_EQ(grid.topBorderY(), 16);
  const HexaPoint* p = grid.GetPoint(3, 5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->IdxX(), 3);
  EXPECT_EQ(p->IdxY(), 5);
  EXPECT_FLOAT_EQ(p->WorldX(), 3.5f);
  EXPECT_FLOAT_EQ(p->WorldY(), 9.5f);
  EXPECT_EQ(grid.Layout().worldStepWidth(), 1);
  EXPECT_EQ(grid.Layout().worldCellHeight(), 1);
  // The indexes run 0 to 9 and 0 to 11, with midpoints 4.5 and 5.5, which truncate to 4 and 5.
  EXPECT_EQ(grid.getTruncatedCenterIdx(), (GridIndex{4, 5}));
  EXPECT_EQ(grid.GetPoint(10, 0), nullptr);
  EXPECT_EQ(grid.GetPoint(0, -1), nullptr);
  EXPECT_FALSE(grid.IndexExists(0, 12));
}

TEST(SquarePointArr, NoRectangleMeansTheUnitRectangleAndScalesMultiply) {
  Grid grid;
  // The pitch is min(1 / 2, 1 / 1) = 0.5, so the single row fills half of the unit height and lies
  // between 0.25 and 0.75.
  grid.Init(std::nullopt, 2, 1, 3, 0.5f);
  EXPECT_DOUBLE_EQ(grid.leftBorderX(), 0);
  EXPECT_DOUBLE_EQ(grid.rightBorderX(), 1);
  EXPECT_DOUBLE_EQ(grid.bottomBorderY(), 0.25);
  EXPECT_DOUBLE_EQ(grid.topBorderY(), 0.75);
  EXPECT_FLOAT_EQ(grid.CommonMult(), 0.5f * 3 * 0.5f);
}

TEST(SquarePointArr, ObjectsNeighboursAndReInit) {
  int destroyed = 0;
  std::vector<std::unique_ptr<FakeCell>> cells;
  Grid grid;
  grid.Init(Rectangle(0, 0, 5, 5), 5, 5, 1, 1);
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) {
      // The id is column times ten plus row, so 23 is column 2, row 3. This stays unambiguous only
      // while there are at most ten rows.
      cells.push_back(std::make_unique<FakeCell>(x * 10 + y, &destroyed));
      grid.SetObjByIdx(cells.back().get(), x, y);
    }
  }
  struct NeighbourCase {
    FakeCell* (Grid::*fn)(int, int) const;
    int expectedId;  // -1: none
  };
  // In a 5 by 5 grid, (2, 2) is the only cell whose two-step neighbours all exist, as 2 - 2 = 0
  // and 2 + 2 = 4 are the outermost indexes.
  const std::vector<NeighbourCase> fromCentre = {
      {&Grid::UpObj, 23},        {&Grid::DownObj, 21},       {&Grid::UpRightObj, 33},
      {&Grid::UpLeftObj, 13},    {&Grid::DownRightObj, 31},  {&Grid::DownLeftObj, 11},
      {&Grid::LeftObj, 12},      {&Grid::RightObj, 32},      {&Grid::Up2Obj, 24},
      {&Grid::Down2Obj, 20},     {&Grid::UpRight2Obj, 44},   {&Grid::UpLeft2Obj, 4},
      {&Grid::DownRight2Obj, 40}, {&Grid::DownLeft2Obj, 0},  {&Grid::Left2Obj, 2},
      {&Grid::Right2Obj, 42},
  };
  for (const NeighbourCase& c : fromCentre) {
    FakeCell* cell = (grid.*c.fn)(2, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->id, c.expectedId);
  }
  // At the corner (0, 0) only up, right and up-right neighbours exist.
  const std::vector<NeighbourCase> fromCorner = {
      {&Grid::UpObj, 1},          {&Grid::RightObj, 10},     {&Grid::UpRightObj, 11}, {&Grid::Up2Obj, 2},
      {&Grid::DownObj, -1},       {&Grid::LeftObj, -1},      {&Grid::UpLeftObj, -1},  {&Grid::DownRightObj, -1},
      {&Grid::DownLeft2Obj, -1},  {&Grid::Left2Obj, -1},     {&Grid::Down2Obj, -1},   {&Grid::UpLeft2Obj, -1},
  };
  for (const NeighbourCase& c : fromCorner) {
    FakeCell* cell = (grid.*c.fn)(0, 0);
    // The id is read only when there is a cell, so -1 in the table stands for a null result.
    EXPECT_EQ(cell ? cell->id : -1, c.expectedId);
  }
  EXPECT_EQ(grid.GetObj(*grid.GetPoint(4, 1))->id, 41);
  EXPECT_EQ(grid.GetObj(5, 0), nullptr);
  EXPECT_EQ(grid.data()[3][4]->id, 34);

  grid.SetObjByIdx(nullptr, 0, 0);
  // A smaller grid shows that the table is rebuilt and not just emptied: the old cells are counted
  // as destroyed, and the slots of the new 2 by 2 table start null.
  grid.Init(Rectangle(0, 0, 2, 2), 2, 2, 1, 1);
  EXPECT_EQ(destroyed, 24);  // every stored object, the cleared slot excluded
  EXPECT_EQ(grid.GetObj(0, 0), nullptr);
  EXPECT_EQ(grid.data().size(), 2u);
}

TEST(SquarePointArr, Failures) {
  int destroyed = 0;
  FakeCell cell(1, &destroyed);
  Grid grid;
  grid.Init(Rectangle(), 2, 3, 1, 1);
  try {
    grid.SetObjByIdx(&cell, 2, -1);
    // FAIL returns from the test at once, so a missing exception ends it here and the later checks
    // do not run.
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Point by array indexes <2, -1> does not exist");
  }
  // Index (1, 2) is the last cell of the 2 by 3 grid, so the highest valid index on both axes is
  // accepted.
  grid.SetObjByIdx(&cell, 1, 2);
  // Zero columns, zero rows, and a negative column count beside a valid row count. The first round
  // destroys the stored cell and the other two find nothing left, which is why the total below is
  // 1.
  for (auto [c, r] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-1, 4}}) {
    try {
      grid.Init(Rectangle(), c, r, 1, 1);
      FAIL();
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "colCount and rowCount must be >= 1");
    }
    EXPECT_EQ(grid.GetColumnCount(), 0);
    EXPECT_EQ(grid.CommonMult(), 0.0f);
  }
  EXPECT_EQ(destroyed, 1);  // destroyed before the counts were refused
  // With no points the hit test yields index (0, 0), which does not exist either, so the lookups
  // return null.
  EXPECT_EQ(grid.getPointByClick(0, 0), nullptr);
  EXPECT_EQ(grid.getObjByClick(0, 0), nullptr);
  // Unlike the point and object lookups, asking for the row count of a column that does not exist
  // throws.
  EXPECT_THROW(grid.GetRowCount(0), std::out_of_range);
}

TEST(SquarePointArr, HitTest) {
  std::vector<std::unique_ptr<FakeCell>> cells;
  Grid grid;
  grid.Init(Rectangle(0, 0, 4, 3), 4, 3, 1, 1);  // centres at 0.5 .. 3.5 and 0.5 .. 2.5
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) {
      cells.push_back(std::make_unique<FakeCell>(x * 10 + y));
      grid.SetObjByIdx(cells.back().get(), x, y);
    }
  }
  const double inf = std::numeric_limits<double>::infinity();
  struct HitCase {
    double x, y;
    GridIndex expected;
  };
  // For (1.4, 2.1) the offsets from the first centre are 0.9 and 1.6, which round to column 1 and
  // row 2. For (1.6, 1000) row 999.5 is out of range, so the nearest centre is searched and column
  // 1, centred at 1.5, wins.
  const std::vector<HitCase> cases = {
      {1.4, 2.1, {1, 2}},
      {1.0, 0.5, {0, 0}},    // half-way between columns 0 and 1: even column
      {2.0, 0.5, {2, 0}},    // half-way between columns 1 and 2: even column
      {3.0, 1.0, {2, 0}},    // (2.5, 0.5) rounds to the even neighbours in both axes
      {0.0, 0.5, {0, 0}},    // u = -0.5 rounds to 0
      {-100, -100, {0, 0}},  // far outside: the nearest corner
      {100, 1.4, {3, 1}},    // far right: the nearest edge cell
      {1.6, 1000, {1, 2}},
      {-1000, 1.5, {0, 1}},
      {1000, -1000, {3, 0}},
  };
  for (const HitCase& c : cases) {
    const GridHit<FakeCell*> hit = grid.getIdxAndObjByClick(c.x, c.y);
    EXPECT_EQ((GridIndex{hit.x, hit.y}), c.expected) << c.x << "," << c.y;
    ASSERT_NE(hit.obj, nullptr);
    EXPECT_EQ(hit.obj->id, c.expected.x * 10 + c.expected.y);
    // The separate object and point queries must agree with the combined one for the same
    // position.
    EXPECT_EQ(grid.getObjByClick(c.x, c.y), hit.obj);
    EXPECT_EQ(grid.getPointByClick(c.x, c.y), grid.GetPoint(c.expected.x, c.expected.y));
  }
  // Positions that are not finite still hit a cell, with no undefined conversion on the way.
  for (auto [x, y] : {std::pair{std::nan(""), 1.0}, std::pair{-inf, 1.5}, std::pair{1e300, -1e300}}) {
    // Only the presence of a cell is checked, not which one. A NaN fails the range comparisons and
    // so takes the nearest-point path.
    EXPECT_NE(grid.getObjByClick(x, y), nullptr);
  }
}

TEST(SquarePointArr, OneColumnUsesThePitchAsStep) {
  Grid grid;
  grid.Init(Rectangle(0, 0, 6, 3), 1, 3, 1, 1);  // pitch 1, centred at x = 3
  EXPECT_EQ(grid.Layout().worldStepWidth(), 1);
  // x gives (3.2 - 3) / 1 = 0.2, column 0; y gives (2.4 - 0.5) / 1 = 1.9, row 2.
  const HexaPoint* p = grid.getPointByClick(3.2, 2.4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->IdxX(), 0);
  EXPECT_EQ(p->IdxY(), 2);
}

TEST(SquarePointArr, TextForms) {
  Grid grid;
  grid.Init(Rectangle(0, 0, 2, 1), 2, 1, 1, 1);
  // Each point is followed by a space, the last one in a column included, hence the blank before
  // each line break.
  EXPECT_EQ(grid.ToString(), "Column0: {idx:[0;0], world:[0.5;0.5]} \nColumn1: {idx:[1;0], world:[1.5;0.5]} \n");
  EXPECT_EQ(Rectangle(0, -1.5, 2, 0.25).ToString(), "RECT:{leftbottom:[0,-1.5],righttop:[2,0.25]}");
  // The last two arguments are the right top corner, not a size: the middle is (1 + 5) / 2 = 3 and
  // (2 + 3) / 2 = 2.5.
  const Rectangle r(1, 2, 5, 3);
  EXPECT_DOUBLE_EQ(r.MiddleX(), 3);
  EXPECT_DOUBLE_EQ(r.MiddleY(), 2.5);
}

}  // namespace
}  // namespace qm
