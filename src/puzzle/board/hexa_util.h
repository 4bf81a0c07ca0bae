#pragma once

#include "src/puzzle/board/link_value_type.h"
#include "src/puzzle/board/square_util.h"

namespace qm {

// Neighbour indices and direction codes of the hexagon grid: flat-topped hexagons in columns, the
// odd columns raised by half a cell. A column has no horizontal neighbours, so Left, Right, Left2
// and Right2 never occur. The index functions do no bounds check.
class HexaUtil {
 public:
  static constexpr GridIndex UpIdx(int x, int y) { return SquareUtil::UpIdx(x, y); }
  static constexpr GridIndex DownIdx(int x, int y) { return SquareUtil::DownIdx(x, y); }
  static constexpr GridIndex Up2Idx(int x, int y) { return SquareUtil::Up2Idx(x, y); }
  static constexpr GridIndex Down2Idx(int x, int y) { return SquareUtil::Down2Idx(x, y); }
  // Stepping into the next column: from an odd (raised) column the upper neighbour is a row up.
  static constexpr GridIndex UpRightIdx(int x, int y) {
    return IsOdd(x) ? SquareUtil::UpRightIdx(x, y) : SquareUtil::RightIdx(x, y);
  }
  static constexpr GridIndex UpLeftIdx(int x, int y) {
    return IsOdd(x) ? SquareUtil::UpLeftIdx(x, y) : SquareUtil::LeftIdx(x, y);
  }
  static constexpr GridIndex DownRightIdx(int x, int y) {
    return IsOdd(x) ? SquareUtil::RightIdx(x, y) : SquareUtil::DownRightIdx(x, y);
  }
  static constexpr GridIndex DownLeftIdx(int x, int y) {
    return IsOdd(x) ? SquareUtil::LeftIdx(x, y) : SquareUtil::DownLeftIdx(x, y);
  }
  // Two columns over and half a column's step up or down: one row either way.
  static constexpr GridIndex UpRight2Idx(int x, int y) { return Up(SquareUtil::Right2Idx(x, y)); }
  static constexpr GridIndex UpLeft2Idx(int x, int y) { return Up(SquareUtil::Left2Idx(x, y)); }
  static constexpr GridIndex DownRight2Idx(int x, int y) { return Down(SquareUtil::Right2Idx(x, y)); }
  static constexpr GridIndex DownLeft2Idx(int x, int y) { return Down(SquareUtil::Left2Idx(x, y)); }

  // Direction from (x1, y1) to (x2, y2); None unless the second cell is one of the twelve the
  // index functions reach.
  static LinkValueType GetLinkValueType(int x1, int y1, int x2, int y2);
  // True when either value is None or both lie on the vertical, the up-left or the up-right axis;
  // a horizontal value is parallel to nothing but None.
  static bool LinkValuesAreParallel(LinkValueType lv1, LinkValueType lv2);

 private:
  static constexpr bool IsOdd(int x) { return (x & 1) != 0; }
  static constexpr GridIndex Up(GridIndex i) { return SquareUtil::UpIdx(i.x, i.y); }
  static constexpr GridIndex Down(GridIndex i) { return SquareUtil::DownIdx(i.x, i.y); }
};

}  // namespace qm
