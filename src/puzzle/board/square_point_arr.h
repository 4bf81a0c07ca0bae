#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/puzzle/board/cell_grid.h"
#include "src/puzzle/board/square_grid_layout.h"

namespace qm {

// The square cell grid. It owns its points; the objects are created and stored by the field that
// owns the grid, and destroyed by the grid when it is laid out again.
template <CellReference Ref>
class SquarePointArr final : public ICellGrid<Ref> {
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

  void SetObjByIdx(Ref obj, int x, int y) override {
    if (!IndexExists(x, y)) {
      throw std::invalid_argument("Point by array indexes <" + std::to_string(x) + ", " + std::to_string(y) +
                                  "> does not exist");
    }
    data_[x][y] = std::move(obj);
  }

  GridIndex getTruncatedCenterIdx() const override {
    const int x = (GetColumnCount() - 1) / 2;
    return {x, (GetRowCount(x) - 1) / 2};
  }

  void Init(const std::optional<Rectangle>& rect, int colCount, int rowCount, float xScale,
            float yScale) override {
    for (auto& column : data_) {
      for (Ref& obj : column) {
        if (obj) obj->Destroy();
      }
    }
    data_.clear();
    layout_.Layout(rect, colCount, rowCount, xScale, yScale);
    data_.assign(colCount, std::vector<Ref>(rowCount));
  }

  Ref UpObj(int x, int y) const override { return At(SquareUtil::UpIdx(x, y)); }
  Ref DownObj(int x, int y) const override { return At(SquareUtil::DownIdx(x, y)); }
  Ref UpRightObj(int x, int y) const override { return At(SquareUtil::UpRightIdx(x, y)); }
  Ref UpLeftObj(int x, int y) const override { return At(SquareUtil::UpLeftIdx(x, y)); }
  Ref DownRightObj(int x, int y) const override { return At(SquareUtil::DownRightIdx(x, y)); }
  Ref DownLeftObj(int x, int y) const override { return At(SquareUtil::DownLeftIdx(x, y)); }
  Ref LeftObj(int x, int y) const override { return At(SquareUtil::LeftIdx(x, y)); }
  Ref RightObj(int x, int y) const override { return At(SquareUtil::RightIdx(x, y)); }
  Ref Up2Obj(int x, int y) const override { return At(SquareUtil::Up2Idx(x, y)); }
  Ref Down2Obj(int x, int y) const override { return At(SquareUtil::Down2Idx(x, y)); }
  Ref UpRight2Obj(int x, int y) const override { return At(SquareUtil::UpRight2Idx(x, y)); }
  Ref UpLeft2Obj(int x, int y) const override { return At(SquareUtil::UpLeft2Idx(x, y)); }
  Ref DownRight2Obj(int x, int y) const override { return At(SquareUtil::DownRight2Idx(x, y)); }
  Ref DownLeft2Obj(int x, int y) const override { return At(SquareUtil::DownLeft2Idx(x, y)); }
  Ref Left2Obj(int x, int y) const override { return At(SquareUtil::Left2Idx(x, y)); }
  Ref Right2Obj(int x, int y) const override { return At(SquareUtil::Right2Idx(x, y)); }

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

  const SquareGridLayout& Layout() const { return layout_; }
  std::string ToString() const { return layout_.ToString(); }

 private:
  Ref At(GridIndex i) const { return GetObj(i.x, i.y); }

  SquareGridLayout layout_;
  Columns data_;
};

}  // namespace qm
