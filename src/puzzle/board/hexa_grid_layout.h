#pragma once

#include <optional>

#include "src/puzzle/board/grid_point_columns.h"

namespace qm {

// The object-independent half of HexaPointArr: flat-topped hexagons in columns inside a
// rectangle. n half rows give the even columns (0, 2, ...) ceil(n / 2) cells and the odd ones
// floor(n / 2), raised by half a cell so that neighbouring columns interlock.
class HexaGridLayout : public GridPointColumns {
 public:
  // cos 30 degrees: half height over radius.
  static constexpr double HalfHeightPerRadius = 0.8660254037844386;

  // Throws std::invalid_argument for fewer than one column or half row (the layout is then
  // empty). One column or one cell in column 0 is laid out too: the steps are then the
  // hexagons' own pitch.
  void Layout(const std::optional<Rectangle>& rect, int colCount, int totHalfRowCount);

  // The index of the hexagon the world position falls in, else of the nearest point; (0, 0) with
  // no points.
  GridIndex FindClickedIndex(double worldX, double worldY) const;

  double evenColFirstRowWorldY() const { return evenColFirstRowWorldY_; }
  double evenColLastRowWorldY() const { return evenColLastRowWorldY_; }
  double oddColFirstRowWorldY() const { return oddColFirstRowWorldY_; }
  double oddColLastRowWorldY() const { return oddColLastRowWorldY_; }
  double Radius() const { return radius_; }
  double HalfHeight() const { return halfHeight_; }

 private:
  double evenColFirstRowWorldY_ = 0;
  double evenColLastRowWorldY_ = 0;
  double oddColFirstRowWorldY_ = 0;
  double oddColLastRowWorldY_ = 0;
  double radius_ = 0;
  double halfHeight_ = 0;
};

}  // namespace qm
