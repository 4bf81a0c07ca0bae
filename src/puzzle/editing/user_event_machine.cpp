/*
 * Runs cell editing as two states: INIT moves the focus, steps through undo and redo, toggles
 * marks and starts typing, while CHANGING edits the focused cell's text until it is committed or
 * cancelled. A user event enters through ProcessUserEventCommittedMove, which dispatches on the
 * state and then collects a recorded move from the move log; the auto-confirm tick is a second,
 * timed way to commit. Both share the focused cell and the baseline of its old text and state,
 * which a commit hands to the log and a cancel writes back.
 */
#include "src/puzzle/editing/user_event_machine.h"

#include <iterator>
#include <utility>

#include "engine/world/renderer.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/puzzle/editing/editing_clock.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/editing/finite_cell_input_policy.h"
#include "src/puzzle/cells/focus_lens_geometry.h"
#include "src/puzzle/rules/game_event.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/editing/user_event.h"

namespace qm {
namespace {

using eng::KeyCode;

const NumberSetSpec& ActiveSet() { return NumberSet::Active(); }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

eng::Transform& TransformOf(const HexaScript& cell) { return eng::Transform::Of(*cell.gameObject()); }

}  // namespace

std::unique_ptr<UserEventMachine> UserEventMachine::instance;

UserEventMachine& UserEventMachine::GetInstance(IUserEventMachineHost& host) {
  if (!instance) instance.reset(new UserEventMachine(host));
  // The host is not owned and is rebound on each call, while focus and typing state carry over
  // from the previous host until Init resets them.
  instance->gCtr = &host;
  return *instance;
}

void UserEventMachine::ResetInstanceForTests() { instance.reset(); }

// ---- key roles ----

bool UserEventMachine::PlaysRole(const HexaScript* key, KeyCode code) const {
  if (!key) return false;
  const std::string purpose = HexLocalization::ResolvePurpose(gCtr->ChoiseFieldText(code));
  // A role the layout does not bind has no key; a key without a purpose (a keypad position
  // without a key) plays no role.
  return !purpose.empty() && key->Purpose == purpose;
}

bool UserEventMachine::ClickedDigit(const HexaScript* key) const {
  // The purpose must be one character, lower-cased so that 'A' is looked up as 'a'. A finite
  // active set decides by its own digits, otherwise the number representation does.
  if (!key || key->MyState() == HexaState::Disabled || key->Purpose.size() != 1) return false;
  const char digit = LowerAscii(key->Purpose[0]);
  const NumberSetSpec& set = ActiveSet();
  return set.IsFinite() ? set.IsDigitAllowed(digit) : NumberRepresentation::Active().IsDigitAllowed(digit);
}

// Unlike the plain roles below, minus also needs an enabled key; for the target key ProcessInit
// makes that test itself.
bool UserEventMachine::ClickedMinus(const HexaScript* key) const {
  return PlaysRole(key, KeyCode::Minus) && key->MyState() != HexaState::Disabled;
}
bool UserEventMachine::ClickedDel(const HexaScript* key) const { return PlaysRole(key, KeyCode::Delete); }
bool UserEventMachine::ClickedEscape(const HexaScript* key) const { return PlaysRole(key, KeyCode::Escape); }
bool UserEventMachine::ClickedOK(const HexaScript* key) const { return PlaysRole(key, KeyCode::Return); }
bool UserEventMachine::ClickedUndo(const HexaScript* key) const { return PlaysRole(key, KeyCode::PageUp); }
bool UserEventMachine::ClickedRedo(const HexaScript* key) const { return PlaysRole(key, KeyCode::PageDown); }
bool UserEventMachine::ClickedUp(const HexaScript* key) const { return PlaysRole(key, KeyCode::UpArrow); }
bool UserEventMachine::ClickedDown(const HexaScript* key) const { return PlaysRole(key, KeyCode::DownArrow); }
bool UserEventMachine::ClickedLeft(const HexaScript* key) const { return PlaysRole(key, KeyCode::LeftArrow); }
bool UserEventMachine::ClickedRight(const HexaScript* key) const { return PlaysRole(key, KeyCode::RightArrow); }
bool UserEventMachine::ClickedMenu(const HexaScript* key) const { return PlaysRole(key, KeyCode::M); }
bool UserEventMachine::ClickedTarget(const HexaScript* key) const { return PlaysRole(key, KeyCode::T); }
bool UserEventMachine::ClickedSource(const HexaScript* key) const { return PlaysRole(key, KeyCode::S); }
bool UserEventMachine::ClickedReset(const HexaScript* key) const { return PlaysRole(key, KeyCode::R); }

// ---- conditions ----

bool UserEventMachine::IsCreatorMode() const { return gCtr->DispatcherGameMode() == GameModeType::Hexcreator; }

bool UserEventMachine::IsPlayLikeMode() const {
  const GameModeType mode = gCtr->DispatcherGameMode();
  return mode == GameModeType::Vezuzazuv || mode == GameModeType::Tutorial;
}

bool UserEventMachine::AllowMinus() const {
  const GameSettings* settings = gCtr->DispatcherSettings();
  return settings && settings->AllowsNegativeInput();
}

bool UserEventMachine::EditAllowed() const {
  // Outside a tutorial this is true even without a focused cell, so callers must test the cell
  // separately. Inside one, no focus means no editing.
  if (!gCtr->IsTutorialSessionActive()) return true;
  const HexaScript* cell = focusedPfCell.get();
  return cell && gCtr->TutorialAllowsEditingCell(cell->X(), cell->Y());
}

bool UserEventMachine::IsDigitIgnored(const HexaScript* key) const {
  const HexaScript* cell = focusedPfCell.get();
  const GameSettings* settings = gCtr->DispatcherSettings();
  // Drops a leading zero only: "10" can still be typed, because the cell already holds "1" when
  // the zero arrives. The key must not be null, which callers ensure by testing
  // ClickedDigitOrMinus first.
  return cell && key->Text() == "0" && cell->Text().empty() && settings &&
         settings->EffectiveNumberSignMode() == NumberSignMode::PositiveOnly;
}

float UserEventMachine::FocusScaleFactor() const {
  const GameSettings* settings = gCtr->DispatcherSettings();
  return settings ? settings->FocusScaleFactor : 1;
}

void UserEventMachine::PlayClickIfAllowed() {
  if (IsPlayLikeMode()) gCtr->PlayClick();
}

HexaScript* UserEventMachine::NeighbourFor(const HexaScript* key) const {
  const HexaScript* cell = focusedPfCell.get();
  if (!cell) return nullptr;
  if (ClickedUp(key)) return cell->UpObj().get();
  if (ClickedDown(key)) return cell->DownObj().get();
  if (ClickedLeft(key)) return cell->LeftObj().get();
  if (ClickedRight(key)) return cell->RightObj().get();
  return nullptr;
}

// ---- focus ----

void UserEventMachine::Init(HexaScript* firstInFocus) {
  // Clearing first lets the same cell be focused again with a fresh baseline, since
  // DoFocusPlayFieldCell ignores a cell already in focus. Text still being typed is neither
  // committed nor restored.
  ClearPlayFieldFocus();
  DoFocusPlayFieldCell(firstInFocus);
  LeaveChanging();
}

void UserEventMachine::ClearPlayFieldFocus() {
  if (HexaScript* cell = focusedPfCell.get()) {
    // Reverses what focusing applied. The lift is relative, so each focus needs exactly one clear
    // or the cell's drawing order would drift by 100.
    TransformOf(*cell).SetLocalScale(focusedPfCellOldLocalScale);
    cell->AdjustPresentationSortingOrder(-FocusSortingOrderLift);
  }
  focusedPfCell.Reset();
}

void UserEventMachine::DoFocusPlayFieldCell(HexaScript* cell) {
  // All refusals come before the old focus is cleared, so a null, disabled or tutorial-locked cell
  // leaves it untouched. Refusing the focused cell itself also keeps its enlarged scale from being
  // saved as the old one.
  if (!cell || cell == focusedPfCell.get() || cell->MyState() == HexaState::Disabled) return;
  if (gCtr->IsTutorialSessionActive() && !gCtr->TutorialAllowsEditingCell(cell->X(), cell->Y())) return;
  ClearPlayFieldFocus();

  focusedPfCell = cell;
  focusedPfCellOldText = cell->Text();
  focusedPfCellOldState = cell->MyState();
  eng::Transform& transform = TransformOf(*cell);
  // The scale is saved before it is enlarged: with an old scale of 1 and a factor of 1.2 the cell
  // shows at 1.2, and clearing returns it to 1.
  focusedPfCellOldLocalScale = transform.localScale();
  transform.SetLocalScale(focusedPfCellOldLocalScale * FocusScaleFactor());
  cell->AdjustPresentationSortingOrder(FocusSortingOrderLift);

  PlayClickIfAllowed();
  PlaceFocusLens(*cell);
}

void UserEventMachine::PlaceFocusLens(const HexaScript& cell) {
  eng::GameObject* lens = gCtr->FocusLensObject();
  if (!lens) return;
  FocusLensGeometry::SetVisible(lens, true);
  const eng::Vec3 centre = TransformOf(cell).position();
  eng::Transform& lensTransform = eng::Transform::Of(*lens);
  lensTransform.SetPosition({centre.x, centre.y, centre.z + FocusLensGeometry::TowardCameraLocalZ});
  eng::SpriteRenderer* renderer = lens->GetComponent<eng::SpriteRenderer>();
  if (renderer) {
    renderer->SetSortingOrder(FocusLensGeometry::SortingOrder);
    renderer->SetColor(FocusLensGeometry::WithRingOpacity(renderer->color()));
  }
  const float stroke = FocusLensGeometry::ResolveRingStrokeRadius(renderer ? renderer->sprite().get() : nullptr);
  // Uses the saved scale because the cell is already enlarged at this point and the factor is
  // passed on its own; the current scale would count it twice.
  const float scale = FocusLensGeometry::ComputeFocusLensScale(FocusScaleFactor(), focusedPfCellOldLocalScale, stroke);
  lensTransform.SetLocalScale({scale, scale, 1});
}

void UserEventMachine::FocusTutorialTarget() {
  int x = 0;
  int y = 0;
  if (!gCtr->IsTutorialSessionActive() || !gCtr->TutorialTryGetRecValTarget(x, y)) return;
  const FieldScript* field = gCtr->PlayFieldScript();
  const CellGrid* grid = field ? field->HpArr() : nullptr;
  HexaScript* cell = grid ? grid->GetObj(x, y).get() : nullptr;
  if (cell && cell != focusedPfCell.get()) DoFocusPlayFieldCell(cell);
}

// ---- typing ----

std::string UserEventMachine::CorrectWhileTyping(std::string_view text) const {
  const NumberSetSpec& set = ActiveSet();
  if (set.IsFinite()) return set.SanitizeTyping(text);
  const NumberRepresentation::Spec& representation = NumberRepresentation::Active();
  // A minus may stay only if both the settings and the active representation permit it.
  return representation.SanitizeTyping(text, AllowMinus() && representation.UsesMinus());
}

std::string UserEventMachine::CorrectForCommit(std::string_view text) const {
  const NumberSetSpec& set = ActiveSet();
  if (set.IsFinite()) {
    std::string committed = set.CommitTyping(text);
    int value = 0;
    // Text that parses is rewritten in the set's own format; other text is kept, and Commit then
    // asks the policy whether it is an error.
    return set.TryParse(committed, value) ? set.Format(value) : committed;
  }
  const NumberRepresentation::Spec& representation = NumberRepresentation::Active();
  return representation.CommitTyping(text, AllowMinus() && representation.UsesMinus());
}

void UserEventMachine::BaselineFromCell() {
  const HexaScript* cell = focusedPfCell.get();
  focusedPfCellOldText = cell ? cell->Text() : "";
  // Activ and Changing are not stored, since a later cancel would put the cell back into them; the
  // earlier old state is kept instead.
  if (cell && cell->MyState() != HexaState::Activ && cell->MyState() != HexaState::Changing) {
    focusedPfCellOldState = cell->MyState();
  }
}

void UserEventMachine::NoteEdit() { changingAutoConfirmTimer.NoteEdit(EditingClockNow()); }

void UserEventMachine::CompleteFiniteElement() {
  const HexaScript* cell = focusedPfCell.get();
  // This can end typing at once, so callers must expect the machine to be back in INIT afterwards.
  if (cell && FiniteCellInputPolicy::ShouldAutoConfirmAfterTyping(&ActiveSet(), cell->Text())) CommitKeepingFocus();
}

void UserEventMachine::LeaveChanging() {
  currentStateOfMachine = UEM_STATE::INIT;
  changingAutoConfirmTimer.Cancel();
}

bool UserEventMachine::IsIncompleteElement() const {
  const HexaScript* cell = focusedPfCell.get();
  return cell && FiniteCellInputPolicy::ShouldCancelIncompleteLeave(&ActiveSet(), cell->Text());
}

void UserEventMachine::Commit() {
  HexaScript* cell = focusedPfCell.get();
  if (!cell) return LeaveChanging();
  // The text is corrected first, so that the error test sees the final text and the log receives
  // the cell with its final text and state.
  cell->SetText(CorrectForCommit(cell->Text()));
  if (FiniteCellInputPolicy::ShouldMarkErrorOnCommit(&ActiveSet(), cell->Text())) cell->SetMyState(HexaState::Error);
  gCtr->MoveLog().FireNewEvent(cell, focusedPfCellOldText, focusedPfCellOldState);
  LeaveChanging();
}

void UserEventMachine::CommitKeepingFocus() {
  Commit();
  // Makes the committed value the new baseline: after "7" has replaced "3", the old text is "7".
  BaselineFromCell();
}

void UserEventMachine::CommitOnLeaving() {
  if (IsIncompleteElement()) {
    Cancel();
  } else {
    // Takes no new baseline, because the callers focus another cell next and focusing records one
    // there.
    Commit();
  }
}

void UserEventMachine::CommitOrCancelIncomplete() {
  if (IsIncompleteElement()) {
    Cancel();
  } else {
    CommitKeepingFocus();
  }
}

void UserEventMachine::Cancel() {
  if (HexaScript* cell = focusedPfCell.get()) {
    // Restores the baseline without firing the log, so a cancelled edit is not a move.
    cell->SetText(focusedPfCellOldText);
    cell->SetMyState(focusedPfCellOldState);
  }
  LeaveChanging();
}

void UserEventMachine::StartTyping(std::string text) {
  // The baseline must be taken before state and text are overwritten, or a cancel would bring back
  // the typed value. The cell is used below without a null test, so callers must have checked it,
  // as ProcessInit does with `writable`.
  BaselineFromCell();
  focusedPfCell->SetMyState(HexaState::Changing);
  currentStateOfMachine = UEM_STATE::CHANGING;
  ContinueTyping(std::move(text));
}

void UserEventMachine::ContinueTyping(std::string text) {
  focusedPfCell->SetText(text);
  // The edit is noted before the completion test because a completed element commits and cancels
  // the timer; noting it afterwards would touch the timer again in INIT.
  NoteEdit();
  PlayClickIfAllowed();
  CompleteFiniteElement();
}

// ---- creator marks ----

void UserEventMachine::RecordStateChange(HexaScript& cell, HexaState recordedOldState) {
  gCtr->MoveLog().FireNewEvent(&cell, recordedOldState);
  PlayClickIfAllowed();
}

void UserEventMachine::ToggleTarget(HexaScript& cell) {
  const HexaState old = cell.MyState();
  if (HexaScript::IsAnyTargetState(old)) {
    cell.SetMyState(HexaState::None);
    RecordStateChange(cell, old);
  } else {
    cell.SetMyState(HexaState::Target);
    // Only Source is logged as a former mark. A cell that was in Error, for example, is logged as
    // coming from None.
    RecordStateChange(cell, old == HexaState::Source ? HexaState::Source : HexaState::None);
  }
}

void UserEventMachine::ToggleSource(HexaScript& cell) {
  const HexaState old = cell.MyState();
  if (old == HexaState::Source) {
    cell.SetMyState(HexaState::None);
    RecordStateChange(cell, HexaState::Source);
  } else {
    cell.SetMyState(HexaState::Source);
    // Turning a target into a source is one move, with the exact target state logged as the old
    // one.
    RecordStateChange(cell, HexaScript::IsAnyTargetState(old) ? old : HexaState::None);
  }
}

void UserEventMachine::ResetMarks(HexaScript& cell) {
  const HexaState old = cell.MyState();
  cell.SetMyState(HexaState::None);
  RecordStateChange(cell, old);
}

// ---- the machine ----

bool UserEventMachine::ProcessUserEventCheckGameEvent() { return ProcessUserEventCommittedMove().has_value(); }

std::optional<GameEvent> UserEventMachine::ProcessUserEventCommittedMove() {
  // The tutorial's target is focused first, so the event acts on that cell. The state is then
  // tested once, so an event that ends typing is not handled again by ProcessInit.
  FocusTutorialTarget();
  const UserEvent& event = gCtr->CurrentUserEvent();
  if (currentStateOfMachine == UEM_STATE::INIT) {
    ProcessInit(event);
  } else {
    ProcessChanging(event);
  }
  return TakeRecordedMove();
}

std::optional<GameEvent> UserEventMachine::TakeRecordedMove() {
  GameEventContainer& log = gCtr->MoveLog();
  // The check consumes the flag, so a move is handed over once, either here after a user event or
  // after a tick.
  if (!log.CheckEventIsFired()) return std::nullopt;
  return log.CurrentGameEvent();
}

void UserEventMachine::ProcessInit(const UserEvent& event) {
  const HexaScript* key = event.ClickedCfCell();
  HexaScript* cell = focusedPfCell.get();
  GameEventContainer& log = gCtr->MoveLog();
  const bool allowed = EditAllowed();
  // Kept apart from `allowed` because navigation, undo, redo and marks do not need a writable
  // cell; only typing and deleting do.
  const bool writable = cell && (!cell->IsReadOnly() || IsCreatorMode());

  // The branches exclude each other, so one event causes at most one action. A tap skips `allowed`
  // because DoFocusPlayFieldCell tests the tapped cell itself, which lets a player reach the
  // permitted cell from a locked one.
  if (HexaScript* tapped = event.ClickedPfCell()) {
    DoFocusPlayFieldCell(tapped);
  } else if (HexaScript* neighbour = allowed ? NeighbourFor(key) : nullptr) {
    DoFocusPlayFieldCell(neighbour);
  } else if (ClickedUndo(key) && allowed && log.AfterLastEventIndex() > 0) {
    // The log's current event is read after the step, and the focus follows to its cell.
    log.UndoGameEvent();
    DoFocusPlayFieldCell(log.CurrentGameEvent().PlayFieldObj.get());
  } else if (ClickedRedo(key) && allowed && log.AfterLastEventIndex() < std::ssize(log.GameEventStack())) {
    log.RedoGameEvent();
    DoFocusPlayFieldCell(log.CurrentGameEvent().PlayFieldObj.get());
  } else if (ClickedDel(key) && allowed && writable) {
    // Starts typing with empty text instead of logging a move here, so the deletion can still be
    // cancelled until it is committed.
    StartTyping(std::string());
  } else if (ClickedDigitOrMinus(key) && allowed && writable && !IsDigitIgnored(key) &&
             (!ClickedMinus(key) || AllowMinus())) {
    // Only the key's text is passed, so the first key replaces the content: 5 typed on "12" gives
    // "5".
    StartTyping(CorrectWhileTyping(key->Text()));
  } else if (ClickedMenu(key)) {
    PlayClickIfAllowed();
    gCtr->OpenMainMenu();
  } else if (ClickedTarget(key) && key->MyState() != HexaState::Disabled && allowed && cell) {
    ToggleTarget(*cell);
  } else if (ClickedSource(key) && allowed && cell) {
    ToggleSource(*cell);
  } else if (ClickedReset(key) && allowed && cell &&
             (cell->MyState() == HexaState::Source || HexaScript::IsAnyTargetState(cell->MyState()))) {
    // The guard on marked cells keeps a reset from logging a move for a cell that has no mark to
    // remove.
    ResetMarks(*cell);
  }
}

void UserEventMachine::ProcessChanging(const UserEvent& event) {
  // A locked cell blocks every key here, the menu included, whereas ProcessInit opens the menu
  // regardless.
  if (!EditAllowed()) return;
  const HexaScript* key = event.ClickedCfCell();
  HexaScript* cell = focusedPfCell.get();

  if (HexaScript* tapped = event.ClickedPfCell()) {
    // Commit works on the focused cell, so it must run before the focus moves. Tapping the cell
    // being typed also ends typing, and the focus then stays.
    CommitOnLeaving();
    DoFocusPlayFieldCell(tapped);
  } else if (ClickedUp(key) || ClickedDown(key) || ClickedLeft(key) || ClickedRight(key)) {
    // An arrow without a neighbour still ends typing; the focus stays because focusing null does
    // nothing.
    HexaScript* neighbour = NeighbourFor(key);
    CommitOnLeaving();
    DoFocusPlayFieldCell(neighbour);
  } else if (ClickedEscapeOrUndo(key)) {
    // While typing, undo acts as a cancel and redo as OK, so the move log is stepped back or
    // forward only from INIT.
    Cancel();
  } else if (ClickedOKOrRedo(key)) {
    CommitOrCancelIncomplete();
  } else if (ClickedDel(key) && cell) {
    ContinueTyping(std::string());
  } else if (ClickedDigitOrMinus(key) && cell && !IsDigitIgnored(key)) {
    // The key is appended and the whole string corrected again: "1" and "2" are checked as "12".
    // AllowMinus is not tested in this branch, but CorrectWhileTyping applies it for number
    // representations.
    ContinueTyping(CorrectWhileTyping(cell->Text() + key->Text()));
  } else if (ClickedMenu(key)) {
    // Settles the typed text first, so the menu does not open over a cell still in CHANGING.
    CommitOrCancelIncomplete();
    PlayClickIfAllowed();
    gCtr->OpenMainMenu();
  }
}

bool UserEventMachine::TickChangingAutoConfirm(std::chrono::nanoseconds now) {
  return TickChangingAutoConfirmCommittedMove(now).has_value();
}

std::optional<GameEvent> UserEventMachine::TickChangingAutoConfirmCommittedMove(std::chrono::nanoseconds now) {
  if (currentStateOfMachine != UEM_STATE::CHANGING || FiniteCellInputPolicy::SkipIdleAutoConfirm(&ActiveSet())) {
    return std::nullopt;
  }
  const GameSettings* settings = gCtr->DispatcherSettings();
  const int timeoutMs = settings ? settings->ChangingInputAutoConfirmMilliseconds
                                 : GameSettings::CHANGING_INPUT_AUTO_CONFIRM_MILLISECONDS;
  // This path bypasses ProcessChanging, so it needs its own tutorial check. A refused tick leaves
  // the machine in CHANGING, and a later one can try again.
  if (!changingAutoConfirmTimer.ShouldConfirm(now, timeoutMs) || !EditAllowed()) return std::nullopt;
  CommitKeepingFocus();
  return TakeRecordedMove();
}

}  // namespace qm
