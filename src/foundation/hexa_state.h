#pragma once

#include <cstdint>

namespace qm {

// The state of a cell on the play field or the keypad; the settings colour table is keyed by it.
enum class HexaState : int32_t {
  None = 0,
  SetAndGrounded = 1,
  SetAndUngrounded = 2,
  Set = 3,
  Conflict = 4,
  Source = 5,
  Target = 6,
  TargetMutable = 7,
  Disabled = 8,
  Activ = 9,
  Changing = 10,
  Choice = 11,
  ChoiceAssignment = 12,
  Error = 13,
  FutureTarget = 14,
  TargetAchieved = 15,
};

}  // namespace qm
