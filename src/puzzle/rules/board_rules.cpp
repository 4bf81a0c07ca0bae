#include "src/puzzle/rules/board_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "src/foundation/game_settings.h"
#include "src/puzzle/board/square_util.h"
#include "src/puzzle/cells/board_model.h"
#include "src/puzzle/cells/play_field_presentation.h"
#include "src/puzzle/cells/triple_rule.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/record/game.h"

namespace qm {

namespace {

using S = HexaState;

// Set bits of a path's words; std::popcount is a library call on the baseline instruction set.
constexpr int BitCount(uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

// State writes redraw a cell, so an unchanged state is not written again.
void SetStateIfChanged(BoardModel& model, int index, HexaState state) {
  if (model.State(index) != state) model.SetState(index, state);
}

// Calls visit(t) for every third cell of the pair (as1, as2) that passes `wanted`: beyond each end
// at distance 1, the middle at distance 2. Most pairs of a filled region have no wanted third
// cell, and their values are then not read at all.
template <class Wanted, class Visit>
void ForEachThirdCell(const BoardModel& model, int as1, int as2, Wanted&& wanted, Visit&& visit) {
  const int x1 = model.X(as1);
  const int y1 = model.Y(as1);
  const int x2 = model.X(as2);
  const int y2 = model.Y(as2);
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  std::array<int, 2> found{};
  std::size_t count = 0;
  const auto consider = [&](int x, int y) {
    const int t = model.IndexOf(x, y);
    if (t >= 0 && wanted(t)) found[count++] = t;
  };
  if (dx % 2 == 0 && dy % 2 == 0) {
    consider(x1 + dx / 2, y1 + dy / 2);
  } else {
    consider(x2 + dx, y2 + dy);
    consider(x1 - dx, y1 - dy);
  }
  if (count == 0 || !TripleRule::HasConnectedCells(model, as1, as2)) return;
  for (std::size_t i = 0; i < count; ++i) visit(found[i]);
}

// ForEachThirdCell for the pair (a, b) with a the cell at AroundSteps[place] from b, read from the
// model's neighbour table; grounding asks this for every pair it meets.
template <class Wanted, class Visit>
void ForEachThirdCellAround(const BoardModel& model, int b, int place, Wanted&& wanted, Visit&& visit) {
  constexpr int kDirections = static_cast<int>(BoardModel::AroundSteps.size()) / 2;
  static constexpr std::array<int, kDirections> opposite = [] {
    std::array<int, kDirections> all{};
    for (std::size_t k = 0; k < all.size(); ++k) {
      all[k] = BoardModel::AroundPlace({-BoardModel::AroundSteps[k].x, -BoardModel::AroundSteps[k].y});
    }
    return all;
  }();
  const int a = model.Around(b, place);
  std::array<int, 2> found{};
  std::size_t count = 0;
  const auto consider = [&](int t) {
    if (t >= 0 && wanted(t)) found[count++] = t;
  };
  if (place >= kDirections) {
    consider(model.Around(b, place - kDirections));
  } else {
    consider(model.Around(b, opposite[static_cast<std::size_t>(place)]));
    consider(model.Around(b, place + kDirections));
  }
  if (count == 0 || !TripleRule::HasConnectedCells(model, a, b)) return;
  for (std::size_t i = 0; i < count; ++i) visit(found[i]);
}

}  // namespace

// ---- set-up ----

void BoardRules::SetTarget(int column, int row, std::optional<int32_t> value, HexaState state) {
  BoardModel& model = *model_;
  const int index = model.IndexOf(column, row);
  if (index < 0) return;
  model.SetText(index, value ? NumberSet::FormatActive(*value) : std::string());
  if (state == S::Target || state == S::FutureTarget) model.SetGrounded(index, false);
  if (state == S::TargetAchieved) model.SetGrounded(index, true);
  model.SetState(index, state);
}

void BoardRules::SetSource(int column, int row, int32_t value) {
  BoardModel& model = *model_;
  const int index = model.IndexOf(column, row);
  if (index < 0) return;
  model.SetText(index, NumberSet::FormatActive(value));
  model.SetState(index, S::Source);
}

std::vector<int> BoardRules::PlaceGame(const Game& game, bool playerMode) {
  model_->ClearRuleState();
  for (int32_t i = 0; i < game.TargetCount(); ++i) {
    const GameEntry& entry = game.t[static_cast<std::size_t>(i)];
    if (entry.size() < 2) continue;  // value-only targets stay off the field
    std::optional<int32_t> value;
    HexaState state;
    if (playerMode) {
      // The player writes the current target; later ones show their value when they require one.
      if (i > 0 && game.HasRequiredTargetValue(i)) value = game.getTargetValue(i);
      state = i == 0 ? S::TargetMutable : S::FutureTarget;
    } else {
      if (entry.size() >= 3) value = entry[2];
      state = value ? S::Target : S::TargetMutable;
    }
    SetTarget(entry[0], entry[1], value, state);
  }
  std::vector<int> sources;
  for (const GameEntry& entry : game.s) {
    if (entry.size() < 3) continue;
    SetSource(entry[0], entry[1], entry[2]);
    if (const int index = model_->IndexOf(entry[0], entry[1]); index >= 0) sources.push_back(index);
  }
  // The third cells of every pair of sources on a line, in position order.
  std::vector<int> implied;
  const BoardModel& model = *model_;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    for (std::size_t j = i + 1; j < sources.size(); ++j) {
      const int as1 = sources[i];
      const int as2 = sources[j];
      if (TripleRule::Link(model, as1, as2) == LinkValueType::None) continue;
      ForEachThirdCell(model, as1, as2, [](int) { return true; }, [&](int t) { implied.push_back(t); });
    }
  }
  std::sort(implied.begin(), implied.end());
  implied.erase(std::unique(implied.begin(), implied.end()), implied.end());
  return implied;
}

// ---- moves ----

void BoardRules::CheckWithNeighbours(BoardModel& model, int index) {
  TripleRule::CheckMyStatus(model, index);
  CheckNeighbours(model, index);
}

void BoardRules::CheckNeighbours(BoardModel& model, int index) {
  for (const int other : TripleRule::ConnectedCells(model, index)) {
    if (other >= 0) TripleRule::CheckMyStatus(model, other);
  }
}

void BoardRules::ProcessCell(int index) {
  if (index < 0) return;
  TripleRule::CheckMyStatus(*model_, index);
  ProcessCheckedCell(index);
}

void BoardRules::ProcessCheckedCell(int index) {
  if (index < 0) return;
  CheckNeighbours(*model_, index);
  SetGroundedFlagGlobally();
  ApplyPlayFieldTreatments(false);
}

void BoardRules::SetGroundedFlagGlobally() {
  BoardModel& model = *model_;
  const auto count = static_cast<std::size_t>(model.CellCount());
  const BoardModel::Area area = model.ActiveArea();
  // The steps depend only on what each cell is to grounding and on the values of the roots and
  // candidates. While generating, the board changes by one placed cell at a time, and the steps of
  // the last pass hold until the first step that can reach a newly set cell.
  const BoardModel::Area& last = lastGrounding_.area;
  bool carry = mode.generating && lastGrounding_.model == model_ && lastGrounding_.epoch == ActiveNumbersEpoch::Current() &&
               groundRole_.size() == count && groundStep_.size() == count &&
               (last.x0 > last.x1 || (area.x0 <= last.x0 && area.x1 >= last.x1 && area.y0 <= last.y0 && area.y1 >= last.y1));
  if (!carry) {
    groundRole_.assign(count, GroundRole::Other);
    groundValue_.assign(count, std::nullopt);
  }
  // marks: 1 for a candidate not yet grounded.
  marks_.assign(count, 0);
  roots_.clear();
  groundCandidates_.clear();
  added_.clear();
  // Outside the active area no cell is a root or a candidate.
  model.ForEachIn(area, [&](int i) {
    const auto at = static_cast<std::size_t>(i);
    const HexaState state = model.State(i);
    GroundRole role = GroundRole::Other;
    if (!TripleRule::IsSet(model, i)) {
      if (state == S::Source || state == S::TargetAchieved ||
          (state == S::Target && TripleRule::CountsAsTripleBase(model, i))) {
        model.SetGrounded(i, true);
        role = GroundRole::Root;
        roots_.push_back(i);
      }
    } else if (state != S::Error) {
      marks_[at] = 1;
      role = GroundRole::Candidate;
      groundCandidates_.push_back(i);
    } else {
      // A value that breaks a triple grounds nothing, and is not grounded itself.
      model.SetGrounded(i, false);
      role = GroundRole::Broken;
    }
    const std::optional<int32_t> value =
        role == GroundRole::Root || role == GroundRole::Candidate ? model.Value(i) : std::nullopt;
    if (carry) {
      if (role != groundRole_[at]) {
        if (groundRole_[at] == GroundRole::Other && role == GroundRole::Candidate) {
          added_.push_back(i);
        } else {
          carry = false;
        }
      } else if (value != groundValue_[at]) {
        carry = false;
      }
    }
    groundRole_[at] = role;
    groundValue_[at] = value;
  });
  lastGrounding_ = {model_, ActiveNumbersEpoch::Current(), area};
  if (!mode.generating) lastGrounding_.model = nullptr;

  newly_.clear();
  int first = 0;
  if (carry) {
    first = FirstStepReaching(added_);
    // Only candidates are grounded in later steps than the roots.
    if (first == std::numeric_limits<int>::max()) {
      // Nothing new is reached: the steps stand.
      for (const int i : groundCandidates_) {
        if (groundStep_[static_cast<std::size_t>(i)] >= 0) marks_[static_cast<std::size_t>(i)] = 0;
      }
    } else {
      // The steps up to the first one that reaches a new cell stand; the later ones are run again.
      for (const int i : groundCandidates_) {
        int& step = groundStep_[static_cast<std::size_t>(i)];
        if (step > first) step = -1;
        if (step < 0) continue;
        marks_[static_cast<std::size_t>(i)] = 0;
        if (step == first) newly_.push_back(i);
      }
      for (const int i : added_) {
        if (FirstStepReaching({&i, 1}) != first) continue;
        groundStep_[static_cast<std::size_t>(i)] = first;
        marks_[static_cast<std::size_t>(i)] = 0;
        newly_.push_back(i);
      }
    }
  } else {
    // groundStep: the step in which a cell was grounded (the roots in step 0), -1 while it is not.
    groundStep_.assign(count, -1);
    for (const int i : roots_) groundStep_[static_cast<std::size_t>(i)] = 0;
    newly_.assign(roots_.begin(), roots_.end());
  }

  // Every pair with a cell of the newest step, oriented as the pair sets give it: the cell
  // grounded earlier first, and within one step the one earlier in grid order.
  for (int step = first; !newly_.empty(); ++step) {
    next_.clear();
    for (const int b : newly_) {
      // A pair with an empty cell has no value to ground anything with.
      for (uint32_t filled = model.FilledAroundMask(b); filled != 0; filled &= filled - 1) {
        const int place = std::countr_zero(filled);
        const int a = model.Around(b, place);
        const int stepOfA = groundStep_[static_cast<std::size_t>(a)];
        if (stepOfA < 0 || stepOfA > step || (stepOfA == step && a > b)) continue;
        const auto candidate = [&](int t) { return marks_[static_cast<std::size_t>(t)] != 0; };
        ForEachThirdCellAround(model, b, place, candidate, [&](int t) {
          marks_[static_cast<std::size_t>(t)] = 0;
          groundStep_[static_cast<std::size_t>(t)] = step + 1;
          next_.push_back(t);
        });
      }
    }
    newly_.swap(next_);
  }

  // The roots were marked grounded above; the candidates, in position order, take their states.
  const HexaState ungrounded = PlayFieldPresentation::UngroundedFilledState(mode.settings, mode.playLike);
  for (const int i : groundCandidates_) {
    const HexaState state = model.State(i);
    if (groundStep_[static_cast<std::size_t>(i)] >= 0) {
      model.SetGrounded(i, true);
      const bool target = TripleRule::IsAnyTargetState(state) || TripleRule::IsOpenWritableTargetCell(model, i);
      SetStateIfChanged(model, i, target ? S::TargetMutable : S::SetAndGrounded);
    } else {
      model.SetGrounded(i, false);
      const bool target = state == S::TargetMutable || TripleRule::IsOpenWritableTargetCell(model, i);
      SetStateIfChanged(model, i, target && ungrounded != S::Error ? S::TargetMutable : ungrounded);
    }
  }
}

int BoardRules::FirstStepReaching(std::span<const int> cells) const {
  const BoardModel& model = *model_;
  int first = std::numeric_limits<int>::max();
  for (const int x : cells) {
    // A cell is reached in the step after the later cell of a grounded pair it completes a triple
    // with, the pair oriented as the grounding meets it.
    // Grounded cells that can reach anything are filled.
    for (uint32_t filled = TripleRule::FilledPairs(model.FilledAroundMask(x)); filled != 0; filled &= filled - 1) {
      const auto& [firstPlace, secondPlace] =
          TripleRule::AssociatedPairPlaces[static_cast<std::size_t>(std::countr_zero(filled))];
      const int u = model.Around(x, firstPlace);
      const int v = model.Around(x, secondPlace);
      const int su = groundStep_[static_cast<std::size_t>(u)];
      const int sv = groundStep_[static_cast<std::size_t>(v)];
      if (su < 0 || sv < 0) continue;
      const bool uFirst = su < sv || (su == sv && u < v);
      const int a = uFirst ? u : v;
      const int b = uFirst ? v : u;
      const int reached = groundStep_[static_cast<std::size_t>(b)] + 1;
      if (reached < first && TripleRule::HasConnectedCells(model, a, b)) first = reached;
    }
  }
  return first;
}

// ---- treatments ----

void BoardRules::ApplyPlayFieldTreatments(bool skipCascade) {
  if (mode.playLike && (!mode.settings || mode.settings->BaselessCellTreatment == BaselessCellTreatment::Disable)) {
    if (!skipCascade) CascadeClearUngroundedFilled();
    if (!mode.generating) ApplyStrictConstructionLocks();
    return;
  }
  if (mode.generating) return;
  for (int i = 0; i < model_->CellCount(); ++i) model_->SetLocked(i, false);
}

HexaState BoardRules::EmptiedState(int index) const {
  return model_->State(index) == S::TargetMutable || TripleRule::IsOpenWritableTargetCell(*model_, index)
             ? S::TargetMutable
             : S::None;
}

void BoardRules::CascadeClearUngroundedFilled() {
  BoardModel& model = *model_;
  for (int pass = 0; pass < CascadeMaxPasses; ++pass) {
    collected_.clear();
    model.ForEachIn(model.ActiveArea(), [&](int i) {
      if (!TripleRule::IsSet(model, i)) return;
      const HexaState state = model.State(i);
      if (state == S::SetAndUngrounded || (state == S::TargetMutable && !model.IsGrounded(i))) collected_.push_back(i);
    });
    if (collected_.empty()) return;
    for (const int i : collected_) {
      const HexaState emptied = EmptiedState(i);
      model.SetText(i, "");
      model.SetGrounded(i, false);
      model.SetState(i, emptied);
    }
    for (const int i : collected_) CheckWithNeighbours(model, i);
    SetGroundedFlagGlobally();
  }
}

void BoardRules::ApplyStrictConstructionLocks() {
  BoardModel& model = *model_;
  const int columns = model.ColumnCount();
  const int rows = model.RowCount();
  // An empty cell is implied when two base cells (sources and grounded cells) complete a triple
  // with it. Asked per empty cell over its twelve triples, on the base cells' values copied to a
  // grid with a border of two free places: no bounds checks, and no cell read twice. Runs after
  // every move, so this is the rules engine's hottest loop.
  const PaddedGrid grid(columns, rows, 2);
  baseValues_.assign(grid.size, std::nullopt);
  // Empty cells have no value, and outside the active area every cell is empty.
  model.ForEachIn(model.ActiveArea(), [&](int i) {
    if (model.State(i) == S::Source || model.IsGrounded(i)) {
      baseValues_[static_cast<std::size_t>(grid.Place(model.X(i), model.Y(i)))] = model.Value(i);
    }
  });
  // The pair of the places u and v as the grid scan meets it: the cell earlier in grid order first.
  const auto connected = [&](int u, int v) {
    const int first = std::min(u, v);
    const int second = std::max(u, v);
    const std::optional<int32_t>& p = baseValues_[static_cast<std::size_t>(first)];
    const std::optional<int32_t>& q = baseValues_[static_cast<std::size_t>(second)];
    return p && q &&
           TripleRule::ImpliesThirdCells(p, q,
                                         GridLinks::GetLinkValueType(grid.ShiftedX(first), grid.ShiftedY(first),
                                                                     grid.ShiftedX(second), grid.ShiftedY(second)));
  };
  const auto implied = [&](int x, int y) {
    const int p = grid.Place(x, y);
    for (const auto& [dx, dy] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}, std::pair{1, 0}}) {
      const int step = grid.Offset(dx, dy);
      if (!baseValues_[static_cast<std::size_t>(p + step)] && !baseValues_[static_cast<std::size_t>(p - step)]) continue;
      if (connected(p + step, p + 2 * step) || connected(p - step, p + step) || connected(p - step, p - 2 * step)) {
        return true;
      }
    }
    return false;
  };
  // The two base cells of an implied cell's triple are filled cells of one of its pairs, which the
  // model's mask shows without looking: most empty cells have none.
  for (int i = 0; i < model.CellCount(); ++i) {
    model.SetLocked(i, TripleRule::IsEditableState(model.State(i)) && model.Text(i).empty() &&
                           model.State(i) != S::Conflict &&
                           !(TripleRule::FilledPairs(model.FilledAroundMask(i)) != 0 && implied(model.X(i), model.Y(i))));
  }
}

// ---- paths and complexity ----

void BoardRules::CalculatePathOfTargetCell(int target) {
  BoardModel& model = *model_;
  const auto count = static_cast<std::size_t>(model.CellCount());
  const std::size_t words = (count + 63) / 64;
  const GameSettings* settings = mode.settings;
  constexpr int kLeftOut = -2;
  constexpr int kUnderived = -1;

  // level_: a cell's derivation level, kUnderived for a candidate; pathBits_: each cell's path;
  // counting_: the cells that count as triple bases.
  level_.assign(count, kLeftOut);
  pathBits_.assign(count * words, 0);
  counting_.assign(count, 0);
  candidates_.clear();
  // Cells outside the active area hold no value and no target: they take no part.
  const BoardModel::Area area = model.ActiveArea();
  model.ForEachIn(area, [&](int cell) {
    const auto i = static_cast<std::size_t>(cell);
    const HexaState state = model.State(cell);
    // Most cells are empty: no triple base, no value, and only a target to write takes part.
    const bool filled = model.IsFilled(cell);
    if (!filled && state != S::TargetMutable && state != S::Target) return;
    counting_[i] = filled && TripleRule::CountsAsTripleBase(model, cell);
    if (state == S::Error || state == S::FutureTarget) return;
    const std::optional<int32_t> value = filled ? model.Value(cell) : std::nullopt;
    if (!value && state != S::TargetMutable && state != S::Target) return;
    model.Path(cell).clear();
    if (state == S::Source) {
      model.SetLev(cell, 0);
      level_[i] = 0;
      return;
    }
    model.SetLev(cell, -1);
    level_[i] = kUnderived;
    // A value the settings reject is never derived.
    if (!value || model.IsAllowedValue(settings, *value)) candidates_.push_back(cell);
  });

  // The pairs of each candidate as TripleRule::AssociatedPairs finds them; they do not change
  // during the search. Only candidates with a pair can be derived; they stay open until they are.
  pairs_.clear();
  pairStart_.clear();
  open_.clear();
  for (std::size_t k = 0; k < candidates_.size(); ++k) {
    const int x = candidates_[k];
    pairStart_.push_back(pairs_.size());
    // Counting cells are filled.
    for (uint32_t filled = TripleRule::FilledPairs(model.FilledAroundMask(x)); filled != 0; filled &= filled - 1) {
      const auto& [first, second] = TripleRule::AssociatedPairPlaces[static_cast<std::size_t>(std::countr_zero(filled))];
      const int a = model.Around(x, first);
      const int b = model.Around(x, second);
      if (counting_[static_cast<std::size_t>(a)] && counting_[static_cast<std::size_t>(b)]) pairs_.emplace_back(a, b);
    }
    if (pairs_.size() > pairStart_.back()) open_.push_back(static_cast<int>(k));
  }
  pairStart_.push_back(pairs_.size());

  const auto levelOf = [&](int i) { return level_[static_cast<std::size_t>(i)]; };
  offered_.assign(words, 0);
  shortest_.assign(words, 0);
  for (int n = 1; !open_.empty(); ++n) {
    reached_.clear();
    reachedBits_.clear();
    // In candidate order.
    for (const int open : open_) {
      const auto k = static_cast<std::size_t>(open);
      const int x = candidates_[k];
      int best = -1;
      for (std::size_t p = pairStart_[k]; p < pairStart_[k + 1]; ++p) {
        const auto [a, b] = pairs_[p];
        const int la = levelOf(a);
        const int lb = levelOf(b);
        // One cell from the last level, the other derived.
        if (!((la == n - 1 && lb >= 0) || (lb == n - 1 && la >= 0))) continue;
        int size = 0;
        for (std::size_t w = 0; w < words; ++w) {
          offered_[w] = pathBits_[static_cast<std::size_t>(a) * words + w] | pathBits_[static_cast<std::size_t>(b) * words + w];
          if (w == static_cast<std::size_t>(x) / 64) offered_[w] |= uint64_t{1} << (x % 64);
          size += BitCount(offered_[w]);
        }
        // The first of the shortest paths, in pair order.
        if (best >= 0 && size >= best) continue;
        best = size;
        shortest_.swap(offered_);
      }
      if (best < 0) continue;
      reached_.push_back(x);
      reachedBits_.insert(reachedBits_.end(), shortest_.begin(), shortest_.end());
    }
    // Cells of this level were not used for others of the same level.
    for (std::size_t j = 0; j < reached_.size(); ++j) {
      const auto x = static_cast<std::size_t>(reached_[j]);
      level_[x] = n;
      model.SetLev(reached_[j], n);
      std::copy_n(reachedBits_.begin() + static_cast<std::ptrdiff_t>(j * words), words,
                  pathBits_.begin() + static_cast<std::ptrdiff_t>(x * words));
    }
    if (reached_.empty() || std::find(reached_.begin(), reached_.end(), target) != reached_.end()) break;
    std::erase_if(open_, [&](int k) { return level_[static_cast<std::size_t>(candidates_[static_cast<std::size_t>(k)])] >= 0; });
  }

  // Only candidates are derived, and they are in position order.
  for (const int cell : candidates_) {
    const auto i = static_cast<std::size_t>(cell);
    if (level_[i] < 1) continue;
    // The generator reads the target's path only.
    if (mode.generating && cell != target) continue;
    std::vector<int>& path = model.Path(cell);
    // Set bits only, in ascending order (position order): a path holds few of the field's cells.
    for (std::size_t w = 0; w < words; ++w) {
      for (uint64_t bits = pathBits_[i * words + w]; bits != 0; bits &= bits - 1) {
        path.push_back(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
      }
    }
  }
}

int32_t BoardRules::SortPathCalculateComplexity(BoardModel& model, int index) {
  if (index < 0 || model.Path(index).empty()) return 0;
  std::vector<int>& path = model.Path(index);
  // Non-target cells by level, then position; target cells last, among themselves by position.
  const auto before = [&model](int a, int b) {
    const bool aTarget = TripleRule::IsAnyTargetState(model.State(a));
    const bool bTarget = TripleRule::IsAnyTargetState(model.State(b));
    if (aTarget != bTarget) return bTarget;
    if (!aTarget && model.Lev(a) != model.Lev(b)) return model.Lev(a) < model.Lev(b);
    return a < b;
  };
  std::sort(path.begin(), path.end(), before);
  // k cells on one level add k(k+1)/2; counted over the levels sorted, with no allocation per call.
  static thread_local std::vector<int32_t> levels;
  levels.clear();
  for (const int member : path) levels.push_back(model.Lev(member));
  std::sort(levels.begin(), levels.end());
  int64_t complexity = 0;
  for (std::size_t begin = 0, end = 0; begin < levels.size(); begin = end) {
    while (end < levels.size() && levels[end] == levels[begin]) ++end;
    const auto k = static_cast<int64_t>(end - begin);
    complexity += k * (k + 1) / 2;
  }
  return static_cast<int32_t>(std::min<int64_t>(complexity, std::numeric_limits<int32_t>::max()));
}

// ---- win check ----

bool BoardRules::CellIsGroundedOrSource(const BoardModel& model, int index) {
  return index >= 0 &&
         (model.IsGrounded(index) || model.State(index) == S::Source || model.State(index) == S::TargetAchieved);
}

bool BoardRules::CellHasValidFibImplication(const BoardModel& model, int index, int32_t value,
                                            const GameSettings* settings) {
  if (index < 0) return false;
  bool considered = false;
  for (const IndexPairs::Pair& pair : TripleRule::AssociatedPairs(model, index)) {
    if (!CellIsGroundedOrSource(model, pair.as1) || !CellIsGroundedOrSource(model, pair.as2)) continue;
    considered = true;
    const std::optional<int32_t> implied = TripleRule::AssociatedValue(model, pair.as1, pair.as2);
    // A diagonal whose quotient is not unique implies nothing, but may still hold.
    const bool confirms = implied ? *implied == value && model.IsAllowedValue(settings, *implied)
                                  : model.IsAllowedValue(settings, value) && TripleRule::AssociatedEquationHolds(
                                                                    model, pair.as1, pair.as2, value);
    if (!confirms) return false;
  }
  return considered;
}

bool BoardRules::IsAllValueOnlyTargets(const GameEntries& t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](const GameEntry& entry) { return entry.size() == 1; });
}

std::optional<int32_t> BoardRules::RequiredTargetValue(const Game& game, int32_t index) {
  if (!game.HasRequiredTargetValue(index)) return std::nullopt;
  return game.getTargetValue(index);
}

int BoardRules::FindValueOnlyWinningCell(const BoardModel& model, const Game& game, int32_t index,
                                         const GameSettings* settings) {
  const std::optional<int32_t> value = RequiredTargetValue(game, index);
  if (!value || !model.IsAllowedValue(settings, *value)) return -1;
  for (int i = 0; i < model.CellCount(); ++i) {
    if (model.State(i) != S::Source && model.Value(i) == *value &&
        CellHasValidFibImplication(model, i, *value, settings)) {
      return i;
    }
  }
  return -1;
}

int32_t BoardRules::FirstMissingValueOnlyTargetIndex(const BoardModel& model, const Game& game) {
  if (!game.TargetExists()) return 0;
  for (int32_t t = 0; t < game.TargetCount(); ++t) {
    const std::optional<int32_t> value = RequiredTargetValue(game, t);
    if (!value) continue;
    bool held = false;
    for (int i = 0; i < model.CellCount() && !held; ++i) held = model.State(i) != S::Source && model.Value(i) == *value;
    if (!held) return t;
  }
  return game.TargetCount() - 1;
}

bool BoardRules::HasValidSolutionOnField(const BoardModel& model, const Game& game, int32_t index,
                                         const GameSettings* settings) {
  if (index < 0 || index >= game.TargetCount()) return false;
  if (!game.HasTargetLocation(index)) return FindValueOnlyWinningCell(model, game, index, settings) >= 0;
  const GameEntry& entry = game.t[static_cast<std::size_t>(index)];
  const int cell = model.IndexOf(entry[0], entry[1]);
  const std::optional<int32_t> value = cell >= 0 ? model.Value(cell) : std::nullopt;
  if (!value) return false;
  if (const std::optional<int32_t> required = RequiredTargetValue(game, index); required && *required != *value) {
    return false;
  }
  return model.IsAllowedValue(settings, *value) && CellHasValidFibImplication(model, cell, *value, settings);
}

bool BoardRules::HasCompleteSolutionOnField(const BoardModel& model, const Game& game, const GameSettings* settings) {
  if (!game.TargetExists()) return false;
  for (int32_t i = 0; i < game.TargetCount(); ++i) {
    if (!HasValidSolutionOnField(model, game, i, settings)) return false;
  }
  return true;
}

int32_t BoardRules::PromoteTarget(const Game& game, int32_t current, int reached) {
  BoardModel& model = *model_;
  model.SetGrounded(reached, true);
  model.SetState(reached, S::TargetAchieved);
  const int32_t next = current + 1;
  if (game.HasTargetLocation(next)) {
    const GameEntry& entry = game.t[static_cast<std::size_t>(next)];
    if (const int cell = model.IndexOf(entry[0], entry[1]); cell >= 0) {
      // The player now writes this target.
      model.SetText(cell, "");
      model.SetGrounded(cell, false);
      model.SetState(cell, S::TargetMutable);
    }
  }
  // The reached target now counts in its neighbours' triples.
  CheckWithNeighbours(model, reached);
  return next;
}

BoardRules::ValueOnlyProgress BoardRules::SyncValueOnlyTargets(const Game& game) {
  BoardModel& model = *model_;
  ValueOnlyProgress progress;
  progress.currentTargetIndex = FirstMissingValueOnlyTargetIndex(model, game);
  std::vector<int> winners;
  for (int32_t t = 0; t < game.TargetCount(); ++t) {
    const int winner = FindValueOnlyWinningCell(model, game, t, mode.settings);
    if (winner < 0) continue;
    if (std::find(winners.begin(), winners.end(), winner) == winners.end()) winners.push_back(winner);
    if (model.State(winner) == S::TargetAchieved) continue;
    model.SetGrounded(winner, true);
    model.SetState(winner, S::TargetAchieved);
    progress.newWinners.push_back(winner);
  }
  // A value the player changed no longer counts.
  for (int i = 0; i < model.CellCount(); ++i) {
    if (model.State(i) != S::TargetAchieved || std::find(winners.begin(), winners.end(), i) != winners.end()) continue;
    model.SetState(i, model.IsGrounded(i) ? S::SetAndGrounded : S::Set);
    progress.fellBack = true;
  }
  if (!progress.newWinners.empty() || progress.fellBack) {
    SetGroundedFlagGlobally();
    ApplyPlayFieldTreatments(true);
  }
  return progress;
}

}  // namespace qm
