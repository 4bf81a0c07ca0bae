/*
 * Sorts direction codes into four axes, ignoring sense and distance, so that two links count as
 * parallel when one axis test accepts both.
 */
#include "src/puzzle/board/square_util.h"

#include <cstdint>

namespace qm {

bool SquareUtil::IsVertical(LinkValueType lv) {
  return lv == L::Up || lv == L::Down || lv == L::Up2 || lv == L::Down2;
}

bool SquareUtil::IsHorizontal(LinkValueType lv) {
  return lv == L::Left || lv == L::Right || lv == L::Left2 || lv == L::Right2;
}

bool SquareUtil::IsUpLeftAxis(LinkValueType lv) {
  return lv == L::UpLeft || lv == L::DownRight || lv == L::UpLeft2 || lv == L::DownRight2;
}

bool SquareUtil::IsUpRightAxis(LinkValueType lv) {
  return lv == L::UpRight || lv == L::DownLeft || lv == L::UpRight2 || lv == L::DownLeft2;
}

bool SquareUtil::LinkValuesAreParallel(LinkValueType lv1, LinkValueType lv2) {
  // None has to be answered first: no axis test accepts it, so the comparison below would give
  // false. A code on no axis ends up there and is not parallel even to itself.
  if (lv1 == L::None || lv2 == L::None) return true;
  return (IsVertical(lv1) && IsVertical(lv2)) || (IsHorizontal(lv1) && IsHorizontal(lv2)) ||
         (IsUpLeftAxis(lv1) && IsUpLeftAxis(lv2)) || (IsUpRightAxis(lv1) && IsUpRightAxis(lv2));
}

}  // namespace qm
