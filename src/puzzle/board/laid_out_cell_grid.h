#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "src/puzzle/board/cell_grid.h"

namespace qm {

// What every cell grid shares once a layout places its points: the stored objects, the queries the
// layout answers, the click hit tests and the centre. The square and the hexagon grid add their
// neighbour steps and how a layout starts.
template <CellReference Ref, class GridLayout>
class LaidOutCellGrid : public ICellGrid<Ref> {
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

  GridIndex getTruncatedCenterIdx() const override {
    const int x = (GetColumnCount() - 1) / 2;
    return {x, (GetRowCount(x) - 1) / 2};
  }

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

  const GridLayout& Layout() const { return layout_; }

 protected:
  Ref At(GridIndex i) const { return GetObj(i.x, i.y); }

  void Store(Ref obj, int x, int y, const char* prefix) {
    if (!IndexExists(x, y)) {
      throw std::invalid_argument(prefix + std::to_string(x) + ", " + std::to_string(y) + "> does not exist");
    }
    data_[x][y] = std::move(obj);
  }

  // A new layout destroys the objects of the old one.
  void DestroyObjects() {
    for (auto& column : data_) {
      for (Ref& obj : column) {
        if (obj) obj->Destroy();
      }
    }
    data_.clear();
  }

  GridLayout layout_;
  Columns data_;
};

}  // namespace qm
