#pragma once

#include <chrono>

#include "engine/core/time.h"

namespace qm {

// The clock that press durations and the idle auto-confirm are measured with: the engine's
// monotonic (injectable) clock.
inline std::chrono::nanoseconds EditingClockNow() { return eng::Time::Current().clock().Now(); }

}  // namespace qm
