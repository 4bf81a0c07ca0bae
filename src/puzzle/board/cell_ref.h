#pragma once

#include "engine/core/handle.h"
#include "src/puzzle/board/cell_grid.h"

namespace qm {

class HexaScript;

// How the board refers to its cell objects: a weak handle, so a reference to a destroyed cell reads
// as null instead of dangling.
using CellRef = eng::Handle<HexaScript>;
using CellGrid = ICellGrid<CellRef>;

}  // namespace qm
