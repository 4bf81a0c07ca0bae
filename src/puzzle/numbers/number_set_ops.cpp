/*
 * Chooses the arithmetic that belongs to a link type and runs it on a number set. KindFromLink
 * turns the link into an operation, and Combine hands that operation with its two operands to the
 * NumberSetSpec.
 */
#include "src/puzzle/numbers/number_set_ops.h"

namespace qm {

using L = LinkValueType;
using K = NumberSetCombineKind;

// For subtraction and division, a is the known sum or product and b the known operand:
// RightSubtract with 5 and 3 in Z gives 2. A null spec gives no result.
std::optional<int> NumberSetOps::Combine(const NumberSetSpec* spec, int a, int b, NumberSetCombineKind kind) {
  if (!spec) return std::nullopt;
  switch (kind) {
    case K::Add:
      return spec->Add(a, b);
    case K::RightSubtract:
      return spec->RightSubtract(a, b);
    case K::LeftSubtract:
      return spec->LeftSubtract(a, b);
    case K::Multiply:
      return spec->Multiply(a, b);
    case K::RightDivide:
    // Both divisions share one call because multiplication commutes in the sets that have it; the
    // two subtractions stay apart because composing permutations does not.
    case K::LeftDivide:
      return spec->UniqueQuotient(a, b);
  }
  return std::nullopt;
}

bool NumberSetOps::IsDiagonalLink(LinkValueType link) {
  switch (link) {
    case L::UpLeft:
    case L::DownLeft:
    case L::DownRight:
    case L::UpRight:
    case L::UpLeft2:
    case L::DownLeft2:
    case L::DownRight2:
    case L::UpRight2:
      return true;
    default:
      return false;
  }
}

NumberSetCombineKind NumberSetOps::KindFromLink(LinkValueType link) {
  switch (link) {
    case L::UpLeft:
    case L::UpRight:
      return K::Multiply;
    case L::Down:
    case L::Left:
      return K::RightSubtract;
    case L::DownLeft:
    case L::DownRight:
      return K::RightDivide;
    case L::Up2:
    case L::Right2:
    case L::Down2:
    case L::Left2:
      return K::LeftSubtract;
    case L::UpLeft2:
    case L::UpRight2:
    case L::DownLeft2:
    case L::DownRight2:
      return K::LeftDivide;
    default:  // Up, Right, None and unknown values
      return K::Add;
  }
}

bool NumberSetOps::IsUp2Family(LinkValueType link) {
  return link == L::Up2 || link == L::UpLeft2 || link == L::UpRight2 || link == L::Right2;
}

}  // namespace qm
