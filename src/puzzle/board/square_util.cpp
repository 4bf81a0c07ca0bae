#include "src/puzzle/board/square_util.h"

#include <cstdint>

namespace qm {

namespace {

using L = LinkValueType;

// kLinks[dx + 2][dy + 2]
constexpr L kLinks[5][5] = {
    {L::DownLeft2, L::None, L::Left2, L::None, L::UpLeft2},
    {L::None, L::DownLeft, L::Left, L::UpLeft, L::None},
    {L::Down2, L::Down, L::None, L::Up, L::Up2},
    {L::None, L::DownRight, L::Right, L::UpRight, L::None},
    {L::DownRight2, L::None, L::Right2, L::None, L::UpRight2},
};

}  // namespace

LinkValueType SquareUtil::GetLinkValueType(int x1, int y1, int x2, int y2) {
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  if (dx < -2 || dx > 2 || dy < -2 || dy > 2) return L::None;
  return kLinks[dx + 2][dy + 2];
}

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
  if (lv1 == L::None || lv2 == L::None) return true;
  return (IsVertical(lv1) && IsVertical(lv2)) || (IsHorizontal(lv1) && IsHorizontal(lv2)) ||
         (IsUpLeftAxis(lv1) && IsUpLeftAxis(lv2)) || (IsUpRightAxis(lv1) && IsUpRightAxis(lv2));
}

}  // namespace qm
