#pragma once

#include <string_view>

namespace qm {

class NumberSetSpec;

// Typing into a finite number set, whose elements have a fixed number of characters: a complete
// element commits at once, an incomplete one is never committed. Each answer is false without a set.
class FiniteCellInputPolicy {
 public:
  static bool SkipIdleAutoConfirm(const NumberSetSpec* set);
  static bool ShouldAutoConfirmAfterTyping(const NumberSetSpec* set, std::string_view text);
  static bool ShouldCancelIncompleteLeave(const NumberSetSpec* set, std::string_view text);
  static bool ShouldMarkErrorOnCommit(const NumberSetSpec* set, std::string_view text);
};

}  // namespace qm
