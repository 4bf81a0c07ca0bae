/*
 * Joins the square layout to a table of object references of the same shape, both indexed by
 * column, then row. Init rebuilds the two together, and the neighbour methods turn a cell's index
 * into another index and look that up in the table. Objects are put in after Init, since it starts
 * with empty slots.
 */
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/puzzle/board/cell_grid.h"
#include "src/puzzle/board/laid_out_cell_grid.h"
#include "src/puzzle/board/square_grid_layout.h"

namespace qm {

// The square cell grid. It owns its points; the objects are created and stored by the field that
// owns the grid, and destroyed by the grid when it is laid out again.
template <CellReference Ref>
class SquarePointArr final : public LaidOutCellGrid<Ref, SquareGridLayout> {
  using Base = LaidOutCellGrid<Ref, SquareGridLayout>;
  using Base::At;
  using Base::data_;
  using Base::layout_;

 public:
  void Init(const std::optional<Rectangle>& rect, int colCount, int rowCount, float xScale,
            float yScale) override {
    // The old objects are reachable through the table, so they are destroyed before it is
    // replaced. If Layout then throws on bad counts, they are already destroyed and the assignment
    // below is not reached.
    this->DestroyObjects();
    layout_.Layout(rect, colCount, rowCount, xScale, yScale);
    // One vector per column, each with rowCount default references, so data_[x][y] belongs to the
    // point with index (x, y).
    data_.assign(colCount, std::vector<Ref>(rowCount));
  }

  // Up means a larger y: from (2, 2) this reads (2, 3). At also accepts indexes off the grid; for
  // pointer cells the result there is null.
  Ref UpObj(int x, int y) const override { return At(SquareUtil::UpIdx(x, y)); }
  Ref DownObj(int x, int y) const override { return At(SquareUtil::DownIdx(x, y)); }
  Ref UpRightObj(int x, int y) const override { return At(SquareUtil::UpRightIdx(x, y)); }
  Ref UpLeftObj(int x, int y) const override { return At(SquareUtil::UpLeftIdx(x, y)); }
  Ref DownRightObj(int x, int y) const override { return At(SquareUtil::DownRightIdx(x, y)); }
  Ref DownLeftObj(int x, int y) const override { return At(SquareUtil::DownLeftIdx(x, y)); }
  Ref LeftObj(int x, int y) const override { return At(SquareUtil::LeftIdx(x, y)); }
  Ref RightObj(int x, int y) const override { return At(SquareUtil::RightIdx(x, y)); }
  // The "2" forms go two cells in the same direction, diagonals two on both axes: from (2, 2),
  // Up2Obj reads (2, 4) and UpRight2Obj reads (4, 4).
  Ref Up2Obj(int x, int y) const override { return At(SquareUtil::Up2Idx(x, y)); }
  Ref Down2Obj(int x, int y) const override { return At(SquareUtil::Down2Idx(x, y)); }
  Ref UpRight2Obj(int x, int y) const override { return At(SquareUtil::UpRight2Idx(x, y)); }
  Ref UpLeft2Obj(int x, int y) const override { return At(SquareUtil::UpLeft2Idx(x, y)); }
  Ref DownRight2Obj(int x, int y) const override { return At(SquareUtil::DownRight2Idx(x, y)); }
  Ref DownLeft2Obj(int x, int y) const override { return At(SquareUtil::DownLeft2Idx(x, y)); }
  Ref Left2Obj(int x, int y) const override { return At(SquareUtil::Left2Idx(x, y)); }
  Ref Right2Obj(int x, int y) const override { return At(SquareUtil::Right2Idx(x, y)); }

  std::string ToString() const { return layout_.ToString(); }
};

}  // namespace qm
