#pragma once

#include <cstdint>

namespace qm {

// Sign restriction of integer cells; goes with the number-set codes "Z", "N+0" and "N". Stored by
// number in the persisted settings text.
enum class NumberSignMode : int32_t { AllIntegers = 0, NonNegative = 1, PositiveOnly = 2 };

}  // namespace qm
