#pragma once

// The cell object: one square of the board or one key of the keypad. Its rule state (text, value,
// state, flags, derivation data) is plain data that the rules read and write many thousand times
// per generated game; its presentation (HexaPresentation) follows that state lazily, once per
// frame and only for cells whose state changed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "src/foundation/hexa_state.h"
#include "src/puzzle/board/cell_ref.h"
#include "src/puzzle/board/grid_geometry.h"
#include "src/puzzle/board/square_util.h"
#include "src/puzzle/cells/hexa_presentation.h"

namespace eng {
class WorldText;
}

namespace qm {

class FieldScript;
class Game;
class GameSettings;
class IGameLogicState;
class HexaPair;

// Strict orderings of cells for sorted sets. By position: column, then row (the grid's scan
// order). By level: non-target cells by `Lev`, then position, and after them every target cell by
// position. A null (dead) reference sorts first.
class HexaCellOrder {
 public:
  enum class Kind { Position, Level };

  HexaCellOrder() = default;
  explicit HexaCellOrder(Kind kind) : kind_(kind) {}
  static HexaCellOrder ByLevel() { return HexaCellOrder(Kind::Level); }

  Kind kind() const { return kind_; }
  bool operator()(const CellRef& a, const CellRef& b) const;

 private:
  Kind kind_ = Kind::Position;
};

// A sorted set of cells; two cells at the same grid index are the same element.
using HexaCellSet = std::set<CellRef, HexaCellOrder>;

// The pairs of GetAssociatedPairList as plain pointers in a fixed array: the rules and the
// generator scan them many thousand times per game, where handle copies and an allocation per cell
// would dominate. Valid while no cell is destroyed.
class AssociatedPairs {
 public:
  struct Pair {
    HexaScript* as1;
    HexaScript* as2;
  };
  static constexpr std::size_t Capacity = 12;

  void Add(HexaScript* as1, HexaScript* as2) { items_[size_++] = {as1, as2}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Pair& operator[](std::size_t i) const { return items_[i]; }
  const Pair* begin() const { return items_.data(); }
  const Pair* end() const { return items_.data() + size_; }

 private:
  std::array<Pair, Capacity> items_{};
  std::size_t size_ = 0;
};

// The order in which a derivation path is walked: non-target cells by level, then position; target
// cells last, among themselves by position. Three-way, like CompareTo.
class HexaScriptLevelComparer {
 public:
  static int Compare(const HexaScript* x, const HexaScript* y);
};

class HexaScript final : public eng::Component, public Destroyable {
 public:
  static constexpr std::string_view TargetBullseyeChildName = HexaPresentation::TargetBullseyeChildName;

  // ---- fields the rules engine and the generator keep on the cell ----
  HexaPoint MyPoint{0, 0, 0, 0};
  // Derivation level.
  int32_t Lev = 0;
  // Placed by the generator through a distance-2 link.
  bool LastPlacedViaSkip2 = false;
  // Derivable from the sources.
  bool IsGrounded = false;
  // The derivation path; ordered by position until the rules engine re-sorts it by level.
  HexaCellSet Path;
  // Role of a keypad key.
  std::string Purpose;

  // Keeps the settings, finds the layers, empties the text and makes the state None. Purpose, the
  // flags, Lev and Path stay.
  void Init(const GameSettings* gs);

  FieldScript* MyFieldScript() const { return field_.get(); }
  void SetMyFieldScript(FieldScript* field);
  const GameSettings* Settings() const { return gameSettings_; }

  HexaState MyState() const { return myState_; }
  // Ignored once the cell is destroyed. Otherwise stores the state (also when unchanged), keeps the
  // field's index by state current and schedules a redraw.
  void SetMyState(HexaState state);

  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);

  int X() const { return MyPoint.IdxX(); }
  int Y() const { return MyPoint.IdxY(); }

  // The enabled flag of "Background2"; the next redraw shows or hides the whole cell by it.
  bool IsVisible() const { return presentation_.IsVisible(); }
  void SetIsVisible(bool visible) { presentation_.SetVisible(visible); }

  bool IsStrictConstructionLocked() const { return isStrictConstructionLocked_; }
  // Redraws only when the value changes.
  void SetIsStrictConstructionLocked(bool locked);

  // The label "Text"; null when the template has none.
  eng::WorldText* MyTextObj() const { return presentation_.Label(); }

  static HexaState GetDefaultState() { return HexaState::None; }

  // ---- neighbours on the owning field's grid; null beyond the border or without a field ----
  CellRef UpObj() const;
  CellRef DownObj() const;
  CellRef UpRightObj() const;
  CellRef DownLeftObj() const;
  CellRef UpLeftObj() const;
  CellRef DownRightObj() const;
  CellRef LeftObj() const;
  CellRef RightObj() const;
  CellRef Up2Obj() const;
  CellRef Down2Obj() const;
  CellRef UpRight2Obj() const;
  CellRef DownLeft2Obj() const;
  CellRef UpLeft2Obj() const;
  CellRef DownRight2Obj() const;
  CellRef Left2Obj() const;
  CellRef Right2Obj() const;
  // The cell dx columns and dy rows away; null beyond the border.
  CellRef NeighbourObj(int dx, int dy) const;

  // ---- the triple rule ----
  // The value of the text in the active number set (finite sets) or the active representation.
  std::optional<int32_t> GetValue() const;
  // The pairs of counting neighbours that form a triple with this cell, in rule order.
  std::vector<HexaPair> GetAssociatedPairList() const;
  // The same pairs without handles.
  AssociatedPairs GetAssociatedPairs() const;
  // Where the pairs' cells stand relative to this cell, in rule order: per line (up, up-right,
  // up-left, right) with this cell as the one end, the middle, the other end.
  static constexpr std::array<std::array<GridIndex, 2>, AssociatedPairs::Capacity> AssociatedPairOffsets{{
      {{{0, 2}, {0, 1}}}, {{{0, 1}, {0, -1}}}, {{{0, -2}, {0, -1}}},
      {{{2, 2}, {1, 1}}}, {{{1, 1}, {-1, -1}}}, {{{-2, -2}, {-1, -1}}},
      {{{-2, 2}, {-1, 1}}}, {{{-1, 1}, {1, -1}}}, {{{2, -2}, {1, -1}}},
      {{{2, 0}, {1, 0}}}, {{{1, 0}, {-1, 0}}}, {{{-2, 0}, {-1, 0}}},
  }};
  // The existing neighbours whose status can change with this cell: distance 1, then distance 2.
  std::vector<CellRef> GetConnectedCells() const;
  // The same sixteen places in the same order as plain pointers, null where no cell stands.
  std::array<HexaScript*, 16> GetConnectedCellPointers() const;
  // The eight directions of a line in that order; the places are 1, then 2 steps away.
  static constexpr std::array<GridIndex, 8> LineSteps{
      {{0, 1}, {-1, 1}, {-1, -1}, {0, -1}, {1, -1}, {1, 1}, {-1, 0}, {1, 0}}};
  // Recomputes the state from the cell's value and its pairs.
  void CheckMyStatus();
  HexaState EmptyConflictState() const;

  bool IsEditable() const { return IsEditableState(myState_); }
  // Every state but Source, Target, Disabled, FutureTarget and TargetAchieved, which the triple
  // rule never changes.
  static bool IsEditableState(HexaState state);
  bool IsSet() const { return IsEditable() && !text_.empty(); }
  static bool IsAnyTargetState(HexaState state);
  bool IsOpenWritableTargetCell() const;
  bool MatchesCurrentWritableTargetCoordinates() const;
  bool CountsAsTripleBase() const;
  bool IsLastGameTarget() const;
  bool CanReviseValueOnlyAchievement() const;
  bool IsReadOnly() const;
  // On the play field, or on no field at all.
  bool IsOnPlayField() const;
  // The rules engine reached through the owning field and its controller, and its game; null when
  // a link of that chain is missing.
  const IGameLogicState* RulesEngine() const;
  const Game* CurrentGame() const;

  // ---- presentation ----
  // Schedules a redraw (done before the frame is rendered).
  void RefreshPresentation();
  // Redraws now when a redraw is scheduled.
  void ApplyPendingPresentation();
  // Redraws every scheduled cell now (tests and tools that read the layers directly).
  static void FlushPendingPresentations();
  void ApplyChoiceIconPresentation(bool isPlayField);
  void AdjustPresentationSortingOrder(int delta) { presentation_.AdjustSortingOrder(delta); }
  void SetTemporaryColor(eng::Color color);
  void ResetColor();
  const HexaPresentation& Presentation() const { return presentation_; }

  // Column, then row; 0 for the same index. A null cell counts as equal.
  int CompareTo(const HexaScript* other) const;
  // The cell object is removed from the scene.
  void Destroy() override;
  // "HexaScript(x,y, text)".
  std::string ToString() const;


 private:
  template <class Getter>
  CellRef Neighbour(Getter getter) const;

  eng::Handle<FieldScript> field_;
  HexaState myState_ = HexaState::None;
  bool isStrictConstructionLocked_ = false;
  std::string text_;
  const GameSettings* gameSettings_ = nullptr;

  // The parsed value of text_, valid for the number set and representation it was read with.
  mutable struct {
    bool valid = false;
    const void* set = nullptr;
    const void* representation = nullptr;
    std::optional<int32_t> value;
  } valueCache_;

  HexaPresentation presentation_;
};

}  // namespace qm
