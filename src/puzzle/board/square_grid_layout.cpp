/*
 * Turns a rectangle and a column and row count into the centre points of square cells, and turns
 * world positions back into indexes. Layout fills the points column by column and derives steps
 * and borders from them; FindClickedIndex then inverts that mapping with the stored first centres
 * and steps, so it depends on the latest successful layout.
 */
#include "src/puzzle/board/square_grid_layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/rounding.h"

namespace qm {

void SquareGridLayout::Layout(const std::optional<Rectangle>& rect, int colCount, int rowCount, float xScale,
                              float yScale) {
  // The points are appended below, so old ones must go first. Doing it ahead of the check also
  // means refused counts do not leave the former layout in place.
  Clear();
  if (colCount < 1 || rowCount < 1) throw std::invalid_argument("colCount and rowCount must be >= 1");

  const Rectangle r = rect.value_or(Rectangle());
  const double w = r.Width();
  const double h = r.Height();
  // The tighter direction sets the pitch and the spare room is split evenly. An 8 by 3 rectangle
  // at the origin with 4 columns and 3 rows gives min(2, 1) = 1, x0 = 2 + 0.5 = 2.5 and y0 = 0.5.
  const double s = std::min(w / colCount, h / rowCount);
  const double x0 = r.LeftBottomX() + (w - s * colCount) / 2 + s / 2;
  const double y0 = r.LeftBottomY() + (h - s * rowCount) / 2 + s / 2;

  pos_.reserve(colCount);
  for (int i = 0; i < colCount; ++i) {
    std::vector<HexaPoint>& column = pos_.emplace_back();
    column.reserve(rowCount);
    for (int j = 0; j < rowCount; ++j) {
      column.emplace_back(static_cast<float>(x0 + s * i), static_cast<float>(y0 + s * j), i, j);
    }
  }

  // Read back from the points rather than from x0 and y0, so steps and borders match the positions
  // after their rounding to float.
  firstColWorldX_ = pos_[0][0].WorldX();
  lastColWorldX_ = pos_[colCount - 1][0].WorldX();
  firstRowWorldY_ = pos_[0][0].WorldY();
  lastRowWorldY_ = pos_[0][rowCount - 1].WorldY();
  // A single column has no distance to measure and would give 0 / 0, so the pitch stands in as the
  // step that the hit test divides by.
  worldStepWidth_ = colCount < 2 ? s : (lastColWorldX_ - firstColWorldX_) / (colCount - 1);
  worldStepHeight_ = rowCount < 2 ? s : (lastRowWorldY_ - firstRowWorldY_) / (rowCount - 1);
  worldCellWidth_ = s;
  worldCellHeight_ = s;
  leftBorderX_ = firstColWorldX_ - s / 2;
  rightBorderX_ = lastColWorldX_ + s / 2;
  bottomBorderY_ = firstRowWorldY_ - s / 2;
  topBorderY_ = lastRowWorldY_ + s / 2;
  commonMult_ = static_cast<float>(s) * xScale * yScale;
}

GridIndex SquareGridLayout::FindClickedIndex(double worldX, double worldY) const {
  const double ix = eng::RoundHalfEven((worldX - firstColWorldX_) / worldStepWidth_);
  const double iy = eng::RoundHalfEven((worldY - firstRowWorldY_) / worldStepHeight_);
  // Compared as doubles first: a position far outside (or not a number) never reaches an int cast.
  if (ix >= 0 && ix < ColumnCount()) {
    const int x = static_cast<int>(ix);
    // The row test has to stay inside the column test, because pos_[x] is only valid for a column
    // in range. If either test fails, both indexes come from the nearest-point search.
    if (iy >= 0 && iy < static_cast<int>(pos_[x].size())) return {x, static_cast<int>(iy)};
  }
  return NearestIndex(worldX, worldY);
}

std::string SquareGridLayout::ToString() const {
  std::string text;
  for (size_t x = 0; x < pos_.size(); ++x) {
    text += "Column" + std::to_string(x) + ": ";
    for (const HexaPoint& p : pos_[x]) text += p.ToString() + " ";
    text += "\n";
  }
  return text;
}

}  // namespace qm
