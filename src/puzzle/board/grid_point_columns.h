#pragma once

#include <vector>

#include "src/puzzle/board/grid_geometry.h"
#include "src/puzzle/board/square_util.h"

namespace qm {

// What every grid layout keeps once laid out: the points column by column, the outer borders, the
// steps between neighbouring points and the cell size, with the lookups over the points. The
// layouts differ only in how they place the points.
class GridPointColumns {
 public:
  // Drops every point; CommonMult becomes 0.
  void Clear();

  int ColumnCount() const { return static_cast<int>(pos_.size()); }
  // Throws std::out_of_range for a missing column.
  int RowCount(int x) const;
  bool IndexExists(int x, int y) const;
  const HexaPoint* Point(int x, int y) const;

  float CommonMult() const { return commonMult_; }
  double leftBorderX() const { return leftBorderX_; }
  double rightBorderX() const { return rightBorderX_; }
  double bottomBorderY() const { return bottomBorderY_; }
  double topBorderY() const { return topBorderY_; }
  double firstColWorldX() const { return firstColWorldX_; }
  double lastColWorldX() const { return lastColWorldX_; }
  double worldStepWidth() const { return worldStepWidth_; }
  double worldStepHeight() const { return worldStepHeight_; }
  double worldCellWidth() const { return worldCellWidth_; }
  double worldCellHeight() const { return worldCellHeight_; }

 protected:
  // The index of the point nearest to the world position, the first of equals in scan order;
  // (0, 0) with no points.
  GridIndex NearestIndex(double worldX, double worldY) const;

  std::vector<std::vector<HexaPoint>> pos_;
  double firstColWorldX_ = 0;
  double lastColWorldX_ = 0;
  double worldStepWidth_ = 0;
  double worldStepHeight_ = 0;
  double worldCellWidth_ = 0;
  double worldCellHeight_ = 0;
  float commonMult_ = 2;
  double leftBorderX_ = 0;
  double rightBorderX_ = 0;
  double bottomBorderY_ = 0;
  double topBorderY_ = 0;
};

}  // namespace qm
