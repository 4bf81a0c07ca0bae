#pragma once

#include "src/puzzle/board/cell_ref.h"

namespace qm {

enum class UserEventType : int { NONE = 0, PLAY_FIELD_CLICKED = 1, CHOICE_FIELD_CLICKED = 2 };

// The tap of the current frame: on a play-field cell (or between cells) or on a keypad key.
class UserEvent {
 public:
  UserEventType EventType = UserEventType::NONE;
  CellRef ClickedCell;

  void Init() { SetNoEvent(); }
  void SetNoEvent() {
    EventType = UserEventType::NONE;
    ClickedCell.Reset();
  }
  bool IsPfCellClicked() const { return EventType == UserEventType::PLAY_FIELD_CLICKED; }
  bool IsCfCellClicked() const { return EventType == UserEventType::CHOICE_FIELD_CLICKED; }
  // The cell only for the matching type, else null.
  HexaScript* ClickedPfCell() const { return IsPfCellClicked() ? ClickedCell.get() : nullptr; }
  HexaScript* ClickedCfCell() const { return IsCfCellClicked() ? ClickedCell.get() : nullptr; }
};

}  // namespace qm
