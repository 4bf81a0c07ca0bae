#pragma once

#include <cstddef>

namespace qm {

// The places of a columns x rows grid copied with `border` free places on every side, column by
// column as the cell grid stores them: reads up to `border` steps from any cell of the grid need
// no bounds checks. The rules engine's and the generator's whole-field passes copy what they read
// into such a grid once per pass.
struct PaddedGrid {
  PaddedGrid() = default;
  PaddedGrid(int columns, int rows, int border)
      : border(border),
        stride(rows + 2 * border),
        size(static_cast<std::size_t>(columns + 2 * border) * static_cast<std::size_t>(rows + 2 * border)) {}

  int Place(int x, int y) const { return (x + border) * stride + y + border; }
  // The distance in places of a step by (dx, dy).
  int Offset(int dx, int dy) const { return dx * stride + dy; }
  // Grid coordinates of a place, shifted by the border on both axes.
  int ShiftedX(int place) const { return place / stride; }
  int ShiftedY(int place) const { return place % stride; }

  int border = 0;
  int stride = 0;
  std::size_t size = 0;
};

}  // namespace qm
