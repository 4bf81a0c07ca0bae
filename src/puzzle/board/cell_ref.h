#pragma once

#include "src/puzzle/board/cell_grid.h"

namespace qm {

class HexaScript;

// How the board refers to its cell objects; the one place to change when cells are held by handle.
using CellRef = HexaScript*;
using CellGrid = ICellGrid<CellRef>;

}  // namespace qm
