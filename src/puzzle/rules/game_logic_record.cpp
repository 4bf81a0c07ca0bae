// The rules engine and the game record: the creator's record follows the field, progress and
// solutions move between field and record, a stored solution can be shown read-only, and the field
// can be re-typed in another number representation.

#include <map>
#include <utility>

#include "src/puzzle/rules/game_event.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {

namespace {

using S = HexaState;
using Position = std::pair<int32_t, int32_t>;

}  // namespace

// ---- creator synchronisation ----

void GameLogic::SyncGameFromPlayField() {
  // Without a game record there is nothing to follow the field, so the edit stays on the field
  // alone.
  if (!g) return;
  GameEntries sources;
  GameEntries targets;
  for (const HexaScript* cell : Cells().cells) {
    if (!cell) continue;
    const std::optional<int32_t> value = cell->GetValue();
    if (cell->MyState() == S::Source && value) sources.push_back({cell->X(), cell->Y(), *value});
    // In the modes with located targets, a target cell is recorded whether or not it holds a
    // value: (4, 4) without one becomes {4, 4}, with a 5 it becomes {4, 4, 5}.
    if (creatorTargetingMode != TargetingMode::ValueOnly && HexaScript::IsAnyTargetState(cell->MyState())) {
      targets.push_back(value ? GameEntry{cell->X(), cell->Y(), *value} : GameEntry{cell->X(), cell->Y()});
    }
  }
  // Sources are rebuilt from scratch in the order of the cell list, while the targets below go
  // through a merge because their order decides which one comes next.
  g->s = std::move(sources);
  g->tm = creatorTargetingMode;
  if (creatorTargetingMode == TargetingMode::ValueOnly) {
    // Value-only targets have no cell to be read from, so a list of that kind is left as it is and
    // any other kind is emptied.
    if (!IsAllValueOnlyTargets(g->t)) g->t.clear();
  } else {
    g->t = MergeTargetsPreservingOrder(g->t, targets);
  }
  // Any edit invalidates a stored solution.
  g->sol.reset();
}

// The collected list decides which targets exist and what they hold, and the previous list only
// decides their order. With previous {5,5}, {1,1} and collected {1,1}, {4,4}, {5,5} the result is
// {5,5}, {1,1}, {4,4}.
GameEntries GameLogic::MergeTargetsPreservingOrder(const GameEntries& previous, const GameEntries& collected) {
  std::map<Position, const GameEntry*> byPosition;
  // The map points into `collected`, which must stay unchanged during the call. If a position
  // occurs twice there, the later entry wins.
  for (const GameEntry& entry : collected) {
    if (entry.size() >= 2) byPosition[{entry[0], entry[1]}] = &entry;
  }
  GameEntries merged;
  PositionSet taken;
  const auto take = [&](const GameEntry& entry) {
    if (entry.size() < 2) return;
    const Position position{entry[0], entry[1]};
    const auto found = byPosition.find(position);
    if (found != byPosition.end() && taken.insert(position).second) merged.push_back(*found->second);
  };
  // Existing targets keep their order and pick up the field's values; new ones follow.
  for (const GameEntry& entry : previous) take(entry);
  // Targets already placed by the first pass are in `taken`, so this pass adds only the new ones.
  for (const GameEntry& entry : collected) take(entry);
  return merged;
}

// The target list is dropped only when it is of the other kind than the new mode needs. A change
// between the two located modes keeps it, and a stored solution falls together with the list.
void GameLogic::SetCreatorTargetingMode(TargetingMode mode) {
  const TargetingMode previous = creatorTargetingMode;
  creatorTargetingMode = mode;
  if (g) g->tm = mode;
  bool dropTargets = false;
  if (mode == TargetingMode::ValueOnly) {
    ClearAllTargetCellsOnPlayField();
    dropTargets = g && previous != TargetingMode::ValueOnly && !IsAllValueOnlyTargets(g->t);
  } else {
    dropTargets = g && previous == TargetingMode::ValueOnly && IsAllValueOnlyTargets(g->t);
  }
  if (!dropTargets) return;
  g->t.clear();
  g->sol.reset();
}

void GameLogic::ClearAllTargetCellsOnPlayField() {
  for (HexaScript* cell : Cells().cells) {
    if (!cell || !HexaScript::IsAnyTargetState(cell->MyState())) continue;
    cell->IsGrounded = false;
    // A cell that shows a value keeps it as an ordinary set cell, while an empty one loses its
    // role altogether.
    cell->SetMyState(cell->Text().empty() ? S::None : S::Set);
  }
}

void GameLogic::ApplyCreatorValueOnlyTargetsFromText(std::string_view text) {
  if (!g || creatorTargetingMode != TargetingMode::ValueOnly) return;
  // The text is read in the game's own representation, which need not be the active one.
  g->t = CreatorTargeting::ToValueOnlyTargets(CreatorTargeting::ParseCommaSeparatedValues(text, &g->Representation()));
  g->sol.reset();
}

// ---- solution and progress ----

bool GameLogic::CheckSolutionAndWriteToGame() {
  if (!g) return false;
  // The old solution goes first, so each false return below leaves the record without one.
  g->sol.reset();
  if (!HasCompleteSolutionOnField()) return false;
  GameEntries solution;
  PositionSet seen;
  // Paths are added target by target. `seen` is shared by all of them, so a cell used for two
  // targets is stored once, at its first place.
  for (int32_t i = 0; i < g->TargetCount(); ++i) {
    HexaScript* cell = GetTargetCell(i);
    if (!cell) return false;
    // The path has to be computed before it is sorted, and AppendPathCells then copies it in the
    // order these two calls leave behind.
    CalculatePathOfTargetCell(cell);
    SortPathCalculateComplexity(cell);
    AppendPathCells(*cell, solution, seen);
  }
  g->sol = std::move(solution);
  return true;
}

void GameLogic::AppendPathCells(const HexaScript& target, GameEntries& solution, PositionSet& seen) {
  for (const CellRef& cell : target.Path) {
    if (!cell) continue;
    const std::optional<int32_t> value = cell->GetValue();
    // The value is tested before the insert, so a cell without one does not mark its position as
    // seen.
    if (value && seen.insert({cell->X(), cell->Y()}).second) solution.push_back({cell->X(), cell->Y(), *value});
  }
}

// Returns nothing both for a solved field, whose values belong in the solution, and for a field
// without progress.
std::optional<GameEntries> GameLogic::StateCellsForSave() const {
  if (HasCompleteSolutionOnField()) return std::nullopt;
  GameEntries cells = CollectStateCellsFromPlayField();
  if (cells.empty()) return std::nullopt;
  return cells;
}

GameEntries GameLogic::CollectStateCellsFromPlayField() const {
  GameEntries progress;
  // Targets without a required value are the player's to fill.
  const bool freeTargets = g && g->TargetExists() && !g->HasRequiredTargetValue(0);
  for (const HexaScript* cell : Cells().cells) {
    if (!cell) continue;
    const HexaState state = cell->MyState();
    if (state == S::Source || state == S::FutureTarget) continue;
    // A reached target with a position is left out. A value-only target's cell passes this test,
    // since the record's target list does not name its position.
    if (state == S::TargetAchieved && IsLocatedTargetCell(cell)) continue;
    if (state == S::Target && !freeTargets) continue;
    if (const std::optional<int32_t> value = cell->GetValue()) progress.push_back({cell->X(), cell->Y(), *value});
  }
  return progress;
}

bool GameLogic::HasStateCellsOnField() const { return !CollectStateCellsFromPlayField().empty(); }

// Solution and progress exclude each other in the record: a solved field drops `st`, and otherwise
// CheckSolutionAndWriteToGame has already emptied `sol`.
void GameLogic::CaptureSolutionOrStateIntoCurrentGame() {
  if (!g) return;
  if (CheckSolutionAndWriteToGame()) {
    g->st.reset();
    return;
  }
  GameEntries progress = CollectStateCellsFromPlayField();
  if (progress.empty()) {
    g->st.reset();
  } else {
    g->st = std::move(progress);
  }
}

void GameLogic::ApplySolutionCellsToPlayField(const std::optional<GameEntries>& cells) {
  if (!cells || cells->empty() || !Ha()) return;
  const bool requiredFirstTarget = g && g->HasRequiredTargetValue(0);
  HexaScript* last = nullptr;
  for (const GameEntry& entry : *cells) {
    // An entry needs column, row and value, so {7, 7} is passed over.
    if (entry.size() <= 2) continue;
    HexaScript* cell = Cells().At(entry[0], entry[1]);
    if (!cell) continue;
    const HexaState state = cell->MyState();
    if (state == S::Source || state == S::FutureTarget || state == S::TargetAchieved) continue;
    // The first target decides for all of them: if it has a required value, cells in the state
    // Target keep their text.
    if (state == S::Target && requiredFirstTarget) continue;
    cell->SetText(NumberSet::FormatActive(entry[2]));
    cell->SetMyState(state == S::Target || state == S::TargetMutable ? S::TargetMutable : S::Set);
    last = cell;
  }
  // The other written cells take part in grounding with the state Set.
  if (last) {
    // One ProcessCell call on the last written cell stands for the whole batch. If no cell was
    // written, only the grounding is worked out anew.
    ProcessCell(last);
  } else {
    setGroundedFlagGlobally();
  }
}

void GameLogic::ClearPlayerSetCellValues() {
  for (HexaScript* cell : Cells().cells) {
    if (!cell || !cell->IsSet()) continue;
    // The state to fall back to is worked out while the cell still has its old text and state.
    const HexaState emptied = EmptiedState(*cell);
    cell->SetText("");
    cell->IsGrounded = false;
    cell->SetMyState(emptied);
  }
}

void GameLogic::LockAllPlayFieldCellsForShowSolution() {
  for (HexaScript* cell : Cells().cells) {
    if (!cell) continue;
    cell->SetIsStrictConstructionLocked(true);
    cell->RefreshPresentation();
  }
}

// The order matters: the player's values go first, then the stored solution is written, then the
// targets are completed, and the lock on the cells comes last.
void GameLogic::EnterShowSolutionMode() {
  if (!g || !g->sol || g->sol->empty()) return;
  ClearPlayerSetCellValues();
  ApplySolutionCellsToPlayField(g->sol);
  // Required target values come from the target list, because ApplySolutionCellsToPlayField may
  // have skipped those cells.
  for (const GameEntry& entry : g->t) {
    if (entry.size() < 3) continue;
    HexaScript* cell = Cells().At(entry[0], entry[1]);
    if (!cell) continue;
    cell->SetText(NumberSet::FormatActive(entry[2]));
    const HexaState state = cell->MyState();
    if (state == S::TargetMutable || state == S::FutureTarget || state == S::TargetAchieved) {
      cell->SetMyState(S::Target);
    } else {
      cell->RefreshPresentation();
    }
  }
  // A value-only target has no cell of its own, so the cell that fulfils it is looked up among the
  // values just written.
  if (g->TargetExists() && !g->HasTargetLocation(0)) {
    if (HexaScript* winner = FindValueOnlyWinningCell(currentTargetIndex)) winner->SetMyState(S::Target);
  }
  showSolutionMode = true;
  LockAllPlayFieldCellsForShowSolution();
}

// ---- representation switch ----

std::vector<int32_t> GameLogic::CollectPlayFieldIntegerValues() const {
  std::vector<int32_t> values;
  for (const HexaScript* cell : Cells().cells) {
    if (!cell) continue;
    if (const std::optional<int32_t> value = cell->GetValue()) values.push_back(*value);
  }
  return values;
}

void GameLogic::ReformatPlayFieldTo(const NumberRepresentation::Spec* representation) {
  if (!representation || !Ha()) return;
  std::vector<std::pair<HexaScript*, int>> kept;
  // This reference must go on naming the old representation after SetActive, because the move
  // log's texts are parsed through it further down.
  const NumberRepresentation::Spec& active = NumberRepresentation::Active();
  for (HexaScript* cell : Cells().cells) {
    int value = 0;
    // Values are taken before the switch. In base 10 the text "21" is 21, but read as base 16 it
    // would be 33.
    if (cell && !cell->Text().empty() && active.TryParse(cell->Text(), value)) kept.emplace_back(cell, value);
  }
  NumberRepresentation::SetActive(representation);
  for (const auto& [cell, value] : kept) cell->SetText(representation->Format(value));
  // Texts the current representation cannot read are kept as they stand.
  ctr.MoveLog().RetextRecordedValues([&](const std::string& text) {
    int value = 0;
    return !text.empty() && active.TryParse(text, value) ? representation->Format(value) : text;
  });
  if (kept.empty()) return setGroundedFlagGlobally();
  // A re-check, not a move: the last undo's group is not applied again and nothing is recorded.
  if (!IsFrozen()) RecheckCell(*kept.back().first, false);
}

}  // namespace qm
