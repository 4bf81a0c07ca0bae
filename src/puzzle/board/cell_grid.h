#pragma once

#include <concepts>
#include <optional>
#include <vector>

#include "src/puzzle/board/grid_geometry.h"
#include "src/puzzle/board/square_util.h"

namespace qm {

// What a grid stores per index: a nullable reference to a cell object (a pointer or a handle); a
// value-initialised Ref is "no object".
template <class Ref>
concept CellReference = std::default_initializable<Ref> && std::copyable<Ref> && requires(Ref ref) {
  static_cast<bool>(ref);
  ref->Destroy();
};

template <class Ref>
struct GridHit {
  int x = 0;
  int y = 0;
  Ref obj{};
};

// A grid of cells: columns x from the left, rows y from the bottom, one grid point and one object
// per index. Missing indices answer null, never an error.
template <class Ref>
class ICellGrid {
 public:
  using Columns = std::vector<std::vector<Ref>>;

  virtual ~ICellGrid() = default;

  virtual const Columns& data() const = 0;
  virtual float CommonMult() const = 0;
  virtual double leftBorderX() const = 0;
  virtual double rightBorderX() const = 0;
  virtual double bottomBorderY() const = 0;
  virtual double topBorderY() const = 0;

  virtual int GetColumnCount() const = 0;
  virtual int GetRowCount(int x) const = 0;
  virtual bool IndexExists(int x, int y) const = 0;
  virtual const HexaPoint* GetPoint(int x, int y) const = 0;
  virtual Ref GetObj(int x, int y) const = 0;
  virtual Ref GetObj(const HexaPoint& point) const = 0;
  virtual void SetObjByIdx(Ref obj, int x, int y) = 0;
  virtual GridIndex getTruncatedCenterIdx() const = 0;
  // Destroys the stored objects, then lays out colCount x rowCount empty slots inside rect (the
  // unit rectangle when none is given).
  virtual void Init(const std::optional<Rectangle>& rect, int colCount, int rowCount, float xScale,
                    float yScale) = 0;

  virtual Ref UpObj(int x, int y) const = 0;
  virtual Ref DownObj(int x, int y) const = 0;
  virtual Ref UpRightObj(int x, int y) const = 0;
  virtual Ref UpLeftObj(int x, int y) const = 0;
  virtual Ref DownRightObj(int x, int y) const = 0;
  virtual Ref DownLeftObj(int x, int y) const = 0;
  virtual Ref LeftObj(int x, int y) const = 0;
  virtual Ref RightObj(int x, int y) const = 0;
  virtual Ref Up2Obj(int x, int y) const = 0;
  virtual Ref Down2Obj(int x, int y) const = 0;
  virtual Ref UpRight2Obj(int x, int y) const = 0;
  virtual Ref UpLeft2Obj(int x, int y) const = 0;
  virtual Ref DownRight2Obj(int x, int y) const = 0;
  virtual Ref DownLeft2Obj(int x, int y) const = 0;
  virtual Ref Left2Obj(int x, int y) const = 0;
  virtual Ref Right2Obj(int x, int y) const = 0;

  // Hit tests by world position (z is not part of the grid): always the nearest cell, also for a
  // position outside the cell area.
  virtual const HexaPoint* getPointByClick(double worldX, double worldY) const = 0;
  virtual Ref getObjByClick(double worldX, double worldY) const = 0;
  virtual GridHit<Ref> getIdxAndObjByClick(double worldX, double worldY) const = 0;
};

}  // namespace qm
