#include "src/puzzle/cells/board_model.h"

#include <algorithm>

#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {

void BoardModel::Reset(int columns, int rows) {
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  const auto count = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  text_.assign(count, std::string());
  filled_.assign(count, 0);
  state_.assign(count, HexaState::None);
  grounded_.assign(count, 0);
  locked_.assign(count, 0);
  lev_.assign(count, 0);
  skip2_.assign(count, 0);
  path_.resize(count);
  for (std::vector<int>& path : path_) path.clear();
  settings_.assign(count, defaultSettings_);
  value_.assign(count, std::nullopt);
  valueKnown_.assign(count, 0);
}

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
}

void BoardModel::SetText(int index, std::string_view text) {
  std::string& current = text_[Slot(index)];
  if (current == text) return;
  current.assign(text);
  filled_[Slot(index)] = !text.empty();
  valueKnown_[Slot(index)] = 0;
  Changed(index);
}

void BoardModel::SetState(int index, HexaState state) {
  state_[Slot(index)] = state;
  Changed(index);
}

void BoardModel::SetLocked(int index, bool locked) {
  char& current = locked_[Slot(index)];
  if ((current != 0) == locked) return;
  current = locked;
  Changed(index);
}

std::optional<int32_t> BoardModel::ReadValue(int index) const {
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
  value_[Slot(index)] = value;
  valueKnown_[Slot(index)] = 1;
  return value;
}

void BoardModel::SetSettings(const GameSettings* settings) {
  defaultSettings_ = settings;
  std::fill(settings_.begin(), settings_.end(), settings);
}

const IGameLogicState* BoardModel::RulesEngine() const {
  return controller_ ? controller_->RulesEngine() : rules_;
}

}  // namespace qm
