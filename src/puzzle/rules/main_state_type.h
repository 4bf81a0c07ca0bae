#pragma once

#include <cstdint>

namespace qm {

// The dispatcher's main state.
enum class MainStateType : int32_t { None = 0, InGame = 1, OuterGame = 2, NewGame = 3, End = 4 };

}  // namespace qm
