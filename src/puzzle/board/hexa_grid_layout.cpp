#include "src/puzzle/board/hexa_grid_layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/rounding.h"

namespace qm {

void HexaGridLayout::Layout(const std::optional<Rectangle>& rect, int colCount, int totHalfRowCount) {
  Clear();
  if (colCount < 1 || totHalfRowCount < 1) throw std::invalid_argument("colCount and rowCount must be >= 1");

  const Rectangle r = rect.value_or(Rectangle());
  const double w = r.Width();
  const double h = r.Height();
  double radius = 2 * w / (3.0 * colCount + 1);
  double half = radius * HalfHeightPerRadius;
  const double halfFromHeight = h / (totHalfRowCount + 1);
  double spareX = 0;
  double spareY = 0;
  if (half <= halfFromHeight) {
    spareY = h - half * (totHalfRowCount + 1);
  } else {
    half = halfFromHeight;
    radius = half / HalfHeightPerRadius;
    spareX = w - ((colCount - 1) * 1.5 * radius + 2 * radius);
  }
  radius_ = radius;
  halfHeight_ = half;

  const int evenRows = (totHalfRowCount + 1) / 2;
  const int oddRows = totHalfRowCount / 2;
  auto columnX = [&](int i) { return r.LeftBottomX() + spareX / 2 + radius + 1.5 * radius * i; };
  auto rowY = [&](int i, int j) {
    return r.LeftBottomY() + spareY / 2 + half + (i % 2 != 0 ? half : 0) + 2 * half * j;
  };
  pos_.reserve(colCount);
  for (int i = 0; i < colCount; ++i) {
    std::vector<HexaPoint>& column = pos_.emplace_back();
    const int rows = i % 2 != 0 ? oddRows : evenRows;
    column.reserve(rows);
    for (int j = 0; j < rows; ++j) column.emplace_back(static_cast<float>(columnX(i)), static_cast<float>(rowY(i, j)), i, j);
  }

  // Read back as stored; where an odd column or its cells do not exist, as they would be placed.
  auto stored = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  const bool hasOddCells = colCount > 1 && oddRows > 0;
  firstColWorldX_ = pos_[0][0].WorldX();
  lastColWorldX_ = stored(columnX(colCount - 1));
  evenColFirstRowWorldY_ = pos_[0][0].WorldY();
  evenColLastRowWorldY_ = pos_[0].back().WorldY();
  oddColFirstRowWorldY_ = hasOddCells ? pos_[1][0].WorldY() : stored(rowY(1, 0));
  oddColLastRowWorldY_ = hasOddCells ? pos_[1].back().WorldY() : oddColFirstRowWorldY_;

  // With one column or one cell in column 0 the read-back difference is 0 / 0: the hexagons' own
  // pitch stands in.
  worldStepWidth_ = colCount < 2 ? 1.5 * radius : (lastColWorldX_ - firstColWorldX_) / (colCount - 1);
  worldCellWidth_ = worldStepWidth_ * 4 / 3;
  worldStepHeight_ = evenRows < 2 ? 2 * half : (evenColLastRowWorldY_ - evenColFirstRowWorldY_) / (evenRows - 1);
  worldCellHeight_ = worldStepHeight_;

  leftBorderX_ = firstColWorldX_ - radius;
  rightBorderX_ = lastColWorldX_ + radius;
  bottomBorderY_ = evenColFirstRowWorldY_ - half;
  topBorderY_ = std::max(evenColLastRowWorldY_, hasOddCells ? oddColLastRowWorldY_ : evenColLastRowWorldY_) + half;
  commonMult_ = static_cast<float>(half + radius);
}

GridIndex HexaGridLayout::FindClickedIndex(double worldX, double worldY) const {
  if (pos_.empty()) return {};
  // Compared as doubles first: a position far outside (or not a number) never reaches an int cast.
  const double columnIndex = eng::RoundHalfEven((worldX - firstColWorldX_) / worldStepWidth_);
  if (!(columnIndex >= -1 && columnIndex <= ColumnCount())) return NearestIndex(worldX, worldY);
  int ix = static_cast<int>(columnIndex);
  // The column's parity, also left of column 0: column -1 is an odd (raised) one.
  const int q = ((ix % 2) + 2) % 2;
  const double baseY = q != 0 ? oddColFirstRowWorldY_ : evenColFirstRowWorldY_;
  const double rowIndex = eng::RoundHalfEven((worldY - baseY) / worldStepHeight_);
  if (!(rowIndex >= -1 && rowIndex <= static_cast<double>(pos_[0].size()))) return NearestIndex(worldX, worldY);
  int iy = static_cast<int>(rowIndex);

  // The candidate in this column, and its neighbour in the next column on the tap's side.
  const double cx = firstColWorldX_ + worldStepWidth_ * ix;
  const double cy = baseY + worldStepHeight_ * iy;
  const int g = worldX >= cx ? 1 : -1;
  const bool below = worldY < cy;
  const double nx = cx + worldStepWidth_ * g;
  const double ny = cy + (below ? -worldStepHeight_ / 2 : worldStepHeight_ / 2);
  const double toC = (worldX - cx) * (worldX - cx) + (worldY - cy) * (worldY - cy);
  const double toN = (worldX - nx) * (worldX - nx) + (worldY - ny) * (worldY - ny);
  if (toC > toN) {
    ix += g;
    iy += q - (below ? 1 : 0);
  }
  if (IndexExists(ix, iy)) return {ix, iy};
  return NearestIndex(worldX, worldY);
}

}  // namespace qm
