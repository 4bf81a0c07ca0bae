#pragma once

#include <optional>

#include "src/puzzle/board/link_value_type.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {

enum class NumberSetCombineKind {
  Add = 0,
  RightSubtract = 1,
  LeftSubtract = 2,
  Multiply = 3,
  RightDivide = 4,
  LeftDivide = 5,
};

// The operation each link of a line of three stands for.
class NumberSetOps {
 public:
  // None without a spec or for an unknown kind.
  static std::optional<int> Combine(const NumberSetSpec* spec, int a, int b, NumberSetCombineKind kind);
  static bool IsDiagonalLink(LinkValueType link);
  // The link lies on a multiplicative line.
  static bool UsesProduct(LinkValueType link) { return IsDiagonalLink(link); }
  static NumberSetCombineKind KindFromLink(LinkValueType link);
  // Links whose two values are swapped so that the upper (or right) end comes first.
  static bool IsUp2Family(LinkValueType link);
};

}  // namespace qm
