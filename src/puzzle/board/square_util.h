#pragma once

#include "src/puzzle/board/link_value_type.h"

namespace qm {

// Column x from the left, row y from the bottom.
struct GridIndex {
  int x = 0;
  int y = 0;
  friend bool operator==(const GridIndex&, const GridIndex&) = default;
};

// Neighbour indices and direction codes of the square grid. The index functions do no bounds
// check; a step past the int range wraps (and so lands on no index) instead of overflowing.
class SquareUtil {
 public:
  static constexpr GridIndex UpIdx(int x, int y) { return At(x, 0, y, 1); }
  static constexpr GridIndex DownIdx(int x, int y) { return At(x, 0, y, -1); }
  static constexpr GridIndex RightIdx(int x, int y) { return At(x, 1, y, 0); }
  static constexpr GridIndex LeftIdx(int x, int y) { return At(x, -1, y, 0); }
  static constexpr GridIndex UpRightIdx(int x, int y) { return At(x, 1, y, 1); }
  static constexpr GridIndex UpLeftIdx(int x, int y) { return At(x, -1, y, 1); }
  static constexpr GridIndex DownRightIdx(int x, int y) { return At(x, 1, y, -1); }
  static constexpr GridIndex DownLeftIdx(int x, int y) { return At(x, -1, y, -1); }
  static constexpr GridIndex Up2Idx(int x, int y) { return At(x, 0, y, 2); }
  static constexpr GridIndex Down2Idx(int x, int y) { return At(x, 0, y, -2); }
  static constexpr GridIndex Right2Idx(int x, int y) { return At(x, 2, y, 0); }
  static constexpr GridIndex Left2Idx(int x, int y) { return At(x, -2, y, 0); }
  static constexpr GridIndex UpRight2Idx(int x, int y) { return At(x, 2, y, 2); }
  static constexpr GridIndex UpLeft2Idx(int x, int y) { return At(x, -2, y, 2); }
  static constexpr GridIndex DownRight2Idx(int x, int y) { return At(x, 2, y, -2); }
  static constexpr GridIndex DownLeft2Idx(int x, int y) { return At(x, -2, y, -2); }

  // Direction from (x1, y1) to (x2, y2); None unless both lie on one line within distance 2.
  static constexpr LinkValueType GetLinkValueType(int x1, int y1, int x2, int y2) {
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    if (dx < -2 || dx > 2 || dy < -2 || dy > 2) return LinkValueType::None;
    return kLinks[dx + 2][dy + 2];
  }
  // True when either value is None or both lie on the same axis.
  static bool LinkValuesAreParallel(LinkValueType lv1, LinkValueType lv2);

 private:
  using L = LinkValueType;
  // kLinks[dx + 2][dy + 2]
  static constexpr L kLinks[5][5] = {
      {L::DownLeft2, L::None, L::Left2, L::None, L::UpLeft2},
      {L::None, L::DownLeft, L::Left, L::UpLeft, L::None},
      {L::Down2, L::Down, L::None, L::Up, L::Up2},
      {L::None, L::DownRight, L::Right, L::UpRight, L::None},
      {L::DownRight2, L::None, L::Right2, L::None, L::UpRight2},
  };

  static constexpr int Step(int v, int d) {
    return static_cast<int>(static_cast<unsigned>(v) + static_cast<unsigned>(d));
  }
  static constexpr GridIndex At(int x, int dx, int y, int dy) { return {Step(x, dx), Step(y, dy)}; }

  static bool IsVertical(LinkValueType lv);
  static bool IsHorizontal(LinkValueType lv);
  static bool IsUpLeftAxis(LinkValueType lv);
  static bool IsUpRightAxis(LinkValueType lv);
};

// The geometry the rules and the generator use; the board in use is square.
class GridLinks {
 public:
  static constexpr LinkValueType GetLinkValueType(int x1, int y1, int x2, int y2) {
    return SquareUtil::GetLinkValueType(x1, y1, x2, y2);
  }
  static bool LinkValuesAreParallel(LinkValueType lv1, LinkValueType lv2) {
    return SquareUtil::LinkValuesAreParallel(lv1, lv2);
  }
};

}  // namespace qm
