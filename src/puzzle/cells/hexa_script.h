#pragma once

// The cell object: one square of the board or one key of the keypad. Its rule state (text, value,
// state, flags, derivation data) lives in its field's board model, which the rules read and write;
// the cell's members are views onto its entry there. Its presentation (HexaPresentation) follows
// that state lazily, once per frame and only for cells whose state changed.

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
#include "src/puzzle/cells/board_model.h"
#include "src/puzzle/cells/hexa_presentation.h"
#include "src/puzzle/cells/triple_rule.h"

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

// The pairs of GetAssociatedPairList as plain pointers. Valid while no cell is destroyed.
using AssociatedPairs = FixedPairs<HexaScript*>;

// The order in which a derivation path is walked: non-target cells by level, then position; target
// cells last, among themselves by position. Three-way, like CompareTo.
class HexaScriptLevelComparer {
 public:
  static int Compare(const HexaScript* x, const HexaScript* y);
};

// Where a cell's rule state lives: its entry in a board model (its field's, or its own while it
// belongs to no field).
struct CellSlot {
  BoardModel* model = nullptr;
  int index = 0;
  // The grid of the field whose model it is; null for the cell's own.
  const CellGrid* grid = nullptr;
  // The field's cell at a model index; null when there is none.
  CellRef CellAt(int modelIndex) const;
};

// A member of the cell that reads and writes the cell's entry in its board model.
template <class T, T (BoardModel::*Get)(int) const, void (BoardModel::*Put)(int, T)>
class CellModelField {
 public:
  explicit CellModelField(const CellSlot& slot) : slot_(&slot) {}
  CellModelField(const CellModelField&) = delete;
  CellModelField& operator=(const CellModelField& other) { return *this = static_cast<T>(other); }
  CellModelField& operator=(T value) {
    (slot_->model->*Put)(slot_->index, value);
    return *this;
  }
  operator T() const { return (slot_->model->*Get)(slot_->index); }

 private:
  const CellSlot* slot_;
};

// The cell's derivation path as cells of its field: a sorted set, in position order until the
// rules engine sorts it by level.
class CellPath {
 public:
  class Iterator {
   public:
    using value_type = CellRef;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const CellPath* path, std::size_t at) : path_(path), at_(at) {}
    CellRef operator*() const { return path_->At(at_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const CellPath* path_ = nullptr;
    std::size_t at_ = 0;
  };

  explicit CellPath(const CellSlot& slot) : slot_(&slot) {}
  CellPath(const CellPath&) = delete;
  CellPath& operator=(const CellPath&) = delete;

  std::size_t size() const { return Indices().size(); }
  bool empty() const { return Indices().empty(); }
  void clear() { slot_->model->Path(slot_->index).clear(); }
  // Adds a cell of the same field in position order; nothing for a cell of another field.
  void insert(const CellRef& cell);
  std::size_t count(const CellRef& cell) const;
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }
  // The i-th cell; null when it no longer exists.
  CellRef At(std::size_t i) const;
  const std::vector<int>& Indices() const { return slot_->model->Path(slot_->index); }

 private:
  const CellSlot* slot_;
};

class HexaScript final : public eng::Component, public Destroyable, private BoardModel::Listener {
 public:
  HexaScript();
  ~HexaScript() override;
  HexaScript(const HexaScript&) = delete;
  HexaScript& operator=(const HexaScript&) = delete;

  static constexpr std::string_view TargetBullseyeChildName = HexaPresentation::TargetBullseyeChildName;

  // ---- fields the rules engine and the generator keep on the cell (in its board model) ----
  HexaPoint MyPoint{0, 0, 0, 0};
  // Derivation level.
  CellModelField<int32_t, &BoardModel::Lev, &BoardModel::SetLev> Lev{slot_};
  // Placed by the generator through a distance-2 link.
  CellModelField<bool, &BoardModel::PlacedViaSkip2, &BoardModel::SetPlacedViaSkip2> LastPlacedViaSkip2{slot_};
  // Derivable from the sources.
  CellModelField<bool, &BoardModel::IsGrounded, &BoardModel::SetGrounded> IsGrounded{slot_};
  // The derivation path; ordered by position until the rules engine re-sorts it by level.
  CellPath Path{slot_};
  // Role of a keypad key.
  std::string Purpose;

  // Keeps the settings, finds the layers, empties the text and makes the state None. Purpose, the
  // flags, Lev and Path stay.
  void Init(const GameSettings* gs);

  FieldScript* MyFieldScript() const { return field_.get(); }
  // The field, its model and its grid, in which the cell stands at MyPoint's indices: the cell's
  // rule state moves to its entry in that model. A null field detaches the cell.
  void SetMyFieldScript(eng::Handle<FieldScript> field, BoardModel& model, const CellGrid& grid);
  const GameSettings* Settings() const { return slot_.model->Settings(slot_.index); }
  // The board model that holds the cell's rule state, and the cell's index in it.
  BoardModel& Model() const { return *slot_.model; }
  int ModelIndex() const { return slot_.index; }

  HexaState MyState() const { return slot_.model->State(slot_.index); }
  // Ignored once the cell is destroyed. Otherwise stores the state (also when unchanged), keeps the
  // field's index by state current and schedules a redraw.
  void SetMyState(HexaState state);

  const std::string& Text() const { return slot_.model->Text(slot_.index); }
  void SetText(std::string_view text);

  int X() const { return MyPoint.IdxX(); }
  int Y() const { return MyPoint.IdxY(); }

  // The enabled flag of "Background2"; the next redraw shows or hides the whole cell by it.
  bool IsVisible() const { return presentation_.IsVisible(); }
  void SetIsVisible(bool visible) { presentation_.SetVisible(visible); }

  bool IsStrictConstructionLocked() const { return slot_.model->IsLocked(slot_.index); }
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
  static constexpr auto AssociatedPairOffsets = TripleRule::AssociatedPairOffsets;
  // The existing neighbours whose status can change with this cell: distance 1, then distance 2.
  std::vector<CellRef> GetConnectedCells() const;
  // The same sixteen places in the same order as plain pointers, null where no cell stands.
  std::array<HexaScript*, 16> GetConnectedCellPointers() const;
  static constexpr auto LineSteps = TripleRule::LineSteps;
  // Recomputes the state from the cell's value and its pairs.
  void CheckMyStatus();
  HexaState EmptyConflictState() const;

  bool IsEditable() const { return IsEditableState(MyState()); }
  // Every state but Source, Target, Disabled, FutureTarget and TargetAchieved, which the triple
  // rule never changes.
  static bool IsEditableState(HexaState state);
  bool IsSet() const { return IsEditable() && !Text().empty(); }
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
  // What the presentation draws.
  CellView View() const;

  // Column, then row; 0 for the same index. A null cell counts as equal.
  int CompareTo(const HexaScript* other) const;
  // The cell object is removed from the scene.
  void Destroy() override;
  // "HexaScript(x,y, text)".
  std::string ToString() const;


 private:
  void OnDestroy() override;
  void CellChanged(int index) override;
  // Back to the cell's own model, keeping nothing of its entry.
  void Detach();
  friend class FieldScript;

  template <class Getter>
  CellRef Neighbour(Getter getter) const;

  eng::Handle<FieldScript> field_;
  // The rule state while the cell belongs to no field.
  BoardModel own_{1, 1};
  CellSlot slot_{&own_, 0, nullptr};

  HexaPresentation presentation_;
};

}  // namespace qm
