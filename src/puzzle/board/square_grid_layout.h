#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/puzzle/board/grid_geometry.h"
#include "src/puzzle/board/square_util.h"

namespace qm {

// The object-independent half of SquarePointArr: square cells laid out inside a rectangle, the
// grid points, the borders and the hit test.
class SquareGridLayout {
 public:
  // Drops every point; CommonMult becomes 0.
  void Clear();
  // Throws std::invalid_argument for fewer than one column or row (the layout is then empty).
  void Layout(const std::optional<Rectangle>& rect, int colCount, int rowCount, float xScale, float yScale);

  int ColumnCount() const { return static_cast<int>(pos_.size()); }
  // Throws std::out_of_range for a missing column.
  int RowCount(int x) const;
  bool IndexExists(int x, int y) const;
  const HexaPoint* Point(int x, int y) const;
  // The index whose cell the world position falls in, else the nearest one; (0, 0) with no points.
  GridIndex FindClickedIndex(double worldX, double worldY) const;

  float CommonMult() const { return commonMult_; }
  double leftBorderX() const { return leftBorderX_; }
  double rightBorderX() const { return rightBorderX_; }
  double bottomBorderY() const { return bottomBorderY_; }
  double topBorderY() const { return topBorderY_; }
  double worldStepWidth() const { return worldStepWidth_; }
  double worldStepHeight() const { return worldStepHeight_; }
  double worldCellWidth() const { return worldCellWidth_; }
  double worldCellHeight() const { return worldCellHeight_; }

  // For logs: one line per column with the text of each of its points.
  std::string ToString() const;

 private:
  GridIndex NearestIndex(double worldX, double worldY) const;

  std::vector<std::vector<HexaPoint>> pos_;
  double firstColWorldX_ = 0;
  double lastColWorldX_ = 0;
  double firstRowWorldY_ = 0;
  double lastRowWorldY_ = 0;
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
