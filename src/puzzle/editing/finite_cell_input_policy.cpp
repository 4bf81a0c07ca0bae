/*
 * Stateless rules that weigh whether a number set is finite against how the set itself judges the
 * typed text.
 */
#include "src/puzzle/editing/finite_cell_input_policy.h"

#include "src/puzzle/numbers/number_set.h"

namespace qm {

bool FiniteCellInputPolicy::SkipIdleAutoConfirm(const NumberSetSpec* set) { return set && set->IsFinite(); }

bool FiniteCellInputPolicy::ShouldAutoConfirmAfterTyping(const NumberSetSpec* set, std::string_view text) {
  return set && set->IsTypingComplete(text);
}

bool FiniteCellInputPolicy::ShouldCancelIncompleteLeave(const NumberSetSpec* set, std::string_view text) {
  // Text that sanitizes to nothing is not incomplete, so it gives false.
  return set && set->IsFinite() && !set->SanitizeTyping(text).empty() && !set->IsTypingComplete(text);
}

bool FiniteCellInputPolicy::ShouldMarkErrorOnCommit(const NumberSetSpec* set, std::string_view text) {
  // TryParse needs a destination; only its success matters here.
  int value = 0;
  return set && set->IsFinite() && !text.empty() && !set->TryParse(text, value);
}

}  // namespace qm
