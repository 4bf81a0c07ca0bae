#pragma once

// The rules engine's verdict on a move, which the audio controller turns into a sound.

#include <cstdint>
#include <string_view>

namespace qm {

enum class MoveSoundOutcome : int32_t { None = 0, CellDeleted = 1, WrongMove = 2, UnconnectedMove = 3, GoodMove = 4 };

class GameMoveSoundResolver {
 public:
  static MoveSoundOutcome Resolve(bool isPlayLike, bool isUndoRedo, std::string_view oldValue,
                                  std::string_view newValue, bool isArithmeticError, bool isGrounded) {
    if (!isPlayLike || isUndoRedo) return MoveSoundOutcome::None;
    if (newValue.empty()) return oldValue.empty() ? MoveSoundOutcome::None : MoveSoundOutcome::CellDeleted;
    if (isArithmeticError) return MoveSoundOutcome::WrongMove;
    return isGrounded ? MoveSoundOutcome::GoodMove : MoveSoundOutcome::UnconnectedMove;
  }
};

}  // namespace qm
