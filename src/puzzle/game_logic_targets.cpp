// The rules engine: targets, the win check, derivation paths and their complexity, the next target,
// the end of the game with its score and archive post, and the move sound.

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/online_services.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/field_script.h"
#include "src/puzzle/game_event.h"
#include "src/puzzle/game_list.h"
#include "src/puzzle/game_logic.h"
#include "src/puzzle/bars_services.h"
#include "src/puzzle/records_services.h"
#include "src/puzzle/hexa_pair.h"
#include "src/puzzle/hexa_script.h"
#include "src/puzzle/score_award.h"

namespace qm {

namespace {

using S = HexaState;

// With no settings object every value passes, so callers can hand over the result of
// TryGameSettings() unchecked.
bool Allowed(const GameSettings* settings, int32_t value) { return !settings || settings->IsAllowedCellValue(value); }

// Null cells are skipped and the order of first insertion is kept, so callers can pass a lookup's
// result directly. The search is linear, which suits lists about as long as the target list.
template <class T>
void AppendUnique(std::vector<T*>& cells, T* cell) {
  if (cell && std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
}

// Appends a cell that sorts after the path's last one, in a spare node when there is one.
void AddToPath(HexaCellSet& path, HexaScript* cell, std::vector<HexaCellSet::node_type>& spareNodes) {
  // The hint at path.end() makes the insertion cheap only when the cell really sorts last, so
  // callers must add cells in the set's own order.
  if (spareNodes.empty()) {
    path.insert(path.end(), CellRef(cell));
    return;
  }
  HexaCellSet::node_type node = std::move(spareNodes.back());
  spareNodes.pop_back();
  // A node's key may be changed only while the node is outside a set, hence the assignment before
  // the insert.
  node.value() = CellRef(cell);
  path.insert(path.end(), std::move(node));
}

// The order is whatever the path's set uses at the moment: grid order after
// CalculatePathOfTargetCell, level order once SortPathCalculateComplexity has replaced the set.
std::vector<CellRef> PathInOrder(const HexaScript& cell) { return {cell.Path.begin(), cell.Path.end()}; }

// Waits for the server's answer; the local total is saved already, so a failure is only logged.
eng::Routine AnonymousScorePushRoutine(std::string installationId, int64_t totalScore) {
  // These locals live in the coroutine frame, so the callback may write to them by reference while
  // the routine is suspended. If the callback never runs, answered stays false and the push is
  // logged as failed with "unknown".
  bool answered = false;
  bool hasProfile = false;
  ApiResult result;
  co_await OnlineServices::Current().PutScore(std::move(installationId), totalScore,
                                              [&](ApiResult answer, bool profile) {
                                                answered = true;
                                                result = std::move(answer);
                                                hasProfile = profile;
                                              });
  if (answered && result.Success && hasProfile) co_return;
  const std::string detail = answered && !result.ErrorDetail.empty() ? result.ErrorDetail : "unknown";
  eng::Log::Warning("Anonymous score push failed: " + detail);
}

}  // namespace

void GameLogic::StartOnDispatcher(eng::Routine routine) const {
  // Without a routine host the routine is dropped, so nothing that must happen may depend on it.
  if (eng::Component* host = ctr.RoutineHost()) host->StartRoutine(std::move(routine));
}

// An empty result means two things to the callers: a target with a location then accepts any
// allowed value, while a target without one has no winning cell.
std::optional<int32_t> GameLogic::RequiredTargetValue(int32_t index) const {
  if (!g || !g->HasRequiredTargetValue(index)) return std::nullopt;
  return g->getTargetValue(index);
}

// ---- targets ----

HexaScript* GameLogic::GetTargetCell(int32_t index) const {
  if (!g || index < 0 || index >= g->TargetCount()) return nullptr;
  const GameEntry& entry = g->t[static_cast<size_t>(index)];
  // A one-element entry names no place, so its cell is searched for by value and can differ from
  // move to move. Longer entries start with column and row: {3, 4, ...} is the cell at column 3,
  // row 4.
  if (entry.size() == 1) return FindValueOnlyWinningCell(index);
  return entry.size() >= 2 ? Cells().At(entry[0], entry[1]) : nullptr;
}

std::vector<HexaScript*> GameLogic::GetAllLocatedTargetCells() const {
  std::vector<HexaScript*> cells;
  if (!g) return cells;
  for (const GameEntry& entry : g->t) {
    if (entry.size() >= 2) AppendUnique(cells, Cells().At(entry[0], entry[1]));
  }
  return cells;
}

bool GameLogic::IsLocatedTargetCell(const HexaScript* cell) const {
  if (!cell || !g) return false;
  return std::any_of(g->t.begin(), g->t.end(), [cell](const GameEntry& entry) {
    return entry.size() >= 2 && entry[0] == cell->X() && entry[1] == cell->Y();
  });
}

bool GameLogic::IsAllValueOnlyTargets(const GameEntries& t) {
  // The empty list is excluded explicitly, because all_of is true for it and a game without
  // targets would pass as a value-only one.
  return !t.empty() && std::all_of(t.begin(), t.end(), [](const GameEntry& entry) { return entry.size() == 1; });
}

// Tests presence only, not whether the value is derived from grounded cells;
// FindValueOnlyWinningCell makes that stricter test. Source cells do not count, since the player
// did not produce them.
bool GameLogic::ValueOnlyValueExistsOnField(int32_t value) const {
  const std::vector<HexaScript*>& cells = Cells().cells;
  return std::any_of(cells.begin(), cells.end(), [value](const HexaScript* cell) {
    return cell && cell->MyState() != S::Source && cell->GetValue() == value;
  });
}

// With targets {8}, {13}, {21} and only 8 and 21 on the field the result is 1. When nothing is
// missing it is the last index, so currentTargetIndex stays valid; the result alone therefore does
// not tell a complete field from one lacking just the last target.
int32_t GameLogic::FirstMissingValueOnlyTargetIndex() const {
  if (!g || !g->TargetExists()) return 0;
  for (int32_t i = 0; i < g->TargetCount(); ++i) {
    const std::optional<int32_t> value = RequiredTargetValue(i);
    if (value && !ValueOnlyValueExistsOnField(*value)) return i;
  }
  return g->TargetCount() - 1;
}

HexaScript* GameLogic::FindValueOnlyWinningCell(int32_t index) const {
  const std::optional<int32_t> value = RequiredTargetValue(index);
  const GameSettings* settings = TryGameSettings();
  if (!value || !Allowed(settings, *value)) return nullptr;
  // The first match in field order wins, so the same field gives the same cell on each call.
  for (HexaScript* cell : Cells().cells) {
    if (cell && cell->MyState() != S::Source && cell->GetValue() == *value &&
        CellHasValidFibImplication(cell, *value, settings)) {
      return cell;
    }
  }
  return nullptr;
}

std::vector<HexaScript*> GameLogic::GetAllValueOnlyWinningCells() const {
  std::vector<HexaScript*> cells;
  if (!g) return cells;
  // Two targets asking for the same value find the same cell, so the list can be shorter than the
  // target list.
  for (int32_t i = 0; i < g->TargetCount(); ++i) AppendUnique(cells, FindValueOnlyWinningCell(i));
  return cells;
}

void GameLogic::SyncValueOnlyTargetProgressFromField(bool allowIntermediateBlink) {
  if (!g || !IsAllValueOnlyTargets(g->t)) return;
  const int32_t previous = currentTargetIndex;
  // Progress goes by presence of the values, whereas the winners collected below must also be
  // derived from grounded pairs. The two can disagree for a while.
  currentTargetIndex = FirstMissingValueOnlyTargetIndex();

  std::vector<HexaScript*> winners;
  std::vector<HexaScript*> newWinners;
  for (int32_t i = 0; i < g->TargetCount(); ++i) {
    HexaScript* winner = FindValueOnlyWinningCell(i);
    if (!winner) continue;
    // Cells that were already achieved are recorded here too; otherwise the second loop would take
    // their state away.
    AppendUnique(winners, winner);
    if (winner->MyState() == S::TargetAchieved) continue;
    winner->IsGrounded = true;
    winner->SetMyState(S::TargetAchieved);
    newWinners.push_back(winner);
  }
  // A value the player changed no longer counts.
  bool fellBack = false;
  for (HexaScript* cell : Cells().cells) {
    if (!cell || cell->MyState() != S::TargetAchieved ||
        std::find(winners.begin(), winners.end(), cell) != winners.end()) {
      continue;
    }
    // Uses the grounded flag as it stands; setGroundedFlagGlobally runs afterwards, once all
    // states have settled.
    cell->SetMyState(cell->IsGrounded ? S::SetAndGrounded : S::Set);
    fellBack = true;
  }

  if (!newWinners.empty() || fellBack) {
    setGroundedFlagGlobally();
    ApplyPlayFieldTreatments(true);
  }
  if (fellBack || previous != currentTargetIndex || !newWinners.empty()) {
    BarsServices::Current().AwardsBarRefreshTargetChip();
  }
  // The blink for a partial success is skipped when the whole field is solved, because
  // FinishWonGame starts its own blink then.
  if (allowIntermediateBlink && !newWinners.empty() && !HasCompleteSolutionOnField() && TryGameSettings()) {
    HexaScript* last = newWinners.back();
    // StartIntermediateBlink copies the cell's path into its request, so the path has to be
    // computed first.
    CalculatePathOfTargetCell(last);
    StopIntermediateBlink();
    StartIntermediateBlink(*last);
  }
}

// ---- win check ----

bool GameLogic::CellHasValidFibImplication(const HexaScript* cell, int32_t value, const GameSettings* settings) {
  if (!cell || !cell->MyFieldScript()) return false;
  bool considered = false;
  // Every pair whose two cells are grounded must confirm the value; one contradiction is enough to
  // reject it. If one such pair implies 8 and another 13, neither value is valid. Pairs with an
  // ungrounded cell are ignored.
  for (const HexaPair& pair : cell->GetAssociatedPairList()) {
    if (!PairIsGroundedOrSource(pair)) continue;
    considered = true;
    const std::optional<int32_t> implied = pair.GetAssociatedValue();
    // A diagonal whose quotient is not unique implies nothing, but may still hold.
    const bool confirms = implied ? *implied == value && Allowed(settings, *implied)
                                  : Allowed(settings, value) && pair.AssociatedEquationHolds(value);
    if (!confirms) return false;
  }
  // A cell without a grounded pair is not derived from anything, so it is rejected rather than
  // accepted for lack of contradiction.
  return considered;
}

bool GameLogic::hasValidSolutionOnField(int32_t index) const {
  if (!g || index < 0 || index >= g->TargetCount()) return false;
  if (!g->HasTargetLocation(index)) return FindValueOnlyWinningCell(index) != nullptr;
  const GameEntry& entry = g->t[static_cast<size_t>(index)];
  const HexaScript* cell = Cells().At(entry[0], entry[1]);
  // An empty target cell has no value and so counts as unsolved, whatever its neighbours imply.
  const std::optional<int32_t> value = cell ? cell->GetValue() : std::nullopt;
  if (!value) return false;
  if (const std::optional<int32_t> required = RequiredTargetValue(index); required && *required != *value) return false;
  const GameSettings* settings = TryGameSettings();
  return Allowed(settings, *value) && CellHasValidFibImplication(cell, *value, settings);
}

bool GameLogic::HasCompleteSolutionOnField() const {
  // Without this test a game with no targets would count as solved, since the loop below would
  // find nothing wrong.
  if (!g || !g->TargetExists()) return false;
  for (int32_t i = 0; i < g->TargetCount(); ++i) {
    if (!hasValidSolutionOnField(i)) return false;
  }
  return true;
}

bool GameLogic::checkEndOfGame() const {
  if (IsCreatorMode() || !ctr.HasDispatcher() || !g) return false;
  // Value-only targets can be met in any order, so they must all hold together. Otherwise only the
  // current target is tested, as HandleReachedTarget advances through the list one target at a
  // time.
  return IsAllValueOnlyTargets(g->t) ? HasCompleteSolutionOnField() : hasValidSolutionOnField(currentTargetIndex);
}

// ---- derivation paths and complexity ----

void GameLogic::CalculatePathOfTargetCell(HexaScript* target) {
  // Searches breadth-first by level. Sources are level 0, and a cell gets level n when a pair for
  // it has one member at level n-1 and the other already derived. Each path is a bit set over cell
  // indices, so joining two paths is a bitwise OR. With a target the search ends after the
  // target's level, leaving later cells at Lev -1 with empty paths; with null it runs until
  // nothing more can be derived.
  const FieldCells& field = Cells();
  const std::vector<HexaScript*>& cells = field.cells;
  const size_t count = cells.size();
  // Rounds up to whole 64-bit words: 100 cells need 2 words per path.
  const size_t words = (count + 63) / 64;
  const GameSettings* settings = TryGameSettings();
  constexpr int kLeftOut = -2;
  constexpr int kUnderived = -1;

  // level: a cell's derivation level, kUnderived for a candidate; pathBits: each cell's path.
  level.assign(count, kLeftOut);
  pathBits.assign(count * words, 0);
  // The old paths' nodes hold the new paths: each move recomputes every path, and allocating their
  // nodes anew was a good part of the search.
  PathSearchScratch& scratch = pathScratch;
  std::vector<HexaCellSet::node_type> spareNodes;
  std::vector<int>& candidates = scratch.candidates;
  candidates.clear();
  for (size_t i = 0; i < count; ++i) {
    HexaScript* cell = cells[i];
    if (!cell) continue;
    const HexaState state = cell->MyState();
    // These cells stay at kLeftOut, which fails the level test below, so no derivation can rest on
    // them.
    if (state == S::Error || state == S::FutureTarget) continue;
    const std::optional<int32_t> value = cell->GetValue();
    // An empty target still takes part, so its level and path are known before the player fills
    // it. Other empty cells do not.
    if (!value && state != S::TargetMutable && state != S::Target) continue;
    while (!cell->Path.empty()) spareNodes.push_back(cell->Path.extract(cell->Path.begin()));
    // Assigning a fresh set also resets the comparator. SortPathCalculateComplexity may have left
    // one that orders by level, and the final loop adds cells in grid order.
    cell->Path = HexaCellSet();
    if (state == S::Source) {
      cell->Lev = 0;
      // A source's path bits stay zero, so sources never appear in a path. A cell derived from two
      // sources has just itself in its path.
      level[i] = 0;
      continue;
    }
    cell->Lev = -1;
    level[i] = kUnderived;
    // A value the settings reject is never derived.
    if (!value || Allowed(settings, *value)) candidates.push_back(static_cast<int>(i));
  }

  // The pairs of each candidate as cell indices; they do not change during the search.
  std::vector<std::pair<int, int>>& pairs = scratch.pairs;
  std::vector<size_t>& pairStart = scratch.pairStart;
  pairs.clear();
  pairStart.clear();
  // The pairs as HexaScript::GetAssociatedPairs finds them, read from the counting cells' indices
  // on a grid with a border of two free places: each move searches again, over every filled cell.
  const PaddedGrid grid = field.Padded(2);
  std::vector<int>& counting = scratch.countingIndex;
  // -1 marks the border and every place without a counting cell, so the offset lookups below need
  // no range checks of their own.
  counting.assign(grid.size, -1);
  for (int x = 0; x < field.ColumnCount(); ++x) {
    // Column x owns the indices from columnStart[x] up to, but not including, columnStart[x + 1].
    // With starts {0, 4, 9}, index 6 is column 1, row 2.
    for (int i = field.columnStart[x]; i < field.columnStart[x + 1]; ++i) {
      const HexaScript* cell = cells[static_cast<size_t>(i)];
      if (cell && cell->CountsAsTripleBase()) {
        counting[static_cast<size_t>(grid.Place(x, i - field.columnStart[x]))] = i;
      }
    }
  }
  for (const int x : candidates) {
    // Recorded before either way of collecting pairs, so pairStart keeps one entry per candidate.
    // Candidate k owns the pairs from pairStart[k] to just before pairStart[k + 1].
    pairStart.push_back(pairs.size());
    const HexaScript& cell = *cells[static_cast<size_t>(x)];
    // If the cell's coordinates lead to another index, the grid cannot stand for this cell, and
    // its pairs are asked from the cell itself.
    if (field.IndexOf(cell.X(), cell.Y()) != x) {
      for (const AssociatedPairs::Pair& pair : cell.GetAssociatedPairs()) {
        pairs.emplace_back(field.IndexOf(*pair.as1), field.IndexOf(*pair.as2));
      }
      continue;
    }
    const int at = grid.Place(cell.X(), cell.Y());
    for (const auto& [first, second] : HexaScript::AssociatedPairOffsets) {
      const int a = counting[static_cast<size_t>(at + grid.Offset(first.x, first.y))];
      const int b = a >= 0 ? counting[static_cast<size_t>(at + grid.Offset(second.x, second.y))] : -1;
      if (b >= 0) pairs.emplace_back(a, b);
    }
  }
  // The closing entry gives the last candidate an end, as the search reads pairStart[k + 1].
  pairStart.push_back(pairs.size());

  const int targetIndex = target ? field.IndexOf(*target) : -1;
  // Maps a negative index to kLeftOut, so a pair with a cell not on the field is skipped before
  // its index is used on pathBits.
  const auto levelOf = [&](int i) { return i >= 0 ? level[static_cast<size_t>(i)] : kLeftOut; };
  std::vector<int>& reached = scratch.reached;
  std::vector<uint64_t>& reachedBits = scratch.reachedBits;
  std::vector<uint64_t>& offered = scratch.offered;
  std::vector<uint64_t>& shortest = scratch.shortest;
  offered.assign(words, 0);
  shortest.assign(words, 0);
  // Terminates because each further round needs at least one newly derived candidate, and a
  // derived cell is never visited again.
  for (int n = 1;; ++n) {
    reached.clear();
    reachedBits.clear();
    for (size_t k = 0; k < candidates.size(); ++k) {
      const int x = candidates[k];
      if (level[static_cast<size_t>(x)] != kUnderived) continue;
      int best = -1;
      for (size_t p = pairStart[k]; p < pairStart[k + 1]; ++p) {
        const auto [a, b] = pairs[p];
        const int la = levelOf(a);
        const int lb = levelOf(b);
        // One cell from the last level, the other derived.
        if (!((la == n - 1 && lb >= 0) || (lb == n - 1 && la >= 0))) continue;
        int size = 0;
        for (size_t w = 0; w < words; ++w) {
          // The union counts a shared cell once: {C, D} and {C, E} plus the new cell make a path
          // of 4, not 5.
          offered[w] = pathBits[static_cast<size_t>(a) * words + w] | pathBits[static_cast<size_t>(b) * words + w];
          // Adds the cell itself to its path. Index 70 is bit 6 of word 1.
          if (w == static_cast<size_t>(x) / 64) offered[w] |= uint64_t{1} << (x % 64);
          size += std::popcount(offered[w]);
        }
        // The first of the shortest paths, in pair order.
        if (best >= 0 && size >= best) continue;
        best = size;
        // Swapping keeps the best path without copying; the old contents left in offered are fully
        // overwritten by the next pair.
        shortest.swap(offered);
      }
      if (best < 0) continue;
      reached.push_back(x);
      // One row of words per entry of reached, in the same order, which is how the loop below
      // finds the path of entry j.
      reachedBits.insert(reachedBits.end(), shortest.begin(), shortest.end());
    }
    // Cells of this level were not used for others of the same level.
    for (size_t j = 0; j < reached.size(); ++j) {
      const auto x = static_cast<size_t>(reached[j]);
      level[x] = n;
      cells[x]->Lev = n;
      std::copy_n(reachedBits.begin() + static_cast<std::ptrdiff_t>(j * words), words,
                  pathBits.begin() + static_cast<std::ptrdiff_t>(x * words));
    }
    if (reached.empty() || std::find(reached.begin(), reached.end(), targetIndex) != reached.end()) break;
  }

  for (size_t i = 0; i < count; ++i) {
    // Sources, underived cells and those left out get no path from this search.
    if (level[i] < 1) continue;
    // The generator reads the target's path only.
    if (generating && static_cast<int>(i) != targetIndex) continue;
    HexaCellSet& path = cells[i]->Path;
    // Set bits only, in ascending order (grid order): a path holds few of the field's cells.
    for (size_t w = 0; w < words; ++w) {
      // bits &= bits - 1 clears the lowest set bit, and countr_zero reads its position: 10100 in
      // binary gives 2, then 4. The ascending order is what AddToPath's hint relies on.
      for (uint64_t bits = pathBits[i * words + w]; bits != 0; bits &= bits - 1) {
        const size_t j = w * 64 + static_cast<size_t>(std::countr_zero(bits));
        AddToPath(path, cells[j], spareNodes);
      }
    }
  }
}

int32_t GameLogic::SortPathCalculateComplexity(HexaScript* cell) {
  if (!cell || cell->Path.empty()) return 0;
  // Ordering by level reads each member's Lev, so CalculatePathOfTargetCell must have run first,
  // and the levels must not change while the sorted set is still searched or inserted into.
  HexaCellSet byLevel(HexaCellOrder::ByLevel());
  for (const CellRef& member : cell->Path) {
    if (member) byLevel.insert(member);
  }
  cell->Path = std::move(byLevel);
  std::map<int32_t, int64_t> perLevel;
  for (const CellRef& member : cell->Path) ++perLevel[member->Lev];
  int64_t complexity = 0;
  // A level with k cells adds 1 + 2 + ... + k, so wide levels cost more than long chains. Levels
  // holding 1, 3 and 2 cells give 1 + 6 + 3 = 10. The sum is 64-bit and is capped on return.
  for (const auto& [lev, k] : perLevel) complexity += k * (k + 1) / 2;
  return static_cast<int32_t>(std::min<int64_t>(complexity, std::numeric_limits<int32_t>::max()));
}

// ---- next target and focus ----

void GameLogic::StartIntermediateBlink(HexaScript& reached) {
  EndOfGameBlinkRequest request;
  request.path = PathInOrder(reached);
  request.target = CellRef(&reached);
  request.pathBlinkCycles = IntermediateBlinkCycles;
  // Each start makes earlier callbacks stale. If blink 1 ends while blink 2 is running, 1 no
  // longer matches and the handle of blink 2 is kept.
  const uint64_t generation = ++intermediateBlinkGeneration;
  // The weak pointer is tested before any member is read, since the blink may finish after this
  // object is gone.
  request.onFinished = [weak = std::weak_ptr<int>(alive), this, generation] {
    if (!weak.expired() && generation == intermediateBlinkGeneration) OnIntermediateTargetBlinkFinished();
  };
  currentIntermediateBlinkCoroutine = ctr.StartEndOfGameBlink(std::move(request));
}

void GameLogic::StopIntermediateBlink() {
  // The member is emptied before Stop is called, so a callback fired from within Stop finds no
  // handle, while the local pointer keeps the blink alive until the call returns.
  if (std::shared_ptr<IEndOfGameBlink> blink = std::exchange(currentIntermediateBlinkCoroutine, nullptr)) blink->Stop();
}

void GameLogic::OnIntermediateTargetBlinkFinished() { currentIntermediateBlinkCoroutine.reset(); }

void GameLogic::PromoteCurrentTargetAndAdvance(HexaScript* reached) {
  if (!reached) return;
  reached->IsGrounded = true;
  reached->SetMyState(S::TargetAchieved);
  // Stays in range because HandleReachedTarget comes here only when a further target exists.
  ++currentTargetIndex;
  if (g && g->HasTargetLocation(currentTargetIndex)) {
    const GameEntry& next = g->t[static_cast<size_t>(currentTargetIndex)];
    if (HexaScript* cell = Cells().At(next[0], next[1])) {
      // The player now writes this target.
      cell->SetText("");
      // Until it is reached, the newly opened target must not support other cells:
      // CellIsGroundedOrSource would accept it by this flag alone.
      cell->IsGrounded = false;
      cell->SetMyState(S::TargetMutable);
    }
  }
  // The reached target now counts in its neighbours' triples.
  CheckWithNeighbours(*reached);
  BarsServices::Current().AwardsBarRefreshTargetChip();
  setGroundedFlagGlobally();
  ApplyPlayFieldTreatments(false);
  // A blink still running from an earlier target goes on.
  StartIntermediateBlink(*reached);
}

// Succeeds only if all pairs, grounded or not, imply one and the same allowed value. Pairs
// implying 5 and 5 give 5; 5 and 8, or a pair that implies nothing, fail. On failure the outputs
// stay 0 and false.
bool GameLogic::TryGetUniqueImpliedThreeGroupValue(const HexaScript* cell, const GameSettings* settings, int32_t& value,
                                                   bool& reachableFromGrounded) {
  value = 0;
  reachableFromGrounded = false;
  if (!cell) return false;
  const std::vector<HexaPair> pairs = cell->GetAssociatedPairList();
  if (pairs.empty()) return false;
  std::optional<int32_t> common;
  bool reachable = false;
  for (const HexaPair& pair : pairs) {
    const std::optional<int32_t> implied = pair.GetAssociatedValue();
    if (!implied || !Allowed(settings, *implied) || (common && *common != *implied)) return false;
    common = implied;
    // One grounded pair is enough here, whereas the value itself needs the agreement of every
    // pair.
    reachable = reachable || PairIsGroundedOrSource(pair);
  }
  value = *common;
  reachableFromGrounded = reachable;
  return true;
}

HexaScript* GameLogic::GetReadyAutoFocusTarget() const {
  if (showSolutionMode || !IsPlayerMode() || !g || !g->HasTargetLocation(currentTargetIndex)) return nullptr;
  HexaScript* cell = GetTargetCell(currentTargetIndex);
  // A target that already holds text is left alone, so the focus does not jump to a cell the
  // player has filled.
  if (!cell || !cell->Text().empty() || cell->IsStrictConstructionLocked()) return nullptr;
  if (cell->MyState() != S::TargetMutable && !cell->IsOpenWritableTargetCell()) return nullptr;
  const GameSettings* settings = TryGameSettings();
  int32_t value = 0;
  bool reachable = false;
  if (!TryGetUniqueImpliedThreeGroupValue(cell, settings, value, reachable) || !reachable) return nullptr;
  if (!Allowed(settings, value)) return nullptr;
  const std::optional<int32_t> required = RequiredTargetValue(currentTargetIndex);
  // If the game prescribes a value, the implied one must equal it; otherwise the focus would
  // invite a losing entry.
  return !required || *required == value ? cell : nullptr;
}

void GameLogic::TryAutoFocusReadyTarget() {
  if (HexaScript* ready = GetReadyAutoFocusTarget()) ctr.FocusPlayFieldCell(ready);
}

bool GameLogic::CellIsGroundedOrSource(const HexaScript* cell) {
  // Sources and achieved targets count as grounded whatever their flag says.
  return cell && (cell->IsGrounded || cell->MyState() == S::Source || cell->MyState() == S::TargetAchieved);
}

bool GameLogic::PairIsGroundedOrSource(const HexaPair& pair) {
  return CellIsGroundedOrSource(pair.as1.get()) && CellIsGroundedOrSource(pair.as2.get());
}

// ---- reached target and the end of the game ----

void GameLogic::HandleReachedTarget() {
  if (!g) return;
  const bool valueOnly = IsAllValueOnlyTargets(g->t);
  // For a target with a location the cell is returned whatever it holds, so the win check must
  // have passed before this call. In a value-only game the last target's cell stands for the whole
  // solution.
  HexaScript* reached = valueOnly ? FindValueOnlyWinningCell(g->TargetCount() - 1) : GetTargetCell(currentTargetIndex);
  if (!reached) return;
  if (!g->HasTargetLocation(currentTargetIndex) && reached->MyState() != S::Target &&
      reached->MyState() != S::TargetAchieved) {
    reached->SetMyState(S::Target);
  }
  CalculatePathOfTargetCell(reached);
  // Relies on the levels and path just computed, and leaves the path in level order for the blinks
  // that follow.
  const int32_t cUser = SortPathCalculateComplexity(reached);
  // A value-only game never advances step by step here: its win check already required all
  // targets.
  if (!valueOnly && currentTargetIndex < g->TargetCount() - 1) {
    PromoteCurrentTargetAndAdvance(reached);
    TryAutoFocusReadyTarget();
    return;
  }
  // The field is final; what follows reaches other subsystems.
  FinishMoveRecording();
  FinishWonGame(*reached, cUser);
}

void GameLogic::FinishWonGame(HexaScript& reached, int32_t cUser) {
  BarsServices& bars = BarsServices::Current();
  const bool competition = bars.CompetitionIsActive();
  int32_t listIndex = 0;
  const GameList* list = bars.GameListSessionList(listIndex);
  const bool listGame = list && list->Count() >= 1;
  // Games outside a list always get the fanfare; within a list GameList decides from the position.
  const bool fanfare = !listGame || GameList::ShouldPlayVictoryFanfare(true, list, listIndex);
  if (fanfare) ctr.PlayVictory();

  AwardScoreAndArchive(cUser);
  // A running competition takes precedence, so a solve is reported to one session and not to both.
  // Both calls dereference g, which HandleReachedTarget has tested.
  if (competition) {
    StartOnDispatcher(bars.CompetitionHandleSolveRoutine(*g, cUser));
  } else if (listGame) {
    StartOnDispatcher(bars.GameListHandleSolveRoutine(*g));
  }
  SetOuterGame();
  // Ends the blink of an earlier target so that it does not overlap the final one.
  StopIntermediateBlink();

  EndOfGameBlinkRequest request;
  // A list game without fanfare uses the list's own blink time. With a fanfare in a session the
  // blink lasts as long as the sound, or the default when its length is unknown.
  if (listGame && !fanfare) {
    request.lifetimeSeconds = ListGameBlinkLifetimeSeconds;
  } else if (competition || listGame) {
    request.lifetimeSeconds =
        ctr.VictoryFanfareDurationSeconds().value_or(static_cast<float>(DefaultVictoryFanfareSeconds));
  } else {
    request.lifetimeSeconds = IEndOfGameBlink::StandaloneVictoryLifetimeSeconds;
  }
  request.path = PathInOrder(reached);
  request.target = CellRef(&reached);
  const std::vector<HexaScript*> targets =
      IsAllValueOnlyTargets(g->t) ? GetAllValueOnlyWinningCells() : GetAllLocatedTargetCells();
  // The list can include the reached cell itself, which is also set as the request's target.
  request.furtherTargets.assign(targets.begin(), targets.end());
  request.showFirework = true;
  currentEogCoroutine = ctr.StartEndOfGameBlink(std::move(request));

  // A running session loads the next game itself.
  if (competition || (listGame && !fanfare)) return;
  // StopEndOfGameSequence reads this flag to decide whether there is an overlay to hide.
  currentEogOverlay = true;
  ctr.ShowEndOfGameOverlay([weak = std::weak_ptr<int>(alive), this] {
    if (!weak.expired()) OnNewGameFromEndOfGame();
  });
}

void GameLogic::AwardScoreAndArchive(int32_t cUser) {
  // Taken before gv changes.
  const int32_t cBest = ScoreAward::ResolveCBest(g.get(), cUser);
  // Without a game both flags are true, and the short-circuit keeps g from being dereferenced.
  const int64_t points =
      ScoreAward::ComputePoints(cBest, cUser, !g || g->HasRequiredTargetValue(0), !g || g->HasTargetLocation(0));
  if (TryGameSettings() && ScoreAward::ShouldAwardPoints(ctr.CurrentFieldSessionMode())) {
    const bool anonymous = AnonymousUserService::IsAnonymousActive();
    // An anonymous player gets points only while online and otherwise just a logged notice; other
    // players are credited offline as well.
    if (!anonymous || OnlineServices::Current().IsOnline()) {
      UserConf& conf = UserConf::Instance();
      if (GameSettings* record = conf.MyGameSettings) {
        // Points are never negative; the total saturates instead of overflowing.
        const int64_t total = record->TotalScore;
        // Compares before adding, because signed overflow is undefined. With 10 points and a total
        // 3 below the maximum, the total exceeds maximum - 10 and is set to the maximum.
        record->TotalScore =
            total > std::numeric_limits<int64_t>::max() - points ? std::numeric_limits<int64_t>::max() : total + points;
      }
      conf.SaveTotalScore();
      if (anonymous) {
        // Runs after SaveTotalScore, so the pushed figure is the new total and a failed push loses
        // nothing locally.
        StartOnDispatcher(
            AnonymousScorePushRoutine(AnonymousUserService::EnsureInstallationId(), conf.GetTotalScoreValue()));
      }
      BarsServices::Current().RefreshLevelInfo();
    } else {
      eng::Log::Info(HexLocalization::Get("anonymous_score.offline_notice"));
    }
  }
  if (!g) return;
  // gv keeps the lowest complexity reached: 12 becomes 10 after a solve of 10 and stays 12 after
  // one of 15. The solution is written to the game after this update.
  if (!g->gv || cUser < *g->gv) g->gv = cUser;
  CheckSolutionAndWriteToGame();
  if (OnlineServices::Current().IsOnline()) StartOnDispatcher(RecordsServices::Current().PostSolveRoutine(*g, cUser));
}

void GameLogic::SetOuterGame() {
  ctr.SetMainState(MainStateType::OuterGame);
  // The refresh follows the state change so that the cell is redrawn under the new main state.
  RefreshTargetCellPresentation();
}

void GameLogic::RefreshTargetCellPresentation() {
  if (HexaScript* cell = GetTargetCell(currentTargetIndex)) cell->RefreshPresentation();
}

void GameLogic::OnNewGameFromEndOfGame() {
  // Sound, blinks and overlay are ended before the state changes, so nothing of the old game runs
  // on into the new one.
  StopEndOfGameSequence();
  ctr.SetMainState(MainStateType::NewGame);
}

void GameLogic::StopEndOfGameSequence() {
  ctr.StopSfx();
  if (std::shared_ptr<IEndOfGameBlink> blink = std::exchange(currentEogCoroutine, nullptr)) blink->Stop();
  StopIntermediateBlink();
  if (currentEogOverlay) ctr.HideEndOfGameOverlay();
  BarsServices::Current().AwardsBarHideGallery();
}

// ---- move sound ----

void GameLogic::CaptureMoveSound(const HexaScript* cell, bool arithmeticError) {
  // Resolved while ge.OldValue and the cell's text still describe this move; the outcome is only
  // stored here and is delivered by PlayMoveSoundIfNeeded.
  pendingMoveSound = cell ? GameMoveSoundResolver::Resolve(IsPlayLikeMode(), false, ge.OldValue, cell->Text(),
                                                           arithmeticError, cell->IsGrounded)
                          : MoveSoundOutcome::None;
}

void GameLogic::PlayMoveSoundIfNeeded() {
  // The outcome is passed on even when it is None. Resetting it afterwards keeps a second call
  // from repeating the sound of the same move.
  ctr.OnMoveOutcome(pendingMoveSound);
  pendingMoveSound = MoveSoundOutcome::None;
}

}  // namespace qm
