/*
 * Records cell changes in a vector with a cursor: events before the cursor are applied, those from
 * it on can be redone. Firing an event opens a move under a new group number, and the secondary
 * changes recorded after it take that number, so undo and redo find a move's extent by comparing
 * neighbouring numbers. Both replay events into the cells, undo from last to first and redo from
 * first to last. A separate current event describes the latest move, undo or redo, and supplies
 * the group number for secondary changes, so a move must be opened before they are recorded.
 */
#include "src/puzzle/rules/game_event.h"

#include <array>
#include <cstdio>
#include <utility>

#include "src/puzzle/cells/hexa_script.h"

namespace qm {

namespace {

std::string_view StateName(HexaState state) {
  // Indexed by the enum's numeric value, so the order here must stay in step with HexaState.
  static constexpr std::array<std::string_view, 16> names = {
      "None",     "SetAndGrounded", "SetAndUngrounded", "Set",    "Conflict", "Source",
      "Target",   "TargetMutable",  "Disabled",         "Activ",  "Changing", "Choice",
      "ChoiceAssignment", "Error",  "FutureTarget",     "TargetAchieved"};
  const auto index = static_cast<size_t>(state);
  return index < names.size() ? names[index] : "Unknown";
}

std::string DateText(const eng::DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return text;
}

}  // namespace

// ---- GameEvent ----

GameEvent::GameEvent(CellRef cell, std::string_view oldText, HexaState oldState)
    : Ts(eng::Time::LocalNowDate()), PlayFieldObj(std::move(cell)), OldValue(oldText), OldState(oldState) {
  // Read through the member, because the parameter has been moved from. With no cell the new side
  // stays empty; otherwise both grounded flags start equal, and a caller that knows the earlier
  // flag overwrites OldIsGrounded.
  if (const HexaScript* c = PlayFieldObj.get()) {
    NewValue = c->Text();
    NewState = c->MyState();
    OldIsGrounded = c->IsGrounded;
    NewIsGrounded = c->IsGrounded;
  }
}

void GameEvent::CopyFrom(const GameEvent& other) {
  *this = other;
  ApplyNewToCell();
}

void GameEvent::CopyFromWithoutTs(const GameEvent& other) {
  // The assignment replaces every field, so the own timestamp is saved before it and put back
  // after it.
  const eng::DateTime ts = Ts;
  *this = other;
  Ts = ts;
  ApplyNewToCell();
}

HexaState GameEvent::DurableStateForUndo(std::string_view value, bool isGrounded) {
  // An empty text wins over the flag: an empty cell rests in None even when isGrounded is true.
  if (value.empty()) return HexaState::None;
  return isGrounded ? HexaState::SetAndGrounded : HexaState::SetAndUngrounded;
}

void GameEvent::Apply(const std::string& value, HexaState state, bool isGrounded) const {
  HexaScript* cell = PlayFieldObj.get();
  if (!cell) return;
  cell->SetText(value);
  // Replaying an editing state would make the cell look focused again. Activ with text "5" and a
  // true flag is written as SetAndGrounded instead.
  cell->SetMyState(IsTransientUiState(state) ? DurableStateForUndo(value, isGrounded) : state);
  cell->IsGrounded = isGrounded;
}

void GameEvent::ApplyNewToCell() const { Apply(NewValue, NewState, NewIsGrounded); }

void GameEvent::ApplyOldToCell() const { Apply(OldValue, OldState, OldIsGrounded); }

void GameEvent::SwapValues() {
  std::swap(OldValue, NewValue);
  if (HexaScript* cell = PlayFieldObj.get()) cell->SetText(NewValue);
}

std::string GameEvent::ToString() const {
  const HexaScript* cell = PlayFieldObj.get();
  return "{ts:" + DateText(Ts) + ", playFieldObj:" + (cell ? cell->ToString() : "null") + ", oldValue:" + OldValue +
         ", oldState:" + std::string(StateName(OldState)) + ", newState:" + std::string(StateName(NewState)) + "}";
}

// ---- GameEventContainer ----

void GameEventContainer::Init() {
  gameEventStack_.clear();
  lastMutatedGroupApplyOrder_.clear();
  isFired_ = false;
  lastMutationWasUndoRedo_ = false;
  lastMutationWasUndo_ = false;
  afterLastEventIndex_ = 0;
  nextMoveGroupId_ = 1;
  currentGameEvent_.Init();
}

void GameEventContainer::FireNewEvent(const CellRef& cell, std::string_view oldText, HexaState oldState) {
  GameEvent event(cell, oldText, oldState);
  if (GameEvent::IsTransientUiState(oldState)) {
    event.OldState = GameEvent::DurableStateForUndo(oldText, cell ? cell->IsGrounded : false);
  }
  event.MoveGroupId = nextMoveGroupId_;
  // Group numbers are never reused; wrap instead of overflowing after 2^31 moves.
  nextMoveGroupId_ = static_cast<int32_t>(static_cast<uint32_t>(nextMoveGroupId_) + 1u);
  // Must precede the push, which would otherwise overwrite one undone event and leave the rest to
  // be redone after an unrelated move.
  DiscardRedoTail();
  PushEvent(event);
  // Also moves a cell still being typed into its durable state.
  currentGameEvent_.CopyFrom(event);
  MarkMutation(false, false);
}

void GameEventContainer::FireNewEvent(const CellRef& cell, std::string_view oldText) {
  FireNewEvent(cell, oldText, cell ? cell->MyState() : HexaState::None);
}

void GameEventContainer::FireNewEvent(const CellRef& cell, HexaState oldState) {
  // The text is copied so that the view passed on stays valid while the call writes text back into
  // the cell.
  FireNewEvent(cell, cell ? std::string(cell->Text()) : std::string(), oldState);
}

bool GameEventContainer::CheckEventIsFired() { return std::exchange(isFired_, false); }

void GameEventContainer::RecordCellChangeInCurrentMove(const CellRef& cell, std::string_view oldText,
                                                       HexaState oldState, bool oldIsGrounded) {
  GameEvent event(cell, oldText, oldState);
  event.OldIsGrounded = oldIsGrounded;
  event.MoveGroupId = currentGameEvent_.MoveGroupId;
  PushEvent(std::move(event));
}

bool GameEventContainer::IsCellRecordedInCurrentMove(const CellRef& cell) const {
  const int32_t group = currentGameEvent_.MoveGroupId;
  // Walks back from the cursor and stops at the first event of another group, so an earlier move's
  // change to the same cell does not count. After an undo the current group lies beyond the cursor
  // and the answer is false.
  for (int32_t i = afterLastEventIndex_ - 1; i >= 0 && gameEventStack_[i].MoveGroupId == group; --i) {
    if (gameEventStack_[i].PlayFieldObj && gameEventStack_[i].PlayFieldObj == cell) return true;
  }
  return false;
}

void GameEventContainer::CaptureNewAttributesOnCurrentPrimary() {
  if (afterLastEventIndex_ < 1) return;
  GameEvent& primary = gameEventStack_[GroupStart(afterLastEventIndex_ - 1)];
  const HexaScript* cell = primary.PlayFieldObj.get();
  if (!cell) return;
  // The cell may have changed since the move was opened; without this, redo would write the values
  // recorded then.
  primary.NewValue = cell->Text();
  primary.NewState = cell->MyState();
  primary.NewIsGrounded = cell->IsGrounded;
  currentGameEvent_.NewValue = primary.NewValue;
  currentGameEvent_.NewState = primary.NewState;
  currentGameEvent_.NewIsGrounded = primary.NewIsGrounded;
}

void GameEventContainer::UndoGameEvent() {
  if (afterLastEventIndex_ < 1) return;
  lastMutatedGroupApplyOrder_.clear();
  const int32_t first = GroupStart(afterLastEventIndex_ - 1);
  // Secondary changes are taken back before the primary one.
  for (int32_t i = afterLastEventIndex_ - 1; i >= first; --i) {
    // If one cell went from "3" to "5" and then to empty within a move, going backwards writes "5"
    // and then "3", which leaves the text from before the move.
    gameEventStack_[i].ApplyOldToCell();
    lastMutatedGroupApplyOrder_.push_back(gameEventStack_[i]);
  }
  afterLastEventIndex_ = first;

  const GameEvent& primary = gameEventStack_[first];
  currentGameEvent_.PlayFieldObj = primary.PlayFieldObj;
  currentGameEvent_.MoveGroupId = primary.MoveGroupId;
  // Old and new sides are exchanged, so the current event reads in the direction of the undo: from
  // the value taken back to the value restored.
  currentGameEvent_.OldValue = primary.NewValue;
  currentGameEvent_.NewValue = primary.OldValue;
  currentGameEvent_.OldState = primary.NewState;
  currentGameEvent_.NewState = primary.OldState;
  currentGameEvent_.OldIsGrounded = primary.NewIsGrounded;
  currentGameEvent_.NewIsGrounded = primary.OldIsGrounded;
  currentGameEvent_.Ts = eng::Time::LocalNowDate();
  MarkMutation(true, true);
}

void GameEventContainer::RedoGameEvent() {
  const auto size = static_cast<int32_t>(gameEventStack_.size());
  if (afterLastEventIndex_ >= size) return;
  lastMutatedGroupApplyOrder_.clear();
  const int32_t first = afterLastEventIndex_;
  const int32_t group = gameEventStack_[first].MoveGroupId;
  int32_t end = first;
  for (; end < size && gameEventStack_[end].MoveGroupId == group; ++end) {
    gameEventStack_[end].ApplyNewToCell();
    lastMutatedGroupApplyOrder_.push_back(gameEventStack_[end]);
  }
  currentGameEvent_ = gameEventStack_[first];
  // Only the current event gets the time of the redo; the logged event keeps its own.
  currentGameEvent_.Ts = eng::Time::LocalNowDate();
  afterLastEventIndex_ = end;
  MarkMutation(true, false);
}

void GameEventContainer::ReapplyLastMutatedGroup() const {
  for (const GameEvent& event : lastMutatedGroupApplyOrder_) {
    if (lastMutationWasUndo_) {
      event.ApplyOldToCell();
    } else {
      event.ApplyNewToCell();
    }
  }
}

void GameEventContainer::DiscardRedoTail() {
  // With five events and the cursor at 3, the events at 3 and 4 are dropped; with the cursor at
  // the end nothing happens.
  if (afterLastEventIndex_ < static_cast<int32_t>(gameEventStack_.size())) {
    gameEventStack_.erase(gameEventStack_.begin() + afterLastEventIndex_, gameEventStack_.end());
  }
}

void GameEventContainer::PushEvent(GameEvent event) {
  if (afterLastEventIndex_ == static_cast<int32_t>(gameEventStack_.size())) {
    gameEventStack_.push_back(std::move(event));
    afterLastEventIndex_ = static_cast<int32_t>(gameEventStack_.size());
  } else {
    // Below the end, the event replaces the one at the cursor and later events stay.
    gameEventStack_[afterLastEventIndex_] = std::move(event);
    ++afterLastEventIndex_;
  }
}

// Needs a valid index and relies on groups being contiguous: for group numbers 1, 2, 2, 2, index 3
// gives 1.
int32_t GameEventContainer::GroupStart(int32_t index) const {
  const int32_t group = gameEventStack_[index].MoveGroupId;
  while (index > 0 && gameEventStack_[index - 1].MoveGroupId == group) --index;
  return index;
}

void GameEventContainer::MarkMutation(bool isUndoRedo, bool isUndo) {
  lastMutationWasUndoRedo_ = isUndoRedo;
  lastMutationWasUndo_ = isUndo;
  // Stays set until CheckEventIsFired reads it or Init resets the log.
  isFired_ = true;
}

void GameEventContainer::RetextRecordedValues(const std::function<std::string(const std::string&)>& convert) {
  auto retext = [&](GameEvent& event) {
    event.NewValue = convert(event.NewValue);
    event.OldValue = convert(event.OldValue);
  };
  for (GameEvent& event : gameEventStack_) retext(event);
  // The replay list and the current event hold copies, so converting the log alone would leave
  // them with old texts.
  for (GameEvent& event : lastMutatedGroupApplyOrder_) retext(event);
  retext(currentGameEvent_);
}

}  // namespace qm
