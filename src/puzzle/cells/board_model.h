#pragma once

// The rule state of a field's cells as plain arrays, one entry per grid index (column by column
// from the left, each column from the bottom, which is also the cells' position order): text,
// state, grounded flag, strict-construction lock, derivation level and path, the generator's
// middle mark. The triple rule, grounding, the treatments, targets, paths and the generator read
// and write it; the cell objects are views onto it plus their presentation. No scene objects.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/foundation/hexa_state.h"
#include "src/puzzle/board/square_util.h"
#include "src/puzzle/numbers/number_representation.h"

namespace qm {

class GameSettings;
class IFieldController;
class IGameLogicState;

class BoardModel {
 public:
  // The sixteen places on a line with a cell: the eight directions (up, up-left, down-left, down,
  // down-right, up-right, left, right) one step away, then the same two steps away.
  static constexpr std::array<GridIndex, 16> AroundSteps{{{0, 1}, {-1, 1}, {-1, -1}, {0, -1}, {1, -1}, {1, 1},
                                                          {-1, 0}, {1, 0}, {0, 2}, {-2, 2}, {-2, -2}, {0, -2},
                                                          {2, -2}, {2, 2}, {-2, 0}, {2, 0}}};
  // The place of AroundSteps that a step is; -1 for any other step.
  static constexpr int AroundPlace(GridIndex step) {
    for (std::size_t k = 0; k < AroundSteps.size(); ++k) {
      if (AroundSteps[k] == step) return static_cast<int>(k);
    }
    return -1;
  }

  // Told the index of a cell whose text, state or lock changed (the presentation's redraw).
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void CellChanged(int index) = 0;
  };

  BoardModel() = default;
  BoardModel(int columns, int rows) { Reset(columns, rows); }

  // columns x rows empty None cells with no grounding, lock, level or path; the context (and the
  // allowed values remembered for it) stays.
  void Reset(int columns, int rows);
  // Every cell back to that clean state, at the same size.
  void Clear() { Reset(columns_, rows_); }
  // The same through the setters, so that the listener hears of every cell.
  void ClearRuleState();

  int ColumnCount() const { return columns_; }
  int RowCount() const { return rows_; }
  int CellCount() const { return static_cast<int>(state_.size()); }
  // No arithmetic on the coordinates, so any 32-bit value is safe.
  bool Contains(int x, int y) const { return x >= 0 && x < columns_ && y >= 0 && y < rows_; }
  // -1 off the field.
  int IndexOf(int x, int y) const { return Contains(x, y) ? x * rows_ + y : -1; }
  int X(int index) const { return geometry_->xs[Slot(index)]; }
  int Y(int index) const { return geometry_->ys[Slot(index)]; }
  // The cell at AroundSteps[place] from the cell; -1 off the field.
  int Around(int index, int place) const {
    return geometry_->around[Slot(index) * AroundSteps.size() + Slot(place)];
  }

  const std::string& Text(int index) const { return text_[Slot(index)]; }
  // The text is not empty.
  bool IsFilled(int index) const { return filled_[Slot(index)] != 0; }
  // Bit k: the cell at AroundSteps[k] from the cell is filled. Kept as texts are written, since
  // the rules ask it for every cell they check and most places around a cell are empty.
  uint32_t FilledAroundMask(int index) const { return filledAround_[Slot(index)]; }
  void SetText(int index, std::string_view text);
  HexaState State(int index) const { return state_[Slot(index)]; }
  // Stores the state also when unchanged; the listener hears of every write.
  void SetState(int index, HexaState state);
  bool IsGrounded(int index) const { return grounded_[Slot(index)] != 0; }
  void SetGrounded(int index, bool grounded) { grounded_[Slot(index)] = grounded; }
  bool IsLocked(int index) const { return locked_[Slot(index)] != 0; }
  // The listener hears only of a change.
  void SetLocked(int index, bool locked);
  int32_t Lev(int index) const { return lev_[Slot(index)]; }
  void SetLev(int index, int32_t lev) { lev_[Slot(index)] = lev; }
  bool PlacedViaSkip2(int index) const { return skip2_[Slot(index)] != 0; }
  void SetPlacedViaSkip2(int index, bool skip2) { skip2_[Slot(index)] = skip2; }
  // The cells of the derivation path, in position order until it is sorted by level.
  std::vector<int>& Path(int index) { return path_[Slot(index)]; }
  const std::vector<int>& Path(int index) const { return path_[Slot(index)]; }

  // The columns and rows (inclusive) outside of which every cell is empty and in a state that no
  // target or source has: the rules' whole-field passes need not look further. It grows with the
  // cells written and shrinks only when the board is cleared; empty when x0 > x1.
  struct Area {
    int x0 = 0;
    int x1 = -1;
    int y0 = 0;
    int y1 = -1;
    // Grown by `margin` on every side, within the board.
    Area Grown(int margin, int columns, int rows) const;
  };
  const Area& ActiveArea() const { return area_; }
  // Calls visit(index) for every cell of the area, in position order.
  template <class Visit>
  void ForEachIn(Area area, Visit&& visit) const {
    for (int x = area.x0; x <= area.x1; ++x) {
      for (int i = x * rows_ + area.y0, end = x * rows_ + area.y1; i <= end; ++i) visit(i);
    }
  }

  // The text's value in the active number set (finite sets) or the active representation; none for
  // empty text or text they reject. Parsed once per text and active set.
  std::optional<int32_t> Value(int index) const {
    if (valueEpoch_ == ActiveNumbersEpoch::Current() && valueKnown_[Slot(index)]) return value_[Slot(index)];
    return ReadValue(index);
  }

  // ---- what the rules read besides the cells ----
  // The settings record a cell is judged with; null for none.
  const GameSettings* Settings(int index) const { return settings_[Slot(index)]; }
  void SetSettings(int index, const GameSettings* settings) { settings_[Slot(index)] = settings; }
  // Every cell's, also those of a later Reset.
  void SetSettings(const GameSettings* settings);
  // The play field (not the keypad).
  bool IsPlayField() const { return playField_; }
  void SetPlayField(bool playField) { playField_ = playField; }
  // GameSettings::IsAllowedCellValue of the settings (true without), remembered for small values
  // while the settings and the active numbers stay the same when the board is told to remember:
  // only boards whose settings cannot change behind them (the generator's, headless play) are.
  bool IsAllowedValue(const GameSettings* settings, int32_t value) const {
    if (!settings) return true;
    // Asked for most cells the rules check; a value seen before is answered here.
    const int64_t slot = int64_t{value} - AllowedMin;
    if (rememberAllowed_ && allowedFor_ == settings && allowedEpoch_ == ActiveNumbersEpoch::Current() && slot >= 0 &&
        slot < static_cast<int64_t>(allowed_.size())) {
      if (const uint8_t known = allowed_[static_cast<std::size_t>(slot)]; known != 0) return known == 1;
    }
    return ReadAllowedValue(settings, value);
  }
  void RememberAllowedValues(bool remember) {
    rememberAllowed_ = remember;
    allowedFor_ = nullptr;
  }
  // The rules engine of the game on the field: the controller's when there is a controller, else
  // the one set here; null when there is none.
  const IGameLogicState* RulesEngine() const { return controller_ ? ControllerRulesEngine() : rules_; }
  void SetController(const IFieldController* controller) { controller_ = controller; }
  const IFieldController* Controller() const { return controller_; }
  void SetRulesEngine(const IGameLogicState* rules) { rules_ = rules; }
  void SetListener(Listener* listener) { listener_ = listener; }

 private:
  static std::size_t Slot(int index) { return static_cast<std::size_t>(index); }
  const IGameLogicState* ControllerRulesEngine() const;
  std::optional<int32_t> ReadValue(int index) const;
  bool ReadAllowedValue(const GameSettings* settings, int32_t value) const;
  void Include(int index);
  void Changed(int index) const {
    if (listener_) listener_->CellChanged(index);
  }

  // Where each index stands and what stands around it; shared by every model of one size.
  struct Geometry {
    std::vector<int> xs;
    std::vector<int> ys;
    std::vector<int> around;
  };
  static std::shared_ptr<const Geometry> GeometryOf(int columns, int rows);

  int columns_ = 0;
  int rows_ = 0;
  std::shared_ptr<const Geometry> geometry_ = GeometryOf(0, 0);
  Area area_;
  std::vector<std::string> text_;
  std::vector<char> filled_;
  std::vector<uint16_t> filledAround_;
  std::vector<HexaState> state_;
  std::vector<char> grounded_;
  std::vector<char> locked_;
  std::vector<int32_t> lev_;
  std::vector<char> skip2_;
  std::vector<std::vector<int>> path_;

  // Parsed values and the set and representation they were parsed for.
  mutable std::vector<std::optional<int32_t>> value_;
  mutable std::vector<char> valueKnown_;
  mutable uint64_t valueEpoch_ = 0;

  static constexpr int32_t AllowedMin = -512;
  bool rememberAllowed_ = false;
  // 0 unknown, 1 allowed, 2 not allowed; for values from AllowedMin on.
  mutable std::array<uint8_t, 1024> allowed_{};
  mutable const GameSettings* allowedFor_ = nullptr;
  mutable uint64_t allowedEpoch_ = 0;

  std::vector<const GameSettings*> settings_;
  const GameSettings* defaultSettings_ = nullptr;
  bool playField_ = true;
  const IFieldController* controller_ = nullptr;
  const IGameLogicState* rules_ = nullptr;
  Listener* listener_ = nullptr;
};

}  // namespace qm
