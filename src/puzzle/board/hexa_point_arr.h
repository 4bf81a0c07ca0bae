#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "src/puzzle/board/cell_grid.h"
#include "src/puzzle/board/hexa_grid_layout.h"
#include "src/puzzle/board/hexa_util.h"

namespace qm {

// The hexagon cell grid: the second implementation of the cell grid contract, for flat-topped
// hexagons in columns (see HexaGridLayout). It owns its points and destroys its objects when it is
// laid out again; a column has no horizontal neighbours.
template <CellReference Ref>
class HexaPointArr final : public ICellGrid<Ref> {
 public:
  using typename ICellGrid<Ref>::Columns;

  const Columns& data() const override { return data_; }
  float CommonMult() const override { return layout_.CommonMult(); }
  double leftBorderX() const override { return layout_.leftBorderX(); }
  double rightBorderX() const override { return layout_.rightBorderX(); }
  double bottomBorderY() const override { return layout_.bottomBorderY(); }
  double topBorderY() const override { return layout_.topBorderY(); }

  int GetColumnCount() const override { return layout_.ColumnCount(); }
  int GetRowCount(int x) const override { return layout_.RowCount(x); }
  bool IndexExists(int x, int y) const override { return layout_.IndexExists(x, y); }
  const HexaPoint* GetPoint(int x, int y) const override { return layout_.Point(x, y); }
  Ref GetObj(int x, int y) const override { return IndexExists(x, y) ? data_[x][y] : Ref{}; }
  Ref GetObj(const HexaPoint& point) const override { return GetObj(point.IdxX(), point.IdxY()); }

  void SetObjByIdx(Ref obj, int x, int y) override { Store(std::move(obj), x, y, "Point by array indexes <"); }
  void SetObj(Ref obj, int idxX, int idxY) { Store(std::move(obj), idxX, idxY, "Point by position indexes <"); }

  GridIndex getTruncatedCenterIdx() const override {
    const int x = (GetColumnCount() - 1) / 2;
    return {x, (GetRowCount(x) - 1) / 2};
  }

  // The scales are not used: a hexagon's size follows from the rectangle alone.
  void Init(const std::optional<Rectangle>& rect, int colCount, int totHalfRowCount, float /*xScale*/,
            float /*yScale*/) override {
    for (auto& column : data_) {
      for (Ref& obj : column) {
        if (obj) obj->Destroy();
      }
    }
    data_.clear();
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

  const HexaPoint* getPointByClick(double worldX, double worldY) const override {
    const GridIndex i = layout_.FindClickedIndex(worldX, worldY);
    return GetPoint(i.x, i.y);
  }
  Ref getObjByClick(double worldX, double worldY) const override {
    return At(layout_.FindClickedIndex(worldX, worldY));
  }
  GridHit<Ref> getIdxAndObjByClick(double worldX, double worldY) const override {
    const GridIndex i = layout_.FindClickedIndex(worldX, worldY);
    return {i.x, i.y, At(i)};
  }

  const HexaGridLayout& Layout() const { return layout_; }

 private:
  Ref At(GridIndex i) const { return GetObj(i.x, i.y); }
  IndexedObj WithIndex(GridIndex i) const { return {i.x, i.y, At(i)}; }

  void Store(Ref obj, int x, int y, const char* prefix) {
    if (!IndexExists(x, y)) {
      throw std::invalid_argument(prefix + std::to_string(x) + ", " + std::to_string(y) + "> does not exist");
    }
    data_[x][y] = std::move(obj);
  }

  HexaGridLayout layout_;
  Columns data_;
};

}  // namespace qm
