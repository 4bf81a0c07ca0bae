/*
 * Names the direction from one hexagon cell to another and tells whether two directions share an
 * axis. A direction is found by taking the header's index steps from the first cell and comparing
 * each result with the second.
 */
#include "src/puzzle/board/hexa_util.h"

namespace qm {

namespace {

using L = LinkValueType;

bool IsVertical(L lv) { return lv == L::Up || lv == L::Down || lv == L::Up2 || lv == L::Down2; }
bool IsUpLeftAxis(L lv) { return lv == L::UpLeft || lv == L::DownRight || lv == L::UpLeft2 || lv == L::DownRight2; }
bool IsUpRightAxis(L lv) { return lv == L::UpRight || lv == L::DownLeft || lv == L::UpRight2 || lv == L::DownLeft2; }

}  // namespace

LinkValueType HexaUtil::GetLinkValueType(int x1, int y1, int x2, int y2) {
  const GridIndex to{x2, y2};
  // The same column is the square grid's vertical axis.
  if (x1 == x2) return SquareUtil::GetLinkValueType(x1, y1, x2, y2);
  // Rebuilt on each call because the steps depend on the parity of x1: UpRight from (2, 3) is (3,
  // 3), from (3, 3) it is (4, 4).
  const struct {
    GridIndex at;
    L lv;
  } candidates[] = {
      {UpRightIdx(x1, y1), L::UpRight},     {UpRight2Idx(x1, y1), L::UpRight2}, {DownRightIdx(x1, y1), L::DownRight},
      {DownRight2Idx(x1, y1), L::DownRight2}, {UpLeftIdx(x1, y1), L::UpLeft},     {UpLeft2Idx(x1, y1), L::UpLeft2},
      {DownLeftIdx(x1, y1), L::DownLeft},   {DownLeft2Idx(x1, y1), L::DownLeft2},
  };
  for (const auto& c : candidates) {
    if (c.at == to) return c.lv;
  }
  return L::None;
}

bool HexaUtil::LinkValuesAreParallel(LinkValueType lv1, LinkValueType lv2) {
  if (lv1 == L::None || lv2 == L::None) return true;
  return (IsVertical(lv1) && IsVertical(lv2)) || (IsUpLeftAxis(lv1) && IsUpLeftAxis(lv2)) ||
         (IsUpRightAxis(lv1) && IsUpRightAxis(lv2));
}

}  // namespace qm
