#pragma once

#include <optional>
#include <string>

#include "src/puzzle/board/grid_point_columns.h"

namespace qm {

// The object-independent half of SquarePointArr: square cells laid out inside a rectangle, the
// grid points, the borders and the hit test.
class SquareGridLayout : public GridPointColumns {
 public:
  // Throws std::invalid_argument for fewer than one column or row (the layout is then empty).
  void Layout(const std::optional<Rectangle>& rect, int colCount, int rowCount, float xScale, float yScale);

  // The index whose cell the world position falls in, else the nearest one; (0, 0) with no points.
  GridIndex FindClickedIndex(double worldX, double worldY) const;

  // For logs: one line per column with the text of each of its points.
  std::string ToString() const;

 private:
  double firstRowWorldY_ = 0;
  double lastRowWorldY_ = 0;
};

}  // namespace qm
