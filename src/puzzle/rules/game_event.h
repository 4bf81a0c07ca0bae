#pragma once

// The move log of the running game: every committed change of a play-field cell, grouped into
// moves (the player's change first, then every change the rules engine made because of it), with
// undo and redo of whole moves. In memory only, for one game.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/time.h"
#include "src/foundation/hexa_state.h"
#include "src/puzzle/board/cell_ref.h"

namespace qm {

enum class GameEventType : int32_t { VALUE_CHANGED = 0, STATE_CHANGED = 1 };

// One recorded cell change.
class GameEvent {
 public:
  // The local time of the change; the minimum date in an empty event.
  eng::DateTime Ts = MinTs();
  CellRef PlayFieldObj;
  std::string NewValue;
  std::string OldValue;
  HexaState OldState = HexaState::None;
  HexaState NewState = HexaState::None;
  bool OldIsGrounded = false;
  bool NewIsGrounded = false;
  int32_t MoveGroupId = 0;

  // The empty event.
  GameEvent() = default;
  // Stamped now; the new side and both grounded flags are read from the cell.
  GameEvent(CellRef cell, std::string_view oldText, HexaState oldState = HexaState::None);

  GameEventType EventType() const {
    return OldState != NewState ? GameEventType::STATE_CHANGED : GameEventType::VALUE_CHANGED;
  }

  // Back to the empty event.
  void Init() { *this = GameEvent(); }
  // Copies every field, then writes the new side into the cell.
  void CopyFrom(const GameEvent& other);
  void CopyFromWithoutTs(const GameEvent& other);
  // Text, state (a transient state replaced by its durable one) and grounded flag into the cell.
  void ApplyNewToCell() const;
  void ApplyOldToCell() const;
  // Exchanges the texts and writes the new NewValue into the cell.
  void SwapValues();

  // Activ and Changing exist only while a cell has the editing focus.
  static bool IsTransientUiState(HexaState state) {
    return state == HexaState::Activ || state == HexaState::Changing;
  }
  // The state a cell with this text and grounded flag rests in.
  static HexaState DurableStateForUndo(std::string_view value, bool isGrounded);

  // "{ts:<time>, playFieldObj:<cell>, oldValue:<text>, oldState:<name>, newState:<name>}".
  std::string ToString() const;

  static eng::DateTime MinTs() { return eng::DateTime{1, 1, 1, 0, 0, 0, 0}; }

 private:
  void Apply(const std::string& value, HexaState state, bool isGrounded) const;
};

// The log.
class GameEventContainer {
 public:
  GameEventContainer() = default;
  // The rules engine holds CurrentGameEvent by reference, so the log stays where it was made.
  GameEventContainer(const GameEventContainer&) = delete;
  GameEventContainer& operator=(const GameEventContainer&) = delete;

  // Describes the latest move, undo or redo; the same object for the log's lifetime.
  GameEvent& CurrentGameEvent() { return currentGameEvent_; }
  const GameEvent& CurrentGameEvent() const { return currentGameEvent_; }
  // Oldest first; one group's events are contiguous, its primary change first.
  const std::vector<GameEvent>& GameEventStack() const { return gameEventStack_; }
  // One past the last applied event; the events from here on are the redo tail.
  int32_t AfterLastEventIndex() const { return afterLastEventIndex_; }
  bool IsFired() const { return isFired_; }
  bool LastMutationWasUndoRedo() const { return lastMutationWasUndoRedo_; }
  bool LastMutationWasUndo() const { return lastMutationWasUndo_; }

  // Empty log, group counter back to 1.
  void Init();

  // Opens a move: the cell's change from (oldText, oldState) to what it holds now.
  void FireNewEvent(const CellRef& cell, std::string_view oldText, HexaState oldState);
  // The old state is the cell's current one.
  void FireNewEvent(const CellRef& cell, std::string_view oldText);
  // The old text is the cell's current one (a state-only change).
  void FireNewEvent(const CellRef& cell, HexaState oldState);

  // Returns IsFired and clears it.
  bool CheckEventIsFired();

  // A secondary change of the current move.
  void RecordCellChangeInCurrentMove(const CellRef& cell, std::string_view oldText, HexaState oldState,
                                     bool oldIsGrounded);
  bool IsCellRecordedInCurrentMove(const CellRef& cell) const;
  // The primary event of the current move (and CurrentGameEvent) take the cell's final values.
  void CaptureNewAttributesOnCurrentPrimary();

  void UndoGameEvent();
  void RedoGameEvent();
  // Applies the group of the latest undo (old sides) or redo (new sides) again, in the same order.
  void ReapplyLastMutatedGroup() const;

  void DiscardRedoTail();
  void PushEvent(GameEvent event);

  // Rewrites every recorded text through `convert`, so undo and redo after the field was re-typed
  // (a representation switch) write texts of the new representation.
  void RetextRecordedValues(const std::function<std::string(const std::string&)>& convert);

 private:
  // The index of the first event of the group that holds the event at `index`.
  int32_t GroupStart(int32_t index) const;
  void MarkMutation(bool isUndoRedo, bool isUndo);

  GameEvent currentGameEvent_;
  std::vector<GameEvent> gameEventStack_;
  int32_t afterLastEventIndex_ = 0;
  bool isFired_ = false;
  bool lastMutationWasUndoRedo_ = false;
  bool lastMutationWasUndo_ = false;
  std::vector<GameEvent> lastMutatedGroupApplyOrder_;
  int32_t nextMoveGroupId_ = 1;
};

}  // namespace qm
