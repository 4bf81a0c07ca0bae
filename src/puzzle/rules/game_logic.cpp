// The rules engine: game set-up, the move cycle, grounding and the cell treatments.

#include "src/puzzle/rules/game_logic.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "src/foundation/game_settings.h"
#include "src/puzzle/board/square_util.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/rules/game_event.h"
#include "src/puzzle/cells/hexa_pair.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/cells/play_field_presentation.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/tutorial_services.h"

namespace qm {

namespace {

using S = HexaState;

}  // namespace

// ---- the field's cells ----

int GameLogic::FieldCells::IndexOf(int x, int y) const {
  // Record coordinates reach here unchecked; no arithmetic on them before the comparison.
  if (x < 0 || x >= static_cast<int>(columnStart.size()) - 1) return -1;
  // columnStart has one entry more than there are columns, so x + 1 is readable for the last one.
  // Columns of 3 and 4 cells give {0, 3, 7}: (1, 2) is 3 + 2 = 5, while (1, 4) fails 4 < 7 - 3 and
  // gives -1.
  const int start = columnStart[static_cast<size_t>(x)];
  return y >= 0 && y < columnStart[static_cast<size_t>(x) + 1] - start ? start + y : -1;
}

// Coordinates alone are not enough: a cell of another grid can have the same ones, so the pointer
// must match too.
int GameLogic::FieldCells::IndexOf(const HexaScript& cell) const {
  const int index = IndexOf(cell.X(), cell.Y());
  return index >= 0 && cells[static_cast<size_t>(index)] == &cell ? index : -1;
}

HexaScript* GameLogic::FieldCells::At(int x, int y) const {
  const int index = IndexOf(x, y);
  return index >= 0 ? cells[static_cast<size_t>(index)] : nullptr;
}

// Every call refills the same member. A reference to it follows the latest grid, and an index is
// good only while the layout stays the same.
const GameLogic::FieldCells& GameLogic::Cells() const {
  FieldCells& field = fieldCells;
  const CellGrid* grid = Ha();
  if (!grid) {
    field.cells.clear();
    // A single 0 means no columns, so IndexOf answers -1 for every position.
    field.columnStart.assign(1, 0);
    return field;
  }
  const CellGrid::Columns& columns = grid->data();
  field.columnStart.resize(columns.size() + 1);
  int total = 0;
  for (size_t x = 0; x < columns.size(); ++x) {
    field.columnStart[x] = total;
    total += static_cast<int>(columns[x].size());
  }
  field.columnStart[columns.size()] = total;
  field.cells.resize(static_cast<size_t>(total));
  size_t i = 0;
  for (const auto& column : columns) {
    for (const CellRef& cell : column) field.cells[i++] = cell.get();
  }
  return field;
}

// ---- construction and properties ----

GameLogic::GameLogic(IGameLogicHost& host)
    : ctr(host), pf(host.PlayFieldScript()) {
  if (FieldScript* field = pf.get()) field->ResetHexas();
}

GameLogic::~GameLogic() = default;

FieldScript* GameLogic::PlayFieldScript() const { return pf.get(); }

// Binds again on every call, so a new field model, changed settings or another mode take effect
// without notice. Callers should ask here each time instead of relying on an earlier binding.
BoardRules& GameLogic::Rules() const {
  FieldScript* field = pf.get();
  rules_.Bind(field ? field->Model() : ownModel);
  rules_.mode.settings = TryGameSettings();
  rules_.mode.playLike = IsPlayLikeMode();
  return rules_;
}

std::optional<GridIndex> GameLogic::PlayFieldSize() const {
  const CellGrid* grid = Ha();
  if (!grid) return std::nullopt;
  const int columns = grid->GetColumnCount();
  // The row count is that of column 0, which is asked only if there is one; a grid without columns
  // gives {0, 0}.
  return GridIndex{columns, columns > 0 ? grid->GetRowCount(0) : 0};
}

CellGrid* GameLogic::Ha() const {
  const FieldScript* field = pf.get();
  return field ? field->HpArr() : nullptr;
}

const GameSettings& GameLogic::MyGameSettings() const {
  const GameSettings* settings = TryGameSettings();
  if (!settings) throw std::logic_error("GameLogic: the play screen has no settings record");
  return *settings;
}

const GameSettings* GameLogic::TryGameSettings() const {
  return ctr.HasDispatcher() ? ctr.DispatcherSettings() : nullptr;
}

GameModeType GameLogic::Mode() const { return ctr.DispatcherGameMode(); }

// Every mode except the creator is play-like. Without a dispatcher this and the two tests below
// are all false, so "not creator" does not imply "play-like".
bool GameLogic::IsPlayLikeMode() const { return ctr.HasDispatcher() && Mode() != GameModeType::Hexcreator; }

bool GameLogic::IsPlayerMode() const { return ctr.HasDispatcher() && Mode() == GameModeType::Vezuzazuv; }

bool GameLogic::IsCreatorMode() const { return ctr.HasDispatcher() && Mode() == GameModeType::Hexcreator; }

bool GameLogic::IsFrozen() const { return ctr.HasDispatcher() && TutorialServices::Current().ShouldFreeze(); }

bool GameLogic::IsOuterGame() const { return ctr.HasDispatcher() && ctr.MainState() == MainStateType::OuterGame; }

void GameLogic::SetMainState(MainStateType state) { ctr.SetMainState(state); }

// ---- set-up ----

void GameLogic::SetGame(std::shared_ptr<Game> game) {
  g = std::move(game);
  // Reset before any cell is processed, since the checks below work with the target progress.
  // Clearing showSolutionMode also lets ProcessEvent accept moves again.
  currentTargetIndex = 0;
  showSolutionMode = false;
  creatorTargetingMode = CreatorTargeting::InferFromGame(g.get());
  if (g) {
    g->tm = creatorTargetingMode;
    // The indices from PlaceGame are used directly as positions in Cells(), so the model and the
    // grid must number their cells in the same order.
    for (const int implied : Rules().PlaceGame(*g, IsPlayerMode())) ProcessCell(Cells().cells[static_cast<size_t>(implied)]);
  }
  ctr.RefreshGameMessageBar();
  BarsServices& bars = BarsServices::Current();
  bars.AwardsBarRefreshTargetChip();
  bars.TargetInfoBarRefreshCreatorTargetingWidgets();
  if (IsCreatorMode()) ctr.RefreshChoiceFieldFromSettings();
}

// In player mode a ready target comes first, then the first source of the record. Other modes, and
// games offering neither, get the centre cell.
HexaScript* GameLogic::GetFirstFocus() const {
  if (IsPlayerMode()) {
    if (HexaScript* ready = GetReadyAutoFocusTarget()) return ready;
    if (g && !g->s.empty() && g->s.front().size() >= 2) {
      if (HexaScript* source = Cells().At(g->s.front()[0], g->s.front()[1])) return source;
    }
  }
  const CellGrid* grid = Ha();
  if (!grid) return nullptr;
  const GridIndex centre = grid->getTruncatedCenterIdx();
  return grid->GetObj(centre.x, centre.y).get();
}

void GameLogic::SetTarget(int column, int row, std::optional<int32_t> value, HexaState state) {
  Rules().SetTarget(column, row, value, state);
}

void GameLogic::SetSource(int column, int row, int32_t value) { Rules().SetSource(column, row, value); }

// ---- moves ----

// While it lives, re-checks leave the move group open; it is closed when the whole move is done,
// so a target promotion is part of the group it belongs to.
struct GameLogic::DeferredRecording {
  explicit DeferredRecording(GameLogic& engine) : gl(engine) { gl.deferRecording = true; }
  ~DeferredRecording() {
    // The flag is lowered first, then the group is closed. If none was opened, as after an undo,
    // FinishMoveRecording returns at once.
    gl.deferRecording = false;
    gl.FinishMoveRecording();
  }
  DeferredRecording(const DeferredRecording&) = delete;
  DeferredRecording& operator=(const DeferredRecording&) = delete;
  GameLogic& gl;
};

// Tells ProcessCell that ge already holds the move being handled and must not be replaced by the
// log's current event. The destructor lowers the flag on every return path.
struct GameLogic::MoveInHand {
  explicit MoveInHand(GameLogic& engine) : gl(engine) { gl.moveInHand = true; }
  ~MoveInHand() { gl.moveInHand = false; }
  MoveInHand(const MoveInHand&) = delete;
  MoveInHand& operator=(const MoveInHand&) = delete;
  GameLogic& gl;
};

void GameLogic::ProcessEvent(const GameEvent& move) {
  if (IsOuterGame() || showSolutionMode) return;
  ge = move;
  const MoveInHand inHand(*this);
  // A state change in the creator can alter which cells are sources or targets, so the record is
  // brought up to date before the checks run.
  if (IsCreatorMode() && ge.OldState != ge.NewState) SyncGameFromPlayField();
  pendingMoveSound = MoveSoundOutcome::None;
  // Destroyed at whichever return is taken, and before inHand, so the group closes after a
  // promotion and while the move is still in hand.
  const DeferredRecording recording(*this);
  ProcessCell(ge.PlayFieldObj.get());
  PlayMoveSoundIfNeeded();
  if (IsFrozen()) return;
  if (!checkEndOfGame()) {
    TryAutoFocusReadyTarget();
    return;
  }
  HandleReachedTarget();
}

void GameLogic::ProcessCell(HexaScript* cell) {
  if (!cell || IsFrozen()) return;
  // Called from outside a move (the generator, the tutorial): the log's latest move is the one
  // the changes belong to.
  if (!moveInHand) ge = ctr.MoveLog().CurrentGameEvent();
  // An undo or redo has its outcome in the log already, so it takes a separate path that records
  // nothing.
  if (ctr.MoveLog().LastMutationWasUndoRedo()) return ProcessCellAfterUndoRedo();
  RecheckCell(*cell, true);
}

void GameLogic::RecheckCell(HexaScript& cell, bool mayRecord) {
  const bool recording = mayRecord && BeginMoveRecording();
  CheckWithNeighbours(cell);
  // Read before grounding and the treatments, which may change the cell's state.
  const bool arithmeticError = cell.MyState() == S::Error;
  setGroundedFlagGlobally();
  CaptureMoveSound(&cell, arithmeticError);
  // Needs the grounded flags just computed, because the cascade clears filled cells that are not
  // grounded.
  ApplyPlayFieldTreatments(false);
  SyncValueOnlyTargetProgressFromField(true);
  // Only the call that opened the group closes it, and not while a DeferredRecording is waiting to
  // do so.
  if (recording && !deferRecording) FinishMoveRecording();
}

void GameLogic::CheckWithNeighbours(HexaScript& cell) { BoardRules::CheckWithNeighbours(cell.Model(), cell.ModelIndex()); }

void GameLogic::ProcessCellAfterUndoRedo() {
  // The recorded states and grounded flags come back with the values; grounding is not redone.
  ctr.MoveLog().ReapplyLastMutatedGroup();
  SyncLocatedTargetIndexFromField();
  for (HexaScript* cell : Cells().cells) {
    // Set cells, sources and targets keep what the log restored; the remaining cells are checked
    // anew against the restored field.
    if (cell && !cell->IsSet() && cell->MyState() != S::Source && !HexaScript::IsAnyTargetState(cell->MyState())) {
      cell->CheckMyStatus();
    }
  }
  // Skips the cascade: clearings that belong to the move came back with its group, and a new one
  // here would change cells without an event.
  ApplyPlayFieldTreatments(true);
  SyncValueOnlyTargetProgressFromField(false);
}

void GameLogic::SyncLocatedTargetIndexFromField() {
  if (!g || !g->TargetExists() || IsAllValueOnlyTargets(g->t)) return;
  // Targets are reached in order, and a reached one is the only TargetAchieved cell of its target.
  const int32_t last = g->TargetCount() - 1;
  // Stops at the first target not reached. With three targets and only the first reached, index
  // goes from 0 to 1; with all three reached it stays at 2, the last one.
  int32_t index = 0;
  while (index < last) {
    const HexaScript* cell = GetTargetCell(index);
    if (!cell || cell->MyState() != S::TargetAchieved) break;
    ++index;
  }
  if (index == currentTargetIndex) return;
  currentTargetIndex = index;
  BarsServices::Current().AwardsBarRefreshTargetChip();
}

bool GameLogic::BeginMoveRecording() {
  // A nested call must not replace the snapshot of an open group, or changes made so far would be
  // lost from the comparison.
  if (recordingOpen) return false;
  const GameEventContainer& log = ctr.MoveLog();
  // There must be a move to attach the changes to: an event in the log, not an undo or redo, and
  // with a cell.
  if (log.AfterLastEventIndex() < 1 || log.LastMutationWasUndoRedo() || !ge.PlayFieldObj) return false;
  const std::vector<HexaScript*>& cells = Cells().cells;
  playFieldSnapshot.resize(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!cells[i]) continue;
    CellSnapshot& snapshot = playFieldSnapshot[i];
    snapshot.Text.assign(cells[i]->Text());
    snapshot.State = cells[i]->MyState();
    snapshot.IsGrounded = cells[i]->IsGrounded;
  }
  recordingOpen = true;
  return true;
}

void GameLogic::FinishMoveRecording() {
  if (!recordingOpen) return;
  recordingOpen = false;
  GameEventContainer& log = ctr.MoveLog();
  const HexaScript* primary = ge.PlayFieldObj.get();
  const std::vector<HexaScript*>& cells = Cells().cells;
  for (size_t i = 0; i < cells.size() && i < playFieldSnapshot.size(); ++i) {
    HexaScript* cell = cells[i];
    // The primary has had its own event since the commit; only its new values are still missing,
    // and the last line fills them in.
    if (!cell || cell == primary) continue;
    const CellSnapshot& before = playFieldSnapshot[i];
    // Only the net change counts: a cell that changed and returned to its earlier look gets no
    // event.
    if (cell->Text() == before.Text && cell->MyState() == before.State && cell->IsGrounded == before.IsGrounded)
      continue;
    const CellRef ref(cell);
    if (log.IsCellRecordedInCurrentMove(ref)) continue;
    log.RecordCellChangeInCurrentMove(ref, before.Text, before.State, before.IsGrounded);
  }
  log.CaptureNewAttributesOnCurrentPrimary();
}

// ---- grounding and treatments ----

void GameLogic::setGroundedFlagGlobally() { Rules().SetGroundedFlagGlobally(); }

void GameLogic::ApplyPlayFieldTreatments(bool skipCascade) { Rules().ApplyPlayFieldTreatments(skipCascade); }

void GameLogic::CascadeClearUngroundedFilled() { Rules().CascadeClearUngroundedFilled(); }

void GameLogic::ApplyStrictConstructionLocks() { Rules().ApplyStrictConstructionLocks(); }

// Every cell is checked before grounding, which works on the whole field, and the treatments come
// last because they use its flags. This method opens no move group of its own.
void GameLogic::ReapplyPlayFieldPresentation() {
  for (HexaScript* cell : Cells().cells) {
    if (!cell) continue;
    cell->CheckMyStatus();
    cell->RefreshPresentation();
  }
  setGroundedFlagGlobally();
  ApplyPlayFieldTreatments(false);
}

}  // namespace qm
