/*
 * Checks the hexagon grid by laying it out in rectangles of known size and comparing borders,
 * steps, neighbours and tap results with values worked out by hand. The tests own the cells and
 * hand the grid raw pointers; Init sizes the storage, so it comes before any store, and a later
 * Init calls Destroy on what was stored. Tap tests go through the layout's rounding step and its
 * nearest-point fallback.
 */
#include "src/puzzle/board/hexa_point_arr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm {
namespace {

// Destroy frees nothing and only counts, so a cell may live on the stack and stay readable after
// the grid has destroyed it. Without a counter Destroy does nothing.
struct FakeCell : Destroyable {
  explicit FakeCell(int id, int* destroyed = nullptr) : id(id), destroyed(destroyed) {}
  void Destroy() override {
    if (destroyed) ++*destroyed;
  }
  int id;
  int* destroyed;
};

using Grid = HexaPointArr<FakeCell*>;
// A literal of its own: changing HexaGridLayout::HalfHeightPerRadius makes the expectations fail
// instead of moving both sides together.
constexpr double kSqrt3Half = 0.8660254037844386;

// Cells numbered 100 x column + row.
struct FilledGrid {
  // Init must come first, since a store into a grid without points throws. The ids stay unique as
  // long as a column has at most 100 rows.
  FilledGrid(const Rectangle& rect, int columns, int halfRows) {
    grid.Init(rect, columns, halfRows, 1, 1);
    for (int x = 0; x < columns; ++x) {
      for (int y = 0; y < grid.GetRowCount(x); ++y) {
        cells.push_back(std::make_unique<FakeCell>(100 * x + y));
        grid.SetObjByIdx(cells.back().get(), x, y);
      }
    }
  }
  // -1 stands for no cell, which no id can equal because columns and rows start at 0.
  int IdAt(GridIndex i) const {
    const FakeCell* cell = grid.GetObj(i.x, i.y);
    return cell ? cell->id : -1;
  }
  Grid grid;
  // Holds the ownership; the grid keeps only the raw pointers.
  std::vector<std::unique_ptr<FakeCell>> cells;
};

// The even columns round up and the odd ones down: 5 half rows give (5 + 1) / 2 = 3 and 5 / 2 = 2
// cells, and 1 half row leaves the odd column empty.
TEST(HexaPointArr, ColumnsHoldHalfTheHalfRowsTheOddOnesRaised) {
  const struct {
    int halfRows, even, odd;
  } table[] = {{1, 1, 0}, {2, 1, 1}, {4, 2, 2}, {5, 3, 2}, {12, 6, 6}};
  for (const auto& c : table) {
    Grid grid;
    grid.Init(Rectangle(0, 0, 10, 10), 3, c.halfRows, 1, 1);
    EXPECT_EQ(grid.GetRowCount(0), c.even) << c.halfRows;
    EXPECT_EQ(grid.GetRowCount(1), c.odd) << c.halfRows;
    EXPECT_EQ(grid.GetRowCount(2), c.even) << c.halfRows;
  }
  Grid grid;
  grid.Init(Rectangle(0, 0, 10, 100), 3, 4, 1, 1);
  // The width limits here: radius 2 * 10 / (3 * 3 + 1) = 2, so the raise of one half height is
  // about 1.732. The tolerance covers points stored as floats.
  EXPECT_NEAR(grid.GetPoint(1, 0)->WorldY() - grid.GetPoint(0, 0)->WorldY(), 2 * kSqrt3Half, 1e-5);
}

TEST(HexaPointArr, LayoutFillsTheLimitingSideAndCentresOnTheOther) {
  // Width-limited: 3 columns of radius 2 across 10 units, five half heights centred in 100.
  Grid tall;
  // The initial value before any Init; a refused Init leaves 0 instead.
  EXPECT_EQ(tall.CommonMult(), 2.0f);
  // Half height 1.732 is below the 100 / (4 + 1) = 20 the height would allow, so the width decides
  // the size.
  tall.Init(Rectangle(0, 0, 10, 100), 3, 4, 7, 9);
  const double h = 2 * kSqrt3Half;
  EXPECT_NEAR(tall.leftBorderX(), 0, 1e-5);
  EXPECT_NEAR(tall.rightBorderX(), 10, 1e-5);
  EXPECT_NEAR(tall.bottomBorderY(), 50 - 2.5 * h, 1e-5);
  EXPECT_NEAR(tall.topBorderY(), 50 + 2.5 * h, 1e-5);
  // The first centre lies one radius in from the border, the third two steps of 1.5 * 2 further: 2
  // + 6 = 8.
  EXPECT_FLOAT_EQ(tall.GetPoint(0, 0)->WorldX(), 2);
  EXPECT_FLOAT_EQ(tall.GetPoint(2, 1)->WorldX(), 8);
  EXPECT_NEAR(tall.Layout().worldStepWidth(), 3, 1e-5);
  // The cell width is 4 / 3 of the column step, 3 * 4 / 3 = 4, the full corner-to-corner width;
  // neighbouring columns overlap by half a radius.
  EXPECT_NEAR(tall.Layout().worldCellWidth(), 4, 1e-5);
  EXPECT_NEAR(tall.Layout().worldStepHeight(), 2 * h, 1e-5);
  EXPECT_NEAR(tall.Layout().worldCellHeight(), 2 * h, 1e-5);
  EXPECT_FLOAT_EQ(tall.CommonMult(), static_cast<float>(h + 2));  // the scales play no part

  // Height-limited: half height 2 from 10 / (4 + 1); the columns centred in 100.
  Grid wide;
  wide.Init(Rectangle(0, 0, 100, 10), 3, 4, 1, 1);
  const double r = 2 / kSqrt3Half;
  // Two column steps plus a radius at either end: 5 * 2.309, about 11.55 of the 100 units, with
  // the rest split evenly left and right.
  const double boardWidth = 2 * 1.5 * r + 2 * r;
  EXPECT_NEAR(wide.leftBorderX(), 50 - boardWidth / 2, 1e-5);
  EXPECT_NEAR(wide.rightBorderX(), 50 + boardWidth / 2, 1e-5);
  EXPECT_NEAR(wide.bottomBorderY(), 0, 1e-5);
  EXPECT_NEAR(wide.topBorderY(), 10, 1e-5);
  // Integer halves round down: column (3 - 1) / 2 = 1, and of its two rows (2 - 1) / 2 = 0.
  EXPECT_EQ(wide.getTruncatedCenterIdx(), (GridIndex{1, 0}));
}

// A raised column adds a half height on top only if it exists and has cells: 3 columns with 2 half
// rows span 3, while one column with 4 half rows is just two stacked cells and spans 4, not 5.
TEST(HexaPointArr, OneColumnAndOneRowGridsHaveFiniteSteps) {
  const struct {
    int columns, halfRows;
    double top;  // above the bottom border, in half heights
  } table[] = {{1, 4, 4}, {1, 1, 2}, {3, 1, 2}, {3, 2, 3}, {1, 2, 2}};
  for (const auto& c : table) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.halfRows));
    Grid grid;
    // The width limits every row of the table: the largest half height is about 2.6, for one
    // column of radius 3, while the height allows at least 40 / 5 = 8.
    grid.Init(Rectangle(0, 0, 6, 40), c.columns, c.halfRows, 1, 1);
    const HexaGridLayout& layout = grid.Layout();
    const double r = layout.Radius();
    EXPECT_NEAR(r, 12.0 / (3 * c.columns + 1), 1e-6);
    // A step of 0 / 0 would be NaN, which EXPECT_NEAR rejects.
    EXPECT_NEAR(layout.worldStepWidth(), 1.5 * r, 1e-5);
    EXPECT_NEAR(layout.worldCellWidth(), 2 * r, 1e-5);
    EXPECT_NEAR(layout.worldStepHeight(), 2 * r * kSqrt3Half, 1e-5);
    EXPECT_NEAR(grid.leftBorderX(), 0, 1e-5);
    EXPECT_NEAR(grid.rightBorderX(), 6, 1e-5);
    EXPECT_NEAR(grid.topBorderY() - grid.bottomBorderY(), c.top * r * kSqrt3Half, 1e-5);
  }
}

TEST(HexaPointArr, FewerThanOneColumnOrHalfRowIsRefused) {
  int destroyed = 0;
  FakeCell cell(1, &destroyed);
  Grid grid;
  grid.Init(std::nullopt, 2, 2, 1, 1);
  grid.SetObjByIdx(&cell, 0, 0);
  for (const auto& [columns, halfRows] : {std::pair{0, 4}, std::pair{3, 0}}) {
    try {
      grid.Init(std::nullopt, columns, halfRows, 1, 1);
      FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "colCount and rowCount must be >= 1");
    }
  }
  // Init destroys the objects and empties the storage before the layout throws, so the first
  // refused call already destroys the cell and the second finds nothing left to destroy.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(grid.GetColumnCount(), 0);
  EXPECT_EQ(grid.CommonMult(), 0.0f);
}

// From even column 2 the upper right neighbour keeps its row, (3, 2); from raised column 3 it is a
// row up, (4, 3). Up2 from (3, 2) would need row 4, which a four-cell column lacks, hence -1.
TEST(HexaPointArr, NeighbourObjectsFollowTheHexagonSteps) {
  FilledGrid g(Rectangle(0, 0, 20, 20), 6, 9);  // even columns 5 cells, odd ones 4
  Grid& grid = g.grid;
  auto id = [](FakeCell* cell) { return cell ? cell->id : -1; };
  const struct {
    const char* name;
    FakeCell* (Grid::*get)(int, int) const;
    int fromEven;  // from (2, 2)
    int fromOdd;   // from (3, 2)
  } table[] = {
      {"Up", &Grid::UpObj, 203, 303},           {"Down", &Grid::DownObj, 201, 301},
      {"UpRight", &Grid::UpRightObj, 302, 403}, {"UpLeft", &Grid::UpLeftObj, 102, 203},
      {"DownRight", &Grid::DownRightObj, 301, 402}, {"DownLeft", &Grid::DownLeftObj, 101, 202},
      {"Up2", &Grid::Up2Obj, 204, -1},          {"Down2", &Grid::Down2Obj, 200, 300},
      {"UpRight2", &Grid::UpRight2Obj, 403, 503}, {"UpLeft2", &Grid::UpLeft2Obj, 3, 103},
      {"DownRight2", &Grid::DownRight2Obj, 401, 501}, {"DownLeft2", &Grid::DownLeft2Obj, 1, 101},
      {"Left", &Grid::LeftObj, -1, -1},         {"Right", &Grid::RightObj, -1, -1},
      {"Left2", &Grid::Left2Obj, -1, -1},       {"Right2", &Grid::Right2Obj, -1, -1},
  };
  for (const auto& row : table) {
    EXPECT_EQ(id((grid.*row.get)(2, 2)), row.fromEven) << row.name;
    EXPECT_EQ(id((grid.*row.get)(3, 2)), row.fromOdd) << row.name;
  }
  // At the borders: nothing below row 0, left of column 0 or above an odd column's last cell.
  EXPECT_EQ(grid.DownLeftObj(0, 0), nullptr);
  EXPECT_EQ(grid.DownObj(1, 0), nullptr);
  EXPECT_EQ(grid.UpObj(1, 3), nullptr);
  // Column 4 is even, so its upper right neighbour keeps the row: row 4 is missing in column 5,
  // while row 3 is its last cell.
  EXPECT_EQ(grid.UpRightObj(4, 4), nullptr);
  EXPECT_EQ(id(grid.UpRightObj(4, 3)), 503);
  EXPECT_EQ(grid.UpRightObj(5, 3), nullptr);

  const auto [x, y, obj] = grid.UpRightIdxObj(3, 3);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(id(obj), 404);
  // The index comes back as computed, not clamped to the grid; only the object is null.
  const auto [ox, oy, outside] = grid.DownLeftIdxObj(0, 0);
  EXPECT_EQ(ox, -1);
  EXPECT_EQ(oy, -1);
  EXPECT_EQ(outside, nullptr);
  EXPECT_EQ(std::get<1>(grid.UpIdxObj(3, 3)), 4);
  EXPECT_EQ(std::get<2>(grid.UpIdxObj(3, 3)), nullptr);
  EXPECT_EQ(id(std::get<2>(grid.DownIdxObj(2, 2))), 201);
  EXPECT_EQ(id(std::get<2>(grid.UpLeftIdxObj(2, 2))), 102);
  EXPECT_EQ(id(std::get<2>(grid.DownRightIdxObj(2, 2))), 301);
}

// With 3 half rows column 1 has a single cell, so <1, 1> is missing although <0, 1> exists. Both
// setters write the same storage and differ only in the message.
TEST(HexaPointArr, StoringAtAMissingIndexIsRefused) {
  Grid grid;
  grid.Init(std::nullopt, 3, 3, 1, 1);
  FakeCell cell(7);
  grid.SetObj(&cell, 1, 0);
  EXPECT_EQ(grid.GetObj(1, 0), &cell);
  EXPECT_EQ(grid.GetObj(*grid.GetPoint(1, 0)), &cell);
  const struct {
    bool byPosition;
    int x, y;
    const char* message;
  } table[] = {
      {true, 1, 1, "Point by position indexes <1, 1> does not exist"},
      {false, 1, 1, "Point by array indexes <1, 1> does not exist"},
      {false, -1, 0, "Point by array indexes <-1, 0> does not exist"},
      {true, 3, 0, "Point by position indexes <3, 0> does not exist"},
  };
  for (const auto& c : table) {
    try {
      c.byPosition ? grid.SetObj(&cell, c.x, c.y) : grid.SetObjByIdx(&cell, c.x, c.y);
      FAIL() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Four half rows give each of the 3 columns 2 cells, so all 6 are filled and share one counter.
// The storage is emptied before it is resized, so no old pointer carries over.
TEST(HexaPointArr, InitDestroysTheStoredObjects) {
  int destroyed = 0;
  std::vector<std::unique_ptr<FakeCell>> cells;
  Grid grid;
  grid.Init(std::nullopt, 3, 4, 1, 1);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 2; ++y) {
      cells.push_back(std::make_unique<FakeCell>(x, &destroyed));
      grid.SetObjByIdx(cells.back().get(), x, y);
    }
  }
  grid.Init(Rectangle(0, 0, 4, 4), 2, 5, 1, 1);
  EXPECT_EQ(destroyed, 6);
  EXPECT_EQ(grid.GetObj(0, 0), nullptr);
  EXPECT_EQ(grid.data().size(), 2u);
  EXPECT_EQ(grid.data()[0].size(), 3u);
  EXPECT_EQ(grid.data()[1].size(), 2u);
}

// Inside a hexagon the tap picks it: the nearest centre is the hexagon's own, also near its left
// and right corners, where a tap left of column 0 first rounds to column -1.
TEST(HexaPointArr, HitTestPicksTheHexagonUnderTheTap) {
  const struct {
    int columns, halfRows;
  } boards[] = {{4, 9}, {1, 4}, {3, 1}, {3, 2}, {5, 6}, {1, 1}, {2, 3}};
  // A fixed seed keeps a failing position repeatable.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const auto& b : boards) {
    SCOPED_TRACE(std::to_string(b.columns) + "x" + std::to_string(b.halfRows));
    FilledGrid g(Rectangle(-3, 2, 9, 14), b.columns, b.halfRows);
    const double r = g.grid.Layout().Radius();
    const double h = g.grid.Layout().HalfHeight();
    for (int x = 0; x < b.columns; ++x) {
      for (int y = 0; y < g.grid.GetRowCount(x); ++y) {
        const HexaPoint& p = *g.grid.GetPoint(x, y);
        const int id = 100 * x + y;
        EXPECT_EQ(g.IdAt(g.grid.Layout().FindClickedIndex(p.WorldX(), p.WorldY())), id);
        // For a tap 0.95 r left of column 0, -0.95 / 1.5 rounds to column -1. The squared distance
        // to that raised candidate is 0.3025 + 0.75 = 1.0525 r², to the real centre 0.9025 r², so
        // the hit test steps back to column 0.
        for (const double dx : {-0.95 * r, 0.95 * r}) {
          EXPECT_EQ(g.grid.getObjByClick(p.WorldX() + dx, p.WorldY())->id, id) << "corner " << dx;
        }
        // At 0.98 h the cell above or below is still 1.02 h away, so the own centre stays nearest.
        for (const double dy : {-0.98 * h, 0.98 * h}) {
          EXPECT_EQ(g.grid.getObjByClick(p.WorldX(), p.WorldY() + dy)->id, id) << "edge " << dy;
        }
        for (int i = 0; i < 40; ++i) {
          // Within the inscribed circle.
          const double angle = 2 * M_PI * unit(random);
          // The square root spreads the taps evenly over the circle's area; without it they would
          // crowd around the centre. The factor 0.99 keeps them off the edge, where two centres
          // are equally near.
          const double distance = 0.99 * h * std::sqrt(unit(random));
          const GridHit<FakeCell*> hit =
              g.grid.getIdxAndObjByClick(p.WorldX() + distance * std::cos(angle), p.WorldY() + distance * std::sin(angle));
          // ASSERT leaves the test on a wrong index, so the object is read only for a cell known
          // to be filled.
          ASSERT_EQ(hit.x, x);
          ASSERT_EQ(hit.y, y);
          ASSERT_EQ(hit.obj->id, id);
        }
      }
    }
  }
}

TEST(HexaPointArr, TapsOutsideTheBoardGetTheNearestCell) {
  FilledGrid g(Rectangle(0, 0, 10, 100), 3, 4);  // radius 2; even columns 2 cells, odd ones 2
  const HexaPoint& topOdd = *g.grid.GetPoint(1, 1);
  const HexaPoint& firstCell = *g.grid.GetPoint(0, 0);
  // Taps reach the fallback in different ways: 20 below column 2 gives row -6, out of range at
  // once, while 3 left of the first cell gives column -1, which passes the range check but has no
  // point.
  const struct {
    double x, y;
    int id;
  } table[] = {
      {-1000, -1000, 0},                         // far below and left: the first cell
      {1000, 1000, 201},                         // far above and right
      {topOdd.WorldX(), topOdd.WorldY() + 50, 101},
      {firstCell.WorldX() - 3, firstCell.WorldY(), 0},
      {8, firstCell.WorldY() - 20, 200},
      // No number: no distance is smaller than another, so the first cell.
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
      {std::numeric_limits<double>::infinity(), firstCell.WorldY(), 0},
  };
  for (const auto& c : table) EXPECT_EQ(g.IdAt(g.grid.Layout().FindClickedIndex(c.x, c.y)), c.id) << c.x << "," << c.y;
  EXPECT_EQ(g.grid.getPointByClick(1000, 1000), g.grid.GetPoint(2, 1));

  // Never laid out, so the steps are still 0; the check for no points returns before anything is
  // divided by them.
  Grid empty;
  EXPECT_EQ(empty.Layout().FindClickedIndex(1, 1), (GridIndex{0, 0}));
}

}  // namespace
}  // namespace qm
