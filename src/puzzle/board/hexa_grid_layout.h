#pragma once

#include <optional>
#include <vector>

#include "src/puzzle/board/grid_geometry.h"
#include "src/puzzle/board/square_util.h"

namespace qm {

// The object-independent half of HexaPointArr: flat-topped hexagons in columns inside a
// rectangle. n half rows give the even columns (0, 2, ...) ceil(n / 2) cells and the odd ones
// floor(n / 2), raised by half a cell so that neighbouring columns interlock.
class HexaGridLayout {
 public:
  // cos 30 degrees: half height over radius.
  static constexpr double HalfHeightPerRadius = 0.8660254037844386;

  // Drops every point; CommonMult becomes 0.
  void Clear();
  // Throws std::invalid_argument for fewer than one column or half row (the layout is then
  // empty). One column or one cell in column 0 is laid out too: the steps are then the
  // hexagons' own pitch.
  void Layout(const std::optional<Rectangle>& rect, int colCount, int totHalfRowCount);

  int ColumnCount() const { return static_cast<int>(pos_.size()); }
  // Throws std::out_of_range for a missing column.
  int RowCount(int x) const;
  bool IndexExists(int x, int y) const;
  const HexaPoint* Point(int x, int y) const;
  // The index of the hexagon the world position falls in, else of the nearest point; (0, 0) with
  // no points.
  GridIndex FindClickedIndex(double worldX, double worldY) const;

  float CommonMult() const { return commonMult_; }
  double leftBorderX() const { return leftBorderX_; }
  double rightBorderX() const { return rightBorderX_; }
  double bottomBorderY() const { return bottomBorderY_; }
  double topBorderY() const { return topBorderY_; }
  double firstColWorldX() const { return firstColWorldX_; }
  double lastColWorldX() const { return lastColWorldX_; }
  double evenColFirstRowWorldY() const { return evenColFirstRowWorldY_; }
  double evenColLastRowWorldY() const { return evenColLastRowWorldY_; }
  double oddColFirstRowWorldY() const { return oddColFirstRowWorldY_; }
  double oddColLastRowWorldY() const { return oddColLastRowWorldY_; }
  double worldStepWidth() const { return worldStepWidth_; }
  double worldStepHeight() const { return worldStepHeight_; }
  double worldCellWidth() const { return worldCellWidth_; }
  double worldCellHeight() const { return worldCellHeight_; }
  double Radius() const { return radius_; }
  double HalfHeight() const { return halfHeight_; }

 private:
  GridIndex NearestIndex(double worldX, double worldY) const;

  std::vector<std::vector<HexaPoint>> pos_;
  double firstColWorldX_ = 0;
  double lastColWorldX_ = 0;
  double evenColFirstRowWorldY_ = 0;
  double evenColLastRowWorldY_ = 0;
  double oddColFirstRowWorldY_ = 0;
  double oddColLastRowWorldY_ = 0;
  double worldStepWidth_ = 0;
  double worldStepHeight_ = 0;
  double worldCellWidth_ = 0;
  double worldCellHeight_ = 0;
  float commonMult_ = 2;
  double leftBorderX_ = 0;
  double rightBorderX_ = 0;
  double bottomBorderY_ = 0;
  double topBorderY_ = 0;
  double radius_ = 0;
  double halfHeight_ = 0;
};

}  // namespace qm
