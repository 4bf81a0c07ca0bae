#pragma once

#include <chrono>
#include <optional>

namespace qm {

// Commits a cell that has been left alone while being typed. Times are readings of the engine's
// monotonic clock, so a change of the wall clock can neither fire it early nor hold it off.
class ChangingInputAutoConfirmTimer {
 public:
  void NoteEdit(std::chrono::nanoseconds now) { startedAt = now; }
  void Cancel() { startedAt.reset(); }
  // False when timeoutMs is not positive or no edit is noted.
  bool ShouldConfirm(std::chrono::nanoseconds now, int timeoutMs) const {
    if (timeoutMs <= 0 || !startedAt) return false;
    return now - *startedAt >= std::chrono::milliseconds(timeoutMs);
  }

 private:
  std::optional<std::chrono::nanoseconds> startedAt;
};

}  // namespace qm
