/*
 * Works out what two cells on a line say about the third and derives a cell's state from that. The
 * value functions do the arithmetic of the active number set, with a per-thread memo in front of
 * it; the model functions fetch values and positions and pass them on. CheckMyStatus ties both
 * together: it walks the cell's pairs through ForEachPair, tests a filled cell against each
 * equation, and compares the implied values for an empty one. Only CheckMyStatus writes to the
 * model, and only the state of the cell it is given.
 */
#include "src/puzzle/cells/triple_rule.h"

#include <array>
#include <bit>
#include <cstdint>

#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/board_model.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/numbers/number_set_ops.h"
#include "src/puzzle/record/game.h"

namespace qm {

namespace {

using L = LinkValueType;
using S = HexaState;

std::optional<int32_t> CombineUncached(const NumberSetSpec& set, int32_t p, int32_t q, LinkValueType link) {
  // For a distance-2 pair the upper (on the horizontal, the right) end comes first.
  const bool swap = NumberSetOps::IsUp2Family(link);
  // For Up2 with p = 6 and q = 2, q is the upper end, so the operands are swapped and the middle
  // is 2 - 6 = -4. Down2 keeps the order and gives 6 - 2 = 4.
  return NumberSetOps::Combine(&set, swap ? q : p, swap ? p : q, NumberSetOps::KindFromLink(link));
}

// The rules and the generator combine the same few values of a board over and over, and a set's
// arithmetic costs far more than a look-up. Active sets are interned and never change, so the
// set's address is part of the key.
std::optional<int32_t> Combine(int32_t p, int32_t q, LinkValueType link) {
  struct Entry {
    // Null marks an unused entry. It differs from the address of any active set, so a fresh entry
    // misses even for p = 0 and q = 0.
    const NumberSetSpec* set = nullptr;
    int32_t p = 0;
    int32_t q = 0;
    LinkValueType link = L::None;
    std::optional<int32_t> result;
  };
  constexpr int kBits = 12;
  // Each thread has its own 4096 entries, so no lock is needed. Keys that fall on the same entry
  // overwrite each other, which costs a new computation but gives no wrong result, because the
  // full key is compared.
  static thread_local std::array<Entry, std::size_t{1} << kBits> memo;
  const NumberSetSpec& set = NumberSet::Active();
  const uint32_t mixed = (static_cast<uint32_t>(p) * 0x9E3779B1u) ^ (static_cast<uint32_t>(q) * 0x85EBCA77u) ^
                         (static_cast<uint32_t>(link) * 0xC2B2AE3Du);
  // The shift folds high bits into the low twelve that pick the entry; the mask keeps the index
  // below 4096.
  Entry& entry = memo[(mixed ^ (mixed >> 15)) & ((1u << kBits) - 1)];
  if (entry.set != &set || entry.p != p || entry.q != q || entry.link != link) {
    entry = {&set, p, q, link, CombineUncached(set, p, q, link)};
  }
  // An empty result is remembered like a value, so pairs that imply nothing are not recomputed
  // either.
  return entry.result;
}

const Game* CurrentGameOf(const BoardModel& model) {
  const IGameLogicState* rules = model.RulesEngine();
  return rules ? rules->CurrentGame() : nullptr;
}

// Calls visit(as1, as2, link) for the cell's pairs in rule order, as AssociatedPairs gives them.
// Most pairs of a cell have an empty member, which the model's mask of filled places around the
// cell shows at once: the rules check the sixteen neighbours of every move this way.
template <class Visit>
void ForEachPair(const BoardModel& model, int index, Visit&& visit) {
  // Clearing the lowest set bit on each round visits the pairs by rising index, which is the rule
  // order that AssociatedPairs passes on.
  for (uint32_t pairs = TripleRule::FilledPairs(model.FilledAroundMask(index)); pairs != 0; pairs &= pairs - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(pairs));
    const auto& [first, second] = TripleRule::AssociatedPairPlaces[i];
    const int as1 = model.Around(index, first);
    // A filled cell may still not count, for example one in state Error, so the mask alone is not
    // enough.
    if (!TripleRule::CountsAsTripleBase(model, as1)) continue;
    const int as2 = model.Around(index, second);
    if (TripleRule::CountsAsTripleBase(model, as2)) visit(as1, as2, TripleRule::AssociatedPairLinks[i]);
  }
}

}  // namespace

// ---- values ----

std::optional<int32_t> TripleRule::AssociatedValue(std::optional<int32_t> p, std::optional<int32_t> q,
                                                   LinkValueType link) {
  if (!p || !q || link == L::None) return std::nullopt;
  return Combine(*p, *q, link);
}

bool TripleRule::EquationHolds(int32_t p, int32_t q, LinkValueType link, int32_t cellValue) {
  if (link == L::None) return false;
  if (!NumberSetOps::IsDiagonalLink(link)) {
    // A pair that implies no value fails for every cell value: in the natural numbers 3 above 5
    // leaves no bottom cell, so nothing typed there can be right.
    const std::optional<int32_t> implied = Combine(p, q, link);
    return implied && *implied == cellValue;
  }
  // ProductHolds(lower end, middle, upper end), placed by where the cell stands.
  const NumberSetSpec& set = NumberSet::Active();
  // The link runs from p to q. For DownLeft2 with p = 12 and q = 3 the cell is the middle, and 4
  // is tested as 3 x 4 = 12.
  switch (link) {
    case L::UpLeft:
    case L::UpRight:
      return set.ProductHolds(p, q, cellValue);
    case L::DownLeft:
    case L::DownRight:
      return set.ProductHolds(cellValue, q, p);
    case L::DownLeft2:
    case L::DownRight2:
      return set.ProductHolds(q, cellValue, p);
    default:  // UpLeft2, UpRight2
      return set.ProductHolds(p, cellValue, q);
  }
}

bool TripleRule::ImpliesThirdCells(std::optional<int32_t> p, std::optional<int32_t> q, LinkValueType link) {
  if (!p || !q || link == L::None) return false;
  // A diagonal pair passes without a unique quotient, since several cells may solve it. The
  // optional is tested for having a value, so an implied 0 counts.
  return NumberSetOps::IsDiagonalLink(link) || Combine(*p, *q, link);
}

// ---- pairs on the model ----

LinkValueType TripleRule::Link(const BoardModel& model, int as1, int as2) {
  // A negative index stands for a place without a cell and must not reach the model's coordinates.
  if (as1 < 0 || as2 < 0) return L::None;
  return GridLinks::GetLinkValueType(model.X(as1), model.Y(as1), model.X(as2), model.Y(as2));
}

std::optional<int32_t> TripleRule::AssociatedValue(const BoardModel& model, int as1, int as2) {
  if (as1 < 0 || as2 < 0) return std::nullopt;
  const std::optional<int32_t> p = model.Value(as1);
  const std::optional<int32_t> q = p ? model.Value(as2) : std::nullopt;
  return q ? AssociatedValue(p, q, Link(model, as1, as2)) : std::nullopt;
}

bool TripleRule::AssociatedEquationHolds(const BoardModel& model, int as1, int as2, int32_t cellValue) {
  if (as1 < 0 || as2 < 0) return false;
  const std::optional<int32_t> p = model.Value(as1);
  const std::optional<int32_t> q = p ? model.Value(as2) : std::nullopt;
  return q && EquationHolds(*p, *q, Link(model, as1, as2), cellValue);
}

bool TripleRule::HasConnectedCells(const BoardModel& model, int as1, int as2) {
  if (as1 < 0 || as2 < 0) return false;
  const std::optional<int32_t> p = model.Value(as1);
  const std::optional<int32_t> q = p ? model.Value(as2) : std::nullopt;
  return q && ImpliesThirdCells(p, q, Link(model, as1, as2));
}

IndexPairs TripleRule::AssociatedPairs(const BoardModel& model, int index) {
  IndexPairs pairs;
  ForEachPair(model, index, [&](int as1, int as2, LinkValueType) { pairs.Add(as1, as2); });
  return pairs;
}

std::array<int, 16> TripleRule::ConnectedCells(const BoardModel& model, int index) {
  std::array<int, 16> cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = model.Around(index, static_cast<int>(i));
  return cells;
}

// ---- cell status ----

bool TripleRule::IsLastGameTarget(const BoardModel& model, int index) {
  const Game* game = CurrentGameOf(model);
  // Without a game or targets each cell passes as the last target, so CountsAsTripleBase rejects
  // any cell in state Target.
  if (!game || game->t.empty()) return true;
  const GameEntry& last = game->t.back();
  // A last entry with fewer than two numbers has no position, so it matches any cell; the size
  // test also guards the two reads after it.
  return last.size() < 2 || (last[0] == model.X(index) && last[1] == model.Y(index));
}

bool TripleRule::MatchesCurrentWritableTargetCoordinates(const BoardModel& model, int index) {
  const IGameLogicState* rules = model.RulesEngine();
  const Game* game = rules ? rules->CurrentGame() : nullptr;
  if (!game) return false;
  const int32_t current = rules->CurrentTargetIndex();
  // The index may be negative or past the list, so it is checked before the cast to an unsigned
  // type.
  if (current < 0 || current >= game->TargetCount()) return false;
  const GameEntry& target = game->t[static_cast<std::size_t>(current)];
  return target.size() >= 2 && target[0] == model.X(index) && target[1] == model.Y(index);
}

bool TripleRule::IsOpenWritableTargetCell(const BoardModel& model, int index) {
  const HexaState state = model.State(index);
  // The state alone is enough here, even on a board without a rules engine.
  if (state == S::TargetMutable) return true;
  // Only a board with a rules engine has a current target.
  return IsEditableState(state) && model.RulesEngine() && MatchesCurrentWritableTargetCoordinates(model, index);
}

HexaState TripleRule::EmptyConflictState(const BoardModel& model, int index) {
  if (!model.IsPlayField()) return S::Conflict;
  const GameSettings* settings = model.Settings(index);
  if (!settings) return S::None;
  return settings->ContradictingCellTreatment != ContradictingCellTreatment::Error ? S::Conflict : S::None;
}

void TripleRule::CheckMyStatus(BoardModel& model, int index) {
  if (!IsEditableState(model.State(index))) return;
  // Read before the state is written, because TargetMutable itself makes the cell open.
  const bool open = IsOpenWritableTargetCell(model, index);
  const GameSettings* settings = model.Settings(index);
  if (const std::optional<int32_t> value = model.Value(index)) {
    // A forbidden value is an error before any pair is looked at, also on an open target.
    if (!model.IsAllowedValue(settings, *value)) return model.SetState(index, S::Error);
    bool holds = true;
    ForEachPair(model, index, [&](int as1, int as2, LinkValueType link) {
      // The visitor cannot stop the walk, so the remaining pairs are passed over after the first
      // failure.
      if (!holds) return;
      const std::optional<int32_t> p = model.Value(as1);
      const std::optional<int32_t> q = p ? model.Value(as2) : std::nullopt;
      holds = q && EquationHolds(*p, *q, link, *value);
    });
    return model.SetState(index, !holds ? S::Error : open ? S::TargetMutable : S::Set);
  }
  // In an infinite set, text the representation cannot read counts as empty.
  if (!model.Text(index).empty() && NumberSet::Active().IsFinite()) return model.SetState(index, S::Error);
  // An open target stays writable even when its pairs contradict each other.
  const HexaState blocked = open ? S::TargetMutable : EmptyConflictState(model, index);
  std::optional<int32_t> implied;
  bool conflict = false;
  ForEachPair(model, index, [&](int as1, int as2, LinkValueType link) {
    if (conflict) return;
    const std::optional<int32_t> p = model.Value(as1);
    const std::optional<int32_t> q = p ? model.Value(as2) : std::nullopt;
    const std::optional<int32_t> value = q ? AssociatedValue(p, q, link) : std::nullopt;
    // A pair without a unique result puts no demand on an empty cell, although it may still fail a
    // filled one.
    if (!value) return;
    // Comparing with the first value is enough: 7, 7, 9 is a conflict at the third pair.
    if (!implied) {
      implied = value;
    } else if (*value != *implied) {
      conflict = true;
    }
  });
  if (conflict) return model.SetState(index, blocked);
  // A single implied value that the settings forbid is handled like a contradiction, since no
  // allowed number fits the cell.
  if (implied && !model.IsAllowedValue(settings, *implied)) return model.SetState(index, blocked);
  model.SetState(index, open ? S::TargetMutable : S::None);
}

}  // namespace qm
