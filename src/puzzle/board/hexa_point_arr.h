#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "src/puzzle/board/cell_grid.h"
#include "src/puzzle/board/laid_out_cell_grid.h"
#include "src/puzzle/board/hexa_grid_layout.h"
#include "src/puzzle/board/hexa_util.h"

namespace qm {

// The hexagon cell grid: the second implementation of the cell grid contract, for flat-topped
// hexagons in columns (see HexaGridLayout). It owns its points and destroys its objects when it is
// laid out again; a column has no horizontal neighbours.
template <CellReference Ref>
class HexaPointArr final : public LaidOutCellGrid<Ref, HexaGridLayout> {
  using Base = LaidOutCellGrid<Ref, HexaGridLayout>;
  using Base::At;
  using Base::data_;
  using Base::layout_;

 public:
  using Base::GetRowCount;

  void SetObj(Ref obj, int idxX, int idxY) { this->Store(std::move(obj), idxX, idxY, "Point by position indexes <"); }

  // The scales are not used: a hexagon's size follows from the rectangle alone.
  void Init(const std::optional<Rectangle>& rect, int colCount, int totHalfRowCount, float /*xScale*/,
            float /*yScale*/) override {
    this->DestroyObjects();
    layout_.Layout(rect, colCount, totHalfRowCount);
    data_.resize(static_cast<size_t>(colCount));
    for (int x = 0; x < colCount; ++x) data_[static_cast<size_t>(x)].resize(static_cast<size_t>(GetRowCount(x)));
  }

  Ref UpObj(int x, int y) const override { return At(HexaUtil::UpIdx(x, y)); }
  Ref DownObj(int x, int y) const override { return At(HexaUtil::DownIdx(x, y)); }
  Ref UpRightObj(int x, int y) const override { return At(HexaUtil::UpRightIdx(x, y)); }
  Ref UpLeftObj(int x, int y) const override { return At(HexaUtil::UpLeftIdx(x, y)); }
  Ref DownRightObj(int x, int y) const override { return At(HexaUtil::DownRightIdx(x, y)); }
  Ref DownLeftObj(int x, int y) const override { return At(HexaUtil::DownLeftIdx(x, y)); }
  Ref LeftObj(int, int) const override { return Ref{}; }
  Ref RightObj(int, int) const override { return Ref{}; }
  Ref Up2Obj(int x, int y) const override { return At(HexaUtil::Up2Idx(x, y)); }
  Ref Down2Obj(int x, int y) const override { return At(HexaUtil::Down2Idx(x, y)); }
  Ref UpRight2Obj(int x, int y) const override { return At(HexaUtil::UpRight2Idx(x, y)); }
  Ref UpLeft2Obj(int x, int y) const override { return At(HexaUtil::UpLeft2Idx(x, y)); }
  Ref DownRight2Obj(int x, int y) const override { return At(HexaUtil::DownRight2Idx(x, y)); }
  Ref DownLeft2Obj(int x, int y) const override { return At(HexaUtil::DownLeft2Idx(x, y)); }
  Ref Left2Obj(int, int) const override { return Ref{}; }
  Ref Right2Obj(int, int) const override { return Ref{}; }

  // The neighbour's index with the object there (null when none is stored or the index is
  // outside the grid).
  using IndexedObj = std::tuple<int, int, Ref>;
  IndexedObj UpIdxObj(int x, int y) const { return WithIndex(HexaUtil::UpIdx(x, y)); }
  IndexedObj UpRightIdxObj(int x, int y) const { return WithIndex(HexaUtil::UpRightIdx(x, y)); }
  IndexedObj UpLeftIdxObj(int x, int y) const { return WithIndex(HexaUtil::UpLeftIdx(x, y)); }
  IndexedObj DownIdxObj(int x, int y) const { return WithIndex(HexaUtil::DownIdx(x, y)); }
  IndexedObj DownLeftIdxObj(int x, int y) const { return WithIndex(HexaUtil::DownLeftIdx(x, y)); }
  IndexedObj DownRightIdxObj(int x, int y) const { return WithIndex(HexaUtil::DownRightIdx(x, y)); }


 private:
  IndexedObj WithIndex(GridIndex i) const { return {i.x, i.y, At(i)}; }
};

}  // namespace qm
