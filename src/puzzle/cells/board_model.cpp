/*
 * Holds the cells' rule state in parallel arrays and keeps derived data in step with it: the
 * neighbour masks, the active area, the parsed values and the remembered verdicts on allowed
 * values. The setters update masks and area at once and tell the listener last, while values and
 * verdicts are worked out when first asked for. A change of ActiveNumbersEpoch makes both of these
 * stale. No accessor checks its index, so it must lie within the size given to the last Reset.
 */
#include "src/puzzle/cells/board_model.h"

#include <algorithm>
#include <map>
#include <utility>

#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {

void BoardModel::Reset(int columns, int rows) {
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  const auto count = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  geometry_ = GeometryOf(columns_, rows_);
  area_ = Area();
  text_.assign(count, std::string());
  filled_.assign(count, 0);
  filledAround_.assign(count, 0);
  state_.assign(count, HexaState::None);
  grounded_.assign(count, 0);
  locked_.assign(count, 0);
  lev_.assign(count, 0);
  skip2_.assign(count, 0);
  // resize keeps the paths already there, so each one must be emptied; clear() leaves their
  // capacity for later paths.
  path_.resize(count);
  for (std::vector<int>& path : path_) path.clear();
  settings_.assign(count, defaultSettings_);
  value_.assign(count, std::nullopt);
  valueKnown_.assign(count, 0);
}

std::shared_ptr<const BoardModel::Geometry> BoardModel::GeometryOf(int columns, int rows) {
  // Main thread only; a board has few sizes in a session.
  static std::map<std::pair<int, int>, std::shared_ptr<const Geometry>> known;
  // A reference into the map, filled only once the geometry is complete. Models of one size share
  // the entry, so it must not change afterwards.
  std::shared_ptr<const Geometry>& slot = known[{columns, rows}];
  if (slot) return slot;
  auto geometry = std::make_shared<Geometry>();
  const auto count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  geometry->xs.resize(count);
  geometry->ys.resize(count);
  geometry->around.resize(count * AroundSteps.size());
  // Without the bounds test, a step above the top row would give the index of the next column's
  // bottom cell.
  const auto indexOf = [&](int x, int y) { return x >= 0 && x < columns && y >= 0 && y < rows ? x * rows + y : -1; };
  for (std::size_t i = 0; i < count; ++i) {
    // With rows at zero the count is zero too, so this never divides by zero. On 6 columns and 5
    // rows, index 13 is (2, 3); its place 5, up-right, is (3, 4), index 19, and its place 8, two
    // up, is off the field.
    const int x = static_cast<int>(i) / rows;
    const int y = static_cast<int>(i) % rows;
    geometry->xs[i] = x;
    geometry->ys[i] = y;
    for (std::size_t k = 0; k < AroundSteps.size(); ++k) {
      geometry->around[i * AroundSteps.size() + k] = indexOf(x + AroundSteps[k].x, y + AroundSteps[k].y);
    }
  }
  slot = std::move(geometry);
  return slot;
}

// Leaves each cell's settings record alone, whereas Reset puts the default one back.
void BoardModel::ClearRuleState() {
  for (int i = 0; i < CellCount(); ++i) {
    SetText(i, "");
    SetState(i, HexaState::None);
    SetGrounded(i, false);
    SetLocked(i, false);
    SetLev(i, 0);
    SetPlacedViaSkip2(i, false);
    Path(i).clear();
  }
  // The setters can only widen the area, so it has to be emptied separately.
  area_ = Area();
}

BoardModel::Area BoardModel::Area::Grown(int margin, int columns, int rows) const {
  // An empty area must stay empty: grown by 2, its columns 0 to -1 would become 0 to 1 and seem to
  // hold cells.
  if (x0 > x1) return *this;
  return {std::max(x0 - margin, 0), std::min(x1 + margin, columns - 1), std::max(y0 - margin, 0),
          std::min(y1 + margin, rows - 1)};
}

void BoardModel::Include(int index) {
  const int x = X(index);
  const int y = Y(index);
  // The first cell replaces the empty area. Widening it instead would keep its x0 of 0, so that a
  // cell in column 4 would give columns 0 to 4.
  if (area_.x0 > area_.x1) {
    area_ = {x, x, y, y};
    return;
  }
  area_ = {std::min(area_.x0, x), std::max(area_.x1, x), std::min(area_.y0, y), std::max(area_.y1, y)};
}

void BoardModel::SetText(int index, std::string_view text) {
  std::string& current = text_[Slot(index)];
  if (current == text) return;
  current.assign(text);
  char& filled = filled_[Slot(index)];
  // The masks are toggled below, so this may run only when the cell turns from empty to filled or
  // back. Replacing "3" by "5" must not flip any bit.
  if ((filled != 0) != !text.empty()) {
    filled = !text.empty();
    // The cell stands at the opposite place from each of its neighbours.
    static constexpr std::array<int, AroundSteps.size()> opposite = [] {
      std::array<int, AroundSteps.size()> all{};
      for (std::size_t k = 0; k < all.size(); ++k) all[k] = AroundPlace({-AroundSteps[k].x, -AroundSteps[k].y});
      return all;
    }();
    for (int k = 0; k < static_cast<int>(AroundSteps.size()); ++k) {
      const int other = Around(index, k);
      // Seen from the neighbour, this cell lies the other way: the cell above (place 0) flips its
      // bit 3, the place for down.
      if (other >= 0) filledAround_[Slot(other)] ^= static_cast<uint16_t>(1u << opposite[Slot(k)]);
    }
  }
  if (!text.empty()) Include(index);
  // Dropped before the listener is told, so that a Value call made from there parses the new text.
  valueKnown_[Slot(index)] = 0;
  Changed(index);
}

void BoardModel::SetState(int index, HexaState state) {
  state_[Slot(index)] = state;
  // Only these states widen the area by themselves; a cell in another state enters it through its
  // text.
  switch (state) {
    case HexaState::Source:
    case HexaState::Target:
    case HexaState::TargetMutable:
    case HexaState::FutureTarget:
    case HexaState::TargetAchieved:
      Include(index);
      break;
    default:
      break;
  }
  Changed(index);
}

void BoardModel::SetLocked(int index, bool locked) {
  char& current = locked_[Slot(index)];
  if ((current != 0) == locked) return;
  current = locked;
  Changed(index);
}

std::optional<int32_t> BoardModel::ReadValue(int index) const {
  // All cells are forgotten, not just this one: once valueEpoch_ is current, Value would otherwise
  // hand out the other cells' old results.
  if (valueEpoch_ != ActiveNumbersEpoch::Current()) {
    std::fill(valueKnown_.begin(), valueKnown_.end(), 0);
    valueEpoch_ = ActiveNumbersEpoch::Current();
  }
  const std::string& text = text_[Slot(index)];
  std::optional<int32_t> value;
  if (filled_[Slot(index)]) {
    const NumberSetSpec& set = NumberSet::Active();
    int parsed = 0;
    const bool ok = set.IsFinite() ? set.TryParse(text, parsed) : NumberRepresentation::Active().TryParse(text, parsed);
    if (ok) value = parsed;
  }
  // A failed parse is stored as well, so rejected text is not parsed again at each call.
  value_[Slot(index)] = value;
  valueKnown_[Slot(index)] = 1;
  return value;
}

bool BoardModel::ReadAllowedValue(const GameSettings* settings, int32_t value) const {
  // Widened to 64 bits because subtracting -512 from a large value would overflow an int. The
  // table covers -512 to 511; 512 gives slot 1024 and goes to the settings each time.
  const int64_t slot = int64_t{value} - AllowedMin;
  if (!rememberAllowed_ || slot < 0 || slot >= static_cast<int64_t>(allowed_.size())) {
    return settings->IsAllowedCellValue(value);
  }
  if (allowedFor_ != settings || allowedEpoch_ != ActiveNumbersEpoch::Current()) {
    allowed_.fill(0);
    allowedFor_ = settings;
    allowedEpoch_ = ActiveNumbersEpoch::Current();
  }
  uint8_t& known = allowed_[static_cast<std::size_t>(slot)];
  if (known == 0) known = settings->IsAllowedCellValue(value) ? 1 : 2;
  return known == 1;
}

void BoardModel::SetSettings(const GameSettings* settings) {
  defaultSettings_ = settings;
  std::fill(settings_.begin(), settings_.end(), settings);
}

const IGameLogicState* BoardModel::ControllerRulesEngine() const { return controller_->RulesEngine(); }

}  // namespace qm
