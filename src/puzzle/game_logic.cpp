// The rules engine: game set-up, the move cycle, grounding and the cell treatments.

#include "src/puzzle/game_logic.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "src/foundation/game_settings.h"
#include "src/puzzle/board/square_util.h"
#include "src/puzzle/field_script.h"
#include "src/puzzle/game_event.h"
#include "src/puzzle/bars_services.h"
#include "src/puzzle/tutorial_services.h"
#include "src/puzzle/hexa_pair.h"
#include "src/puzzle/hexa_script.h"
#include "src/puzzle/number_set.h"
#include "src/puzzle/play_field_presentation.h"

namespace qm {

namespace {

using S = HexaState;

}  // namespace

// ---- the field's cells ----

int GameLogic::FieldCells::IndexOf(int x, int y) const {
  // Columns may differ in height, so a column's end is read from the next start. With 3 and 2
  // cells the starts are 0, 3, 5: (1, 1) gives 3 + 1 = 4, and (1, 2) gives -1.
  if (x < 0 || x + 1 >= static_cast<int>(columnStart.size())) return -1;
  const int start = columnStart[static_cast<size_t>(x)];
  return y >= 0 && y < columnStart[static_cast<size_t>(x) + 1] - start ? start + y : -1;
}

int GameLogic::FieldCells::IndexOf(const HexaScript& cell) const {
  // The coordinates alone are not enough: a cell of another field can have the same ones, so the
  // stored pointer must be this very cell.
  const int index = IndexOf(cell.X(), cell.Y());
  return index >= 0 && cells[static_cast<size_t>(index)] == &cell ? index : -1;
}

int GameLogic::FieldCells::RowCount() const {
  int rows = 0;
  for (int x = 0; x < ColumnCount(); ++x) rows = std::max(rows, columnStart[x + 1] - columnStart[x]);
  return rows;
}

HexaScript* GameLogic::FieldCells::At(int x, int y) const {
  // Null both for a place outside the field and for a place that holds no cell.
  const int index = IndexOf(x, y);
  return index >= 0 ? cells[static_cast<size_t>(index)] : nullptr;
}

const GameLogic::FieldCells& GameLogic::Cells() const {
  // Rebuilt from the grid on every call, in one shared object. A reference from an earlier call
  // sees the refilled content, so callers must not hold one while the grid changes its size.
  FieldCells& field = fieldCells;
  const CellGrid* grid = Ha();
  if (!grid) {
    field.cells.clear();
    // A single start of 0 means no columns, so every lookup answers -1.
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
  // The extra last entry closes the last column; without it IndexOf could not tell where that
  // column ends.
  field.columnStart[columns.size()] = total;
  field.cells.resize(static_cast<size_t>(total));
  size_t i = 0;
  for (const auto& column : columns) {
    for (const CellRef& cell : column) field.cells[i++] = cell.get();
  }
  return field;
}

namespace {

// Calls visit(a) for the index of every cell on a line with cell b at distance 1 or 2.
template <class Field, class Visit>
void ForEachLineNeighbour(const Field& field, const HexaScript& b, Visit&& visit) {
  // Two cells of a triple are either adjacent or have the third between them, so a distance of 1
  // or 2 covers every pairing.
  for (int distance = 1; distance <= 2; ++distance) {
    for (const auto& [dx, dy] : HexaScript::LineSteps) {
      const int a = field.IndexOf(b.X() + distance * dx, b.Y() + distance * dy);
      if (a >= 0) visit(a);
    }
  }
}

// Calls visit(t) for the index of every third cell of the pair (as1, as2) that passes `wanted`:
// beyond each end at distance 1, the middle at distance 2. Most pairs of a filled region have no
// wanted third cell, and their values are then not read at all.
template <class Field, class Wanted, class Visit>
void ForEachThirdCell(const Field& field, const HexaScript& as1, const HexaScript& as2, Wanted&& wanted,
                      Visit&& visit) {
  // The pair must lie on one line at distance 1 or 2. For (2, 2) and (3, 3) the step is odd,
  // giving (4, 4) and (1, 1); for (2, 2) and (4, 2) both differences are even, giving the middle
  // (3, 2).
  const int dx = as2.X() - as1.X();
  const int dy = as2.Y() - as1.Y();
  std::array<int, 2> found{};
  size_t count = 0;
  const auto consider = [&](int x, int y) {
    const int t = field.IndexOf(x, y);
    if (t >= 0 && wanted(t)) found[count++] = t;
  };
  if (dx % 2 == 0 && dy % 2 == 0) {
    consider(as1.X() + dx / 2, as1.Y() + dy / 2);
  } else {
    consider(as2.X() + dx, as2.Y() + dy);
    consider(as1.X() - dx, as1.Y() - dy);
  }
  // The cheap test on the third cells has already run, so the values of the pair are compared only
  // when the answer matters.
  if (count == 0 || !HexaPair::HasConnectedCells(&as1, &as2)) return;
  for (size_t i = 0; i < count; ++i) visit(found[i]);
}

// State writes redraw the cell, so an unchanged state is not written again.
void SetStateIfChanged(HexaScript& cell, HexaState state) {
  if (cell.MyState() != state) cell.SetMyState(state);
}

}  // namespace

// ---- construction and properties ----

GameLogic::GameLogic(IGameLogicHost& host)
    : ctr(host), pf(host.PlayFieldScript()), ge(host.MoveLog().CurrentGameEvent()) {
  if (FieldScript* field = pf.get()) field->ResetHexas();
}

GameLogic::~GameLogic() = default;

FieldScript* GameLogic::PlayFieldScript() const { return pf.get(); }

// Null when the play screen has no field; Cells() then reports an empty field, so loops over it do
// nothing.
CellGrid* GameLogic::Ha() const {
  const FieldScript* field = pf.get();
  return field ? field->HpArr() : nullptr;
}

const GameSettings& GameLogic::MyGameSettings() const {
  // For callers that cannot go on without settings. Code that can do without them uses
  // TryGameSettings and handles null.
  const GameSettings* settings = TryGameSettings();
  if (!settings) throw std::logic_error("GameLogic: the play screen has no settings record");
  return *settings;
}

const GameSettings* GameLogic::TryGameSettings() const {
  return ctr.HasDispatcher() ? ctr.DispatcherSettings() : nullptr;
}

// Asks the dispatcher without checking for one; the mode tests below call HasDispatcher first.
GameModeType GameLogic::Mode() const { return ctr.DispatcherGameMode(); }

// Not the opposite of IsCreatorMode: without a dispatcher both are false.
bool GameLogic::IsPlayLikeMode() const { return ctr.HasDispatcher() && Mode() != GameModeType::Hexcreator; }

bool GameLogic::IsPlayerMode() const { return ctr.HasDispatcher() && Mode() == GameModeType::Vezuzazuv; }

bool GameLogic::IsCreatorMode() const { return ctr.HasDispatcher() && Mode() == GameModeType::Hexcreator; }

bool GameLogic::IsFrozen() const { return ctr.HasDispatcher() && TutorialServices::Current().ShouldFreeze(); }

bool GameLogic::IsOuterGame() const { return ctr.HasDispatcher() && ctr.MainState() == MainStateType::OuterGame; }

void GameLogic::SetMainState(MainStateType state) { ctr.SetMainState(state); }

// ---- set-up ----

void GameLogic::SetGame(std::shared_ptr<Game> game) {
  // A null game is accepted: the state is reset and the bars are refreshed, but no cell is
  // written.
  g = std::move(game);
  currentTargetIndex = 0;
  showSolutionMode = false;
  creatorTargetingMode = CreatorTargeting::InferFromGame(g.get());
  if (g) {
    g->tm = creatorTargetingMode;
    const bool playerMode = IsPlayerMode();
    for (int32_t i = 0; i < g->TargetCount(); ++i) {
      const GameEntry& entry = g->t[static_cast<size_t>(i)];
      if (entry.size() < 2) continue;  // value-only targets stay off the field
      std::optional<int32_t> value;
      HexaState state;
      if (playerMode) {
        // The player writes the current target; later ones show their value when they require one.
        if (i > 0 && g->HasRequiredTargetValue(i)) value = g->getTargetValue(i);
        state = i == 0 ? S::TargetMutable : S::FutureTarget;
      } else {
        // Outside player mode an entry {x, y, value} becomes a fixed target, while {x, y} becomes
        // one that is still to be written.
        if (entry.size() >= 3) value = entry[2];
        state = value ? S::Target : S::TargetMutable;
      }
      SetTarget(entry[0], entry[1], value, state);
    }
    std::vector<CellRef> sources;
    for (const GameEntry& entry : g->s) {
      if (entry.size() < 3) continue;
      SetSource(entry[0], entry[1], entry[2]);
      // SetSource ignores a place outside the field, and such a source must not enter the pair
      // search either.
      if (HexaScript* cell = Cells().At(entry[0], entry[1])) sources.emplace_back(cell);
    }
    // Runs once all sources stand, because a cell is implied by a pair of them and its check reads
    // its neighbours.
    const HexaCellSet implied =
        HexaScriptHelper::FindConnectedHexasByPairList(HexaScriptHelper::FindConnectedPairs(sources));
    for (const CellRef& cell : implied) ProcessCell(cell.get());
  }
  ctr.RefreshGameMessageBar();
  BarsServices& bars = BarsServices::Current();
  bars.AwardsBarRefreshTargetChip();
  bars.TargetInfoBarRefreshCreatorTargetingWidgets();
  if (IsCreatorMode()) ctr.RefreshChoiceFieldFromSettings();
}

HexaScript* GameLogic::GetFirstFocus() const {
  // In player mode a target that is ready comes first, then the first source. Otherwise, or when
  // neither is on the field, the cell at the centre is taken, and null is returned without a grid.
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
  HexaScript* cell = Cells().At(column, row);
  if (!cell) return;
  // Text and grounded flag are set before the state, because writing the state redraws the cell. A
  // missing value empties the text, and for TargetMutable the grounded flag stays as it was.
  cell->SetText(value ? NumberSet::FormatActive(*value) : std::string());
  if (state == S::Target || state == S::FutureTarget) cell->IsGrounded = false;
  if (state == S::TargetAchieved) cell->IsGrounded = true;
  cell->SetMyState(state);
}

void GameLogic::SetSource(int column, int row, int32_t value) {
  HexaScript* cell = Cells().At(column, row);
  if (!cell) return;
  cell->SetText(NumberSet::FormatActive(value));
  cell->SetMyState(S::Source);
}

// ---- moves ----

// While it lives, re-checks leave the move group open; it is closed when the whole move is done,
// so a target promotion is part of the group it belongs to.
struct GameLogic::DeferredRecording {
  // Ties closing the group to the scope, so each return path of ProcessEvent ends the recording.
  explicit DeferredRecording(GameLogic& engine) : gl(engine) { gl.deferRecording = true; }
  ~DeferredRecording() {
    // The flag is lowered first, so later re-checks close their own groups again. If no group was
    // opened, FinishMoveRecording does nothing.
    gl.deferRecording = false;
    gl.FinishMoveRecording();
  }
  DeferredRecording(const DeferredRecording&) = delete;
  DeferredRecording& operator=(const DeferredRecording&) = delete;
  GameLogic& gl;
};

void GameLogic::ProcessEvent() {
  if (IsOuterGame() || showSolutionMode) return;
  // A changed mark alters the puzzle itself in the creator, so the game is brought in line with
  // the field before anything is checked.
  if (IsCreatorMode() && ge.OldState != ge.NewState) SyncGameFromPlayField();
  pendingMoveSound = MoveSoundOutcome::None;
  // Must be created before ProcessCell, which opens the group, and lives until the reached target
  // is handled, so those changes are undone together with the move.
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
  // After an undo or redo the log already knows the states, so they are put back instead of being
  // worked out afresh.
  if (ctr.MoveLog().LastMutationWasUndoRedo()) return ProcessCellAfterUndoRedo();
  RecheckCell(*cell, true);
}

void GameLogic::RecheckCell(HexaScript& cell, bool mayRecord) {
  // True only if this call opened the group, so a nested re-check does not close one that belongs
  // to its caller. The snapshot is taken here, before the first check can change a cell.
  const bool recording = mayRecord && BeginMoveRecording();
  CheckWithNeighbours(cell);
  // Read before grounding, because the settings may give Error to filled cells without a base too;
  // afterwards the two causes could not be told apart.
  const bool arithmeticError = cell.MyState() == S::Error;
  setGroundedFlagGlobally();
  CaptureMoveSound(&cell, arithmeticError);
  ApplyPlayFieldTreatments(false);
  SyncValueOnlyTargetProgressFromField(true);
  if (recording && !deferRecording) FinishMoveRecording();
}

void GameLogic::CheckWithNeighbours(HexaScript& cell) {
  cell.CheckMyStatus();
  for (HexaScript* other : cell.GetConnectedCellPointers()) {
    if (other) other->CheckMyStatus();
  }
}

void GameLogic::ProcessCellAfterUndoRedo() {
  // The recorded states and grounded flags come back with the values; grounding is not redone.
  ctr.MoveLog().ReapplyLastMutatedGroup();
  // Needs the restored states, since the index is counted from the achieved targets on the field.
  SyncLocatedTargetIndexFromField();
  for (HexaScript* cell : Cells().cells) {
    if (cell && !cell->IsSet() && cell->MyState() != S::Source && !HexaScript::IsAnyTargetState(cell->MyState())) {
      cell->CheckMyStatus();
    }
  }
  // The cascade is skipped because the cells it once cleared were recorded with the move and have
  // just been restored from the log.
  ApplyPlayFieldTreatments(true);
  SyncValueOnlyTargetProgressFromField(false);
}

void GameLogic::SyncLocatedTargetIndexFromField() {
  if (!g || !g->TargetExists() || IsAllValueOnlyTargets(g->t)) return;
  // Targets are reached in order, and a reached one is the only TargetAchieved cell of its target.
  const int32_t last = g->TargetCount() - 1;
  int32_t index = 0;
  // Counts the achieved targets from the start and stops at the first gap or at the last target.
  // With three targets of which the first two are achieved, the index becomes 2.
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
  // Refuses while a group is open, before the first logged move, after an undo or redo, and when
  // the current event has no cell: there is then no fresh move to attach changes to.
  if (recordingOpen) return false;
  const GameEventContainer& log = ctr.MoveLog();
  if (log.AfterLastEventIndex() < 1 || log.LastMutationWasUndoRedo() || !ge.PlayFieldObj) return false;
  const std::vector<HexaScript*>& cells = Cells().cells;
  // Parallel to the cell list: entry i describes cell i, and FinishMoveRecording compares by the
  // same index.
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
    // The move's own cell has its event already; it only gets its new attributes, after the loop.
    if (!cell || cell == primary) continue;
    const CellSnapshot& before = playFieldSnapshot[i];
    if (cell->Text() == before.Text && cell->MyState() == before.State && cell->IsGrounded == before.IsGrounded)
      continue;
    const CellRef ref(cell);
    // A cell recorded earlier in this move keeps its first entry, so undoing goes back to the
    // state before the whole move.
    if (log.IsCellRecordedInCurrentMove(ref)) continue;
    log.RecordCellChangeInCurrentMove(ref, before.Text, before.State, before.IsGrounded);
  }
  log.CaptureNewAttributesOnCurrentPrimary();
}

// ---- grounding ----

void GameLogic::setGroundedFlagGlobally() {
  // Spreads outward from the given cells in steps, and writes the states of the other cells only
  // at the end. With roots at (0, 0) and (1, 0) and fitting values, (2, 0) is grounded in step 1
  // and, through the pair (1, 0) and (2, 0), the cell (3, 0) in step 2.
  const FieldCells& field = Cells();
  const std::vector<HexaScript*>& cells = field.cells;
  const int count = static_cast<int>(cells.size());
  // groundStep: the step in which a cell was grounded (the roots in step 0), -1 while it is not;
  // marks: 1 for a candidate not yet grounded.
  groundStep.assign(cells.size(), -1);
  marks.assign(cells.size(), 0);
  newly.clear();
  for (int i = 0; i < count; ++i) {
    HexaScript* cell = cells[static_cast<size_t>(i)];
    if (!cell) continue;
    const HexaState state = cell->MyState();
    if (!cell->IsSet()) {
      // The roots need no pair to support them. A fixed target is one only if it counts as a base
      // for triples; an empty ordinary cell is neither root nor candidate.
      if (state == S::Source || state == S::TargetAchieved || (state == S::Target && cell->CountsAsTripleBase())) {
        cell->IsGrounded = true;
        groundStep[static_cast<size_t>(i)] = 0;
        newly.push_back(i);
      }
    } else if (state != S::Error) {
      marks[static_cast<size_t>(i)] = 1;
    } else {
      // A value that breaks a triple grounds nothing, and is not grounded itself.
      cell->IsGrounded = false;
    }
  }

  // Every pair with a cell of the newest step, oriented as the pair sets give it: the cell
  // grounded earlier first, and within one step the one earlier in grid order.
  std::vector<int> next;
  for (int step = 0; !newly.empty(); ++step) {
    next.clear();
    for (const int b : newly) {
      HexaScript* as2 = cells[static_cast<size_t>(b)];
      ForEachLineNeighbour(field, *as2, [&](int a) {
        const int stepOfA = groundStep[static_cast<size_t>(a)];
        // Skips cells not grounded yet and cells grounded just now in step + 1. Of two cells from
        // the same step the pair is taken once: for 3 and 7 it is handled at b = 7 and skipped at
        // b = 3.
        if (stepOfA < 0 || stepOfA > step || (stepOfA == step && a > b)) return;
        const auto candidate = [&](int t) { return marks[static_cast<size_t>(t)] != 0; };
        ForEachThirdCell(field, *cells[static_cast<size_t>(a)], *as2, candidate, [&](int t) {
          // Unmarked at once, so another pair of the same step cannot add the cell a second time.
          marks[static_cast<size_t>(t)] = 0;
          groundStep[static_cast<size_t>(t)] = step + 1;
          next.push_back(t);
        });
      });
    }
    newly.swap(next);
  }

  const HexaState ungrounded = PlayFieldPresentation::UngroundedFilledState(TryGameSettings(), IsPlayLikeMode());
  for (int i = 0; i < count; ++i) {
    HexaScript* cell = cells[static_cast<size_t>(i)];
    if (!cell) continue;
    const HexaState state = cell->MyState();
    if (groundStep[static_cast<size_t>(i)] >= 0) {
      // Sources and achieved targets got their flag as roots, and their state must survive. Fixed
      // and future targets below get the flag but also keep their state.
      if (state == S::Source || state == S::TargetAchieved) continue;
      cell->IsGrounded = true;
      if (state == S::Target || state == S::FutureTarget) continue;
      const bool target = HexaScript::IsAnyTargetState(state) || cell->IsOpenWritableTargetCell();
      SetStateIfChanged(*cell, target ? S::TargetMutable : S::SetAndGrounded);
    } else if (marks[static_cast<size_t>(i)]) {
      cell->IsGrounded = false;
      const bool target = state == S::TargetMutable || cell->IsOpenWritableTargetCell();
      // An unsupported target stays TargetMutable and shows its lack of a base only in the flag,
      // unless the settings treat ungrounded values as errors.
      SetStateIfChanged(*cell, target && ungrounded != S::Error ? S::TargetMutable : ungrounded);
    }
  }
}

// ---- treatments ----

void GameLogic::ApplyPlayFieldTreatments(bool skipCascade) {
  const GameSettings* settings = TryGameSettings();
  // In play modes missing settings count as Disable, the strict treatment. Cells are cleared
  // before the locks are worked out, since the locks depend on what is left.
  if (IsPlayLikeMode() && (!settings || settings->BaselessCellTreatment == BaselessCellTreatment::Disable)) {
    if (!skipCascade) CascadeClearUngroundedFilled();
    if (!generating) ApplyStrictConstructionLocks();
    return;
  }
  if (generating) return;
  // Without the strict treatment the locks are lifted, so none remains after a change of settings
  // or mode.
  for (HexaScript* cell : Cells().cells) {
    if (cell) cell->SetIsStrictConstructionLocked(false);
  }
}

HexaState GameLogic::EmptiedState(const HexaScript& cell) const {
  return cell.MyState() == S::TargetMutable || cell.IsOpenWritableTargetCell() ? S::TargetMutable : S::None;
}

void GameLogic::CascadeClearUngroundedFilled() {
  std::vector<HexaScript*> collected;
  // Emptying cells can end the error of a neighbour, which then becomes a candidate and may turn
  // out ungrounded itself. Hence the repeats, until nothing is collected or the pass limit is
  // reached.
  for (int pass = 0; pass < CascadeMaxPasses; ++pass) {
    collected.clear();
    for (HexaScript* cell : Cells().cells) {
      if (!cell || !cell->IsSet()) continue;
      const HexaState state = cell->MyState();
      // Both tests are needed, because an ungrounded target does not have the state
      // SetAndUngrounded.
      if (state == S::SetAndUngrounded || (state == S::TargetMutable && !cell->IsGrounded)) collected.push_back(cell);
    }
    if (collected.empty()) return;
    for (HexaScript* cell : collected) {
      // Asked before the text and the state change, as it judges the cell by what it still is.
      const HexaState emptied = EmptiedState(*cell);
      cell->SetText("");
      cell->IsGrounded = false;
      cell->SetMyState(emptied);
    }
    // A separate loop after all cells are empty, so no check compares against a value that is
    // about to go.
    for (HexaScript* cell : collected) CheckWithNeighbours(*cell);
    setGroundedFlagGlobally();
  }
}

void GameLogic::ApplyStrictConstructionLocks() {
  const FieldCells& field = Cells();
  const std::vector<HexaScript*>& cells = field.cells;
  const int columns = field.ColumnCount();
  // An empty cell is implied when two base cells (sources and grounded cells) complete a triple
  // with it. Asked per empty cell over its twelve triples, on the base cells' values copied to a
  // grid with a border of two free places: no bounds checks, and no cell object read twice. Runs
  // after every move, so this is the rules engine's hottest loop.
  const PaddedGrid grid = field.Padded(2);
  baseValues.assign(grid.size, std::nullopt);
  for (int x = 0; x < columns; ++x) {
    for (int i = field.columnStart[x]; i < field.columnStart[x + 1]; ++i) {
      const HexaScript* cell = cells[static_cast<size_t>(i)];
      if (cell && (cell->MyState() == S::Source || cell->IsGrounded)) {
        baseValues[static_cast<size_t>(grid.Place(x, i - field.columnStart[x]))] = cell->GetValue();
      }
    }
  }
  // The pair of the places u and v as the grid scan meets it: the cell earlier in grid order first.
  const auto connected = [&](int u, int v) {
    // Place numbers grow in grid order, so min and max restore that order; the values and the link
    // type have to be passed in the same one.
    const int first = std::min(u, v);
    const int second = std::max(u, v);
    const std::optional<int32_t>& p = baseValues[static_cast<size_t>(first)];
    const std::optional<int32_t>& q = baseValues[static_cast<size_t>(second)];
    return p && q &&
           HexaPair::HasConnectedCells(p, q,
                                       GridLinks::GetLinkValueType(grid.ShiftedX(first), grid.ShiftedY(first),
                                                                   grid.ShiftedX(second), grid.ShiftedY(second)));
  };
  const auto implied = [&](int x, int y) {
    const int p = grid.Place(x, y);
    for (const auto& [dx, dy] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}, std::pair{1, 0}}) {
      const int step = grid.Offset(dx, dy);
      // Each of the three pairs on a line contains one of the two direct neighbours, so when both
      // are empty the line cannot imply anything.
      if (!baseValues[static_cast<size_t>(p + step)] && !baseValues[static_cast<size_t>(p - step)]) continue;
      if (connected(p + step, p + 2 * step) || connected(p - step, p + step) || connected(p - step, p - 2 * step)) {
        return true;
      }
    }
    return false;
  };
  for (int x = 0; x < columns; ++x) {
    for (int i = field.columnStart[x]; i < field.columnStart[x + 1]; ++i) {
      HexaScript* cell = cells[static_cast<size_t>(i)];
      if (!cell) continue;
      // Written for every cell, so a lock disappears as soon as the cell is filled or becomes
      // implied. A cell in Conflict stays unlocked.
      cell->SetIsStrictConstructionLocked(cell->IsEditable() && cell->Text().empty() &&
                                          cell->MyState() != S::Conflict && !implied(x, i - field.columnStart[x]));
    }
  }
}

void GameLogic::ReapplyPlayFieldPresentation() {
  // Checks the whole field first and grounds it once afterwards, because grounding sorts the cells
  // by the states these checks leave. No move is recorded here.
  for (HexaScript* cell : Cells().cells) {
    if (!cell) continue;
    cell->CheckMyStatus();
    cell->RefreshPresentation();
  }
  setGroundedFlagGlobally();
  ApplyPlayFieldTreatments(false);
}

}  // namespace qm
