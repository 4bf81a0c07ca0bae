#pragma once

// The triple rule on the board model: every three consecutive cells on one line form an equation
// (top = bottom + middle and right = left + middle on the axes, upper end = lower end x middle on
// the diagonals) in the active number set. Which neighbours form pairs with a cell, what a pair
// implies for its third cell, whether a value satisfies it, and the state a cell takes from that.
// Cells are grid indices of the model.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "src/foundation/hexa_state.h"
#include "src/puzzle/cells/board_model.h"
#include "src/puzzle/board/link_value_type.h"
#include "src/puzzle/board/square_util.h"

namespace qm {

// A cell's pairs (as1, as2) in rule order, in a fixed array: the rules and the generator scan them
// many thousand times per game, where an allocation per cell would dominate.
template <class Cell>
class FixedPairs {
 public:
  struct Pair {
    Cell as1;
    Cell as2;
  };
  static constexpr std::size_t Capacity = 12;

  void Add(Cell as1, Cell as2) { items_[size_++] = {as1, as2}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Pair& operator[](std::size_t i) const { return items_[i]; }
  const Pair* begin() const { return items_.data(); }
  const Pair* end() const { return items_.data() + size_; }

 private:
  std::array<Pair, Capacity> items_{};
  std::size_t size_ = 0;
};

// The pairs as cell indices of the model.
using IndexPairs = FixedPairs<int>;

class TripleRule {
 public:
  // Where a cell's pairs stand relative to it, in rule order: per line (up, up-right, up-left,
  // right) with the cell as the one end, the middle, the other end.
  static constexpr std::array<std::array<GridIndex, 2>, IndexPairs::Capacity> AssociatedPairOffsets{{
      {{{0, 2}, {0, 1}}}, {{{0, 1}, {0, -1}}}, {{{0, -2}, {0, -1}}},
      {{{2, 2}, {1, 1}}}, {{{1, 1}, {-1, -1}}}, {{{-2, -2}, {-1, -1}}},
      {{{-2, 2}, {-1, 1}}}, {{{-1, 1}, {1, -1}}}, {{{2, -2}, {1, -1}}},
      {{{2, 0}, {1, 0}}}, {{{1, 0}, {-1, 0}}}, {{{-2, 0}, {-1, 0}}},
  }};
  // The same as places of BoardModel::AroundSteps.
  static constexpr std::array<std::array<int, 2>, IndexPairs::Capacity> AssociatedPairPlaces = [] {
    std::array<std::array<int, 2>, IndexPairs::Capacity> places{};
    for (std::size_t i = 0; i < places.size(); ++i) {
      places[i] = {BoardModel::AroundPlace(AssociatedPairOffsets[i][0]),
                   BoardModel::AroundPlace(AssociatedPairOffsets[i][1])};
    }
    return places;
  }();
  // Bit i: both cells of pair i are filled, by the mask of the filled places around the cell
  // (BoardModel::FilledAroundMask). Read from two small tables instead of testing every pair.
  static constexpr uint32_t FilledPairs(uint32_t filledAround) {
    const uint32_t near = filledAround & 0xffu;
    return kEndPairs[near & (filledAround >> 8)] | kMiddlePairs[near];
  }
  // The link from the first to the second cell of each pair of AssociatedPairOffsets.  // The link from the first to the second cell of each pair of AssociatedPairOffsets.
  static constexpr std::array<LinkValueType, IndexPairs::Capacity> AssociatedPairLinks = [] {
    std::array<LinkValueType, IndexPairs::Capacity> links{};
    for (std::size_t i = 0; i < links.size(); ++i) {
      const auto& [first, second] = AssociatedPairOffsets[i];
      links[i] = GridLinks::GetLinkValueType(first.x, first.y, second.x, second.y);
    }
    return links;
  }();
  // The eight directions of a line, in the order of a cell's connected cells; those stand 1, then
  // 2 steps away.
  static constexpr std::array<GridIndex, 8> LineSteps{
      {{0, 1}, {-1, 1}, {-1, -1}, {0, -1}, {1, -1}, {1, 1}, {-1, 0}, {1, 0}}};

  // ---- values ----
  // What the pair (p, q) on the link from as1 to as2 implies for its third cell: beyond as2 at
  // distance 1, the middle at distance 2. None where the active set has no (unique) result.
  static std::optional<int32_t> AssociatedValue(std::optional<int32_t> p, std::optional<int32_t> q,
                                                LinkValueType link);
  // Whether a third cell holding cellValue completes the triple. Diagonals test the product, since
  // a quotient in a cyclic group need not be unique.
  static bool EquationHolds(int32_t p, int32_t q, LinkValueType link, int32_t cellValue);
  // Whether the pair can have third cells: both values on a line and, off the diagonals, a value.
  static bool ImpliesThirdCells(std::optional<int32_t> p, std::optional<int32_t> q, LinkValueType link);

  // ---- pairs on the model ----
  static LinkValueType Link(const BoardModel& model, int as1, int as2);
  static std::optional<int32_t> AssociatedValue(const BoardModel& model, int as1, int as2);
  static bool AssociatedEquationHolds(const BoardModel& model, int as1, int as2, int32_t cellValue);
  static bool HasConnectedCells(const BoardModel& model, int as1, int as2);
  // The cells of the field whose neighbours that count form a triple with the cell.
  static IndexPairs AssociatedPairs(const BoardModel& model, int index);
  // The neighbours at distance 1, then 2, in LineSteps order; -1 where no cell stands.
  static std::array<int, 16> ConnectedCells(const BoardModel& model, int index);

  // ---- cell status ----
  // Every state but Source, Target, Disabled, FutureTarget and TargetAchieved, which the triple
  // rule never changes.
  static bool IsEditableState(HexaState state) {
    return state != HexaState::Source && state != HexaState::Target && state != HexaState::Disabled &&
           state != HexaState::FutureTarget && state != HexaState::TargetAchieved;
  }
  static bool IsAnyTargetState(HexaState state) {
    return state == HexaState::Target || state == HexaState::TargetMutable || state == HexaState::FutureTarget ||
           state == HexaState::TargetAchieved;
  }
  static bool IsSet(const BoardModel& model, int index) {
    return IsEditableState(model.State(index)) && model.IsFilled(index);
  }
  static bool CountsAsTripleBase(const BoardModel& model, int index) {
    if (!model.IsFilled(index)) return false;
    switch (model.State(index)) {
      case HexaState::TargetAchieved:
        return true;
      case HexaState::Target:
        return !IsLastGameTarget(model, index);
      case HexaState::Error:
      case HexaState::TargetMutable:
      case HexaState::FutureTarget:
        return false;
      default:
        return true;
    }
  }
  static bool IsLastGameTarget(const BoardModel& model, int index);
  static bool MatchesCurrentWritableTargetCoordinates(const BoardModel& model, int index);
  static bool IsOpenWritableTargetCell(const BoardModel& model, int index);
  static HexaState EmptyConflictState(const BoardModel& model, int index);
  // Recomputes the cell's state from its value and its pairs.
  static void CheckMyStatus(BoardModel& model, int index);

 private:
  // The first eight places around a cell are one step away, the next eight two steps the same
  // ways. A pair is the cell's two neighbours on one side (places d and d + 8: an end pair), or
  // one on each side (a middle pair).
  static constexpr std::size_t kNear = 8;
  // By the directions whose places one and two steps away are both filled: the end pairs.
  static constexpr std::array<uint16_t, 256> kEndPairs = [] {
    std::array<uint16_t, 256> table{};
    for (uint32_t both = 0; both < table.size(); ++both) {
      for (std::size_t i = 0; i < AssociatedPairPlaces.size(); ++i) {
        const auto [p, q] = AssociatedPairPlaces[i];
        const int near = p < static_cast<int>(kNear) ? p : q;
        const int far = p < static_cast<int>(kNear) ? q : p;
        if (far == near + static_cast<int>(kNear) && ((both >> near) & 1u)) table[both] |= static_cast<uint16_t>(1u << i);
      }
    }
    return table;
  }();
  // By the filled places one step away: the middle pairs.
  static constexpr std::array<uint16_t, 256> kMiddlePairs = [] {
    std::array<uint16_t, 256> table{};
    for (uint32_t filled = 0; filled < table.size(); ++filled) {
      for (std::size_t i = 0; i < AssociatedPairPlaces.size(); ++i) {
        const auto [p, q] = AssociatedPairPlaces[i];
        if (p < static_cast<int>(kNear) && q < static_cast<int>(kNear) && ((filled >> p) & (filled >> q) & 1u)) {
          table[filled] |= static_cast<uint16_t>(1u << i);
        }
      }
    }
    return table;
  }();
  // Every pair is one or the other.
  static_assert(kEndPairs[0xff] + kMiddlePairs[0xff] == (1u << AssociatedPairPlaces.size()) - 1);
};

}  // namespace qm
