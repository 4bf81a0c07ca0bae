/*
 * Stores grid points column by column and answers lookups by index or by nearest world position.
 */
#include "src/puzzle/board/grid_point_columns.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace qm {

void GridPointColumns::Clear() {
  pos_.clear();
  commonMult_ = 0;
}

int GridPointColumns::RowCount(int x) const {
  // Throws for a missing column, whereas IndexExists and Point answer false and null.
  if (x < 0 || x >= ColumnCount()) throw std::out_of_range("column " + std::to_string(x) + " does not exist");
  return static_cast<int>(pos_[x].size());
}

bool GridPointColumns::IndexExists(int x, int y) const {
  return x >= 0 && x < ColumnCount() && y >= 0 && y < static_cast<int>(pos_[x].size());
}

const HexaPoint* GridPointColumns::Point(int x, int y) const { return IndexExists(x, y) ? &pos_[x][y] : nullptr; }

GridIndex GridPointColumns::NearestIndex(double worldX, double worldY) const {
  GridIndex best;
  std::optional<double> bestDistance;
  for (const auto& column : pos_) {
    for (const HexaPoint& p : column) {
      const double dx = p.WorldX() - worldX;
      const double dy = p.WorldY() - worldY;
      const double d = dx * dx + dy * dy;
      // Squared distances order the same as real ones, so no root is needed. The strict comparison
      // keeps the first of equally near points; with no points at all the default index is
      // returned.
      if (!bestDistance || d < *bestDistance) {
        bestDistance = d;
        best = {p.IdxX(), p.IdxY()};
      }
    }
  }
  return best;
}

}  // namespace qm
