#include "src/puzzle/cells/hexa_script.h"

#include <utility>

#include "engine/core/engine.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/cells/hexa_pair.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/cells/play_field_presentation.h"

namespace qm {

namespace {

// Cells waiting for their redraw, drawn in the Layout phase of the current engine's frame (before
// anything is rendered). A new engine (each test has one) starts a new queue.
struct RedrawQueue {
  eng::Engine* engine = nullptr;
  eng::Subscription hook;
  std::vector<CellRef> cells;

  static RedrawQueue& Instance() {
    static RedrawQueue queue;
    return queue;
  }

  void Flush() {
    std::vector<CellRef> batch;
    batch.swap(cells);
    for (const CellRef& cell : batch) {
      if (cell) cell->ApplyPendingPresentation();
    }
  }

  void Add(HexaScript* cell) {
    eng::Engine& current = eng::Engine::Current();
    if (engine != &current || !hook.connected()) {
      engine = &current;
      cells.clear();
      hook = current.AddPhaseHook(eng::FramePhase::Layout, [this] { Flush(); });
    }
    cells.emplace_back(cell);
  }
};

// The grid's cell at (x, y) without a handle copy or a virtual bounds check (the grid stores one
// slot per index); null where there is none.
HexaScript* CellAt(const CellGrid::Columns& columns, int x, int y) {
  if (x < 0 || y < 0 || x >= static_cast<int>(columns.size())) return nullptr;
  const std::vector<CellRef>& column = columns[static_cast<std::size_t>(x)];
  return y < static_cast<int>(column.size()) ? column[static_cast<std::size_t>(y)].get() : nullptr;
}

}  // namespace

// ---- orderings ----

bool HexaCellOrder::operator()(const CellRef& a, const CellRef& b) const {
  const HexaScript* x = a.get();
  const HexaScript* y = b.get();
  if (!x || !y) return !x && y;
  return (kind_ == Kind::Position ? x->CompareTo(y) : HexaScriptLevelComparer::Compare(x, y)) < 0;
}

int HexaScriptLevelComparer::Compare(const HexaScript* x, const HexaScript* y) {
  if (!x || !y) return x ? 1 : (y ? -1 : 0);
  const bool xTarget = HexaScript::IsAnyTargetState(x->MyState());
  const bool yTarget = HexaScript::IsAnyTargetState(y->MyState());
  if (xTarget != yTarget) return xTarget ? 1 : -1;
  // Targets among themselves go by position, so that two of them never count as one element.
  if (!xTarget && x->Lev != y->Lev) return x->Lev < y->Lev ? -1 : 1;
  return x->CompareTo(y);
}

int HexaScript::CompareTo(const HexaScript* other) const {
  if (!other) return 0;
  if (X() != other->X()) return X() < other->X() ? -1 : 1;
  if (Y() != other->Y()) return Y() < other->Y() ? -1 : 1;
  return 0;
}

// ---- lifecycle and properties ----

void HexaScript::Init(const GameSettings* gs) {
  gameSettings_ = gs;
  presentation_.Bind(*gameObject());
  SetText("");
  SetMyState(HexaState::None);
  presentation_.ApplyKeypadSortingOrder(*this);
  RefreshPresentation();
}

void HexaScript::SetMyFieldScript(FieldScript* field) { field_ = field; }

void HexaScript::SetMyState(HexaState state) {
  if (IsDestroyed() || !gameObject() || gameObject()->IsDestroyed()) return;
  myState_ = state;
  RefreshPresentation();
}

void HexaScript::SetText(std::string_view text) {
  if (text_ == text) return;
  text_.assign(text);
  valueCache_.valid = false;
  RefreshPresentation();
}

void HexaScript::SetIsStrictConstructionLocked(bool locked) {
  if (isStrictConstructionLocked_ == locked) return;
  isStrictConstructionLocked_ = locked;
  RefreshPresentation();
}

void HexaScript::Destroy() { eng::Destroy(gameObject()); }

std::string HexaScript::ToString() const {
  return "HexaScript(" + std::to_string(X()) + "," + std::to_string(Y()) + ", " + text_ + ")";
}

// ---- neighbours ----

template <class Getter>
CellRef HexaScript::Neighbour(Getter getter) const {
  const FieldScript* field = field_.get();
  const CellGrid* grid = field ? field->HpArr() : nullptr;
  return grid ? (grid->*getter)(X(), Y()) : CellRef();
}

CellRef HexaScript::UpObj() const { return Neighbour(&CellGrid::UpObj); }
CellRef HexaScript::DownObj() const { return Neighbour(&CellGrid::DownObj); }
CellRef HexaScript::UpRightObj() const { return Neighbour(&CellGrid::UpRightObj); }
CellRef HexaScript::DownLeftObj() const { return Neighbour(&CellGrid::DownLeftObj); }
CellRef HexaScript::UpLeftObj() const { return Neighbour(&CellGrid::UpLeftObj); }
CellRef HexaScript::DownRightObj() const { return Neighbour(&CellGrid::DownRightObj); }
CellRef HexaScript::LeftObj() const { return Neighbour(&CellGrid::LeftObj); }
CellRef HexaScript::RightObj() const { return Neighbour(&CellGrid::RightObj); }
CellRef HexaScript::Up2Obj() const { return Neighbour(&CellGrid::Up2Obj); }
CellRef HexaScript::Down2Obj() const { return Neighbour(&CellGrid::Down2Obj); }
CellRef HexaScript::UpRight2Obj() const { return Neighbour(&CellGrid::UpRight2Obj); }
CellRef HexaScript::DownLeft2Obj() const { return Neighbour(&CellGrid::DownLeft2Obj); }
CellRef HexaScript::UpLeft2Obj() const { return Neighbour(&CellGrid::UpLeft2Obj); }
CellRef HexaScript::DownRight2Obj() const { return Neighbour(&CellGrid::DownRight2Obj); }
CellRef HexaScript::Left2Obj() const { return Neighbour(&CellGrid::Left2Obj); }
CellRef HexaScript::Right2Obj() const { return Neighbour(&CellGrid::Right2Obj); }

CellRef HexaScript::NeighbourObj(int dx, int dy) const {
  const FieldScript* field = field_.get();
  const CellGrid* grid = field ? field->HpArr() : nullptr;
  return grid ? grid->GetObj(X() + dx, Y() + dy) : CellRef();
}

// ---- the triple rule ----

std::optional<int32_t> HexaScript::GetValue() const {
  if (text_.empty()) return std::nullopt;
  const NumberSetSpec& set = NumberSet::Active();
  const NumberRepresentation::Spec* representation = set.IsFinite() ? nullptr : &NumberRepresentation::Active();
  if (!valueCache_.valid || valueCache_.set != &set || valueCache_.representation != representation) {
    int value = 0;
    const bool parsed = representation ? representation->TryParse(text_, value) : set.TryParse(text_, value);
    valueCache_ = {true, &set, representation, parsed ? std::optional<int32_t>(value) : std::nullopt};
  }
  return valueCache_.value;
}

AssociatedPairs HexaScript::GetAssociatedPairs() const {
  AssociatedPairs pairs;
  const FieldScript* field = field_.get();
  const CellGrid* grid = field ? field->HpArr() : nullptr;
  if (!grid) return pairs;
  const auto counting = [&](GridIndex offset) {
    HexaScript* cell = CellAt(grid->data(), X() + offset.x, Y() + offset.y);
    return cell && cell->CountsAsTripleBase() ? cell : nullptr;
  };
  for (const auto& [first, second] : AssociatedPairOffsets) {
    HexaScript* const as1 = counting(first);
    HexaScript* const as2 = as1 ? counting(second) : nullptr;
    if (as2) pairs.Add(as1, as2);
  }
  return pairs;
}

std::vector<HexaPair> HexaScript::GetAssociatedPairList() const {
  std::vector<HexaPair> list;
  for (const AssociatedPairs::Pair& pair : GetAssociatedPairs()) {
    list.emplace_back(CellRef(pair.as1), CellRef(pair.as2));
  }
  return list;
}

std::array<HexaScript*, 16> HexaScript::GetConnectedCellPointers() const {
  std::array<HexaScript*, 16> cells{};
  const FieldScript* field = field_.get();
  const CellGrid* grid = field ? field->HpArr() : nullptr;
  if (!grid) return cells;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int distance = i < LineSteps.size() ? 1 : 2;
    const GridIndex step = LineSteps[i % LineSteps.size()];
    cells[i] = CellAt(grid->data(), X() + distance * step.x, Y() + distance * step.y);
  }
  return cells;
}

std::vector<CellRef> HexaScript::GetConnectedCells() const {
  std::vector<CellRef> cells;
  for (HexaScript* cell : GetConnectedCellPointers()) {
    if (cell) cells.emplace_back(cell);
  }
  return cells;
}

void HexaScript::CheckMyStatus() {
  const bool open = IsOpenWritableTargetCell();
  if (!IsEditableState(myState_)) return;
  const AssociatedPairs pairs = GetAssociatedPairs();
  if (const std::optional<int32_t> value = GetValue()) {
    if (gameSettings_ && !gameSettings_->IsAllowedCellValue(*value)) return SetMyState(HexaState::Error);
    for (const AssociatedPairs::Pair& pair : pairs) {
      if (!HexaPair::AssociatedEquationHolds(pair.as1, pair.as2, *value)) return SetMyState(HexaState::Error);
    }
    return SetMyState(open ? HexaState::TargetMutable : HexaState::Set);
  }
  // In an infinite set, text the representation cannot read counts as empty.
  if (!text_.empty() && NumberSet::Active().IsFinite()) return SetMyState(HexaState::Error);
  const HexaState blocked = open ? HexaState::TargetMutable : EmptyConflictState();
  std::optional<int32_t> implied;
  for (const AssociatedPairs::Pair& pair : pairs) {
    const std::optional<int32_t> value = HexaPair::GetAssociatedValue(pair.as1, pair.as2);
    if (!value) continue;
    if (!implied) {
      implied = value;
    } else if (*value != *implied) {
      return SetMyState(blocked);
    }
  }
  if (implied && gameSettings_ && !gameSettings_->IsAllowedCellValue(*implied)) return SetMyState(blocked);
  SetMyState(open ? HexaState::TargetMutable : HexaState::None);
}

HexaState HexaScript::EmptyConflictState() const {
  if (!IsOnPlayField()) return HexaState::Conflict;
  if (!gameSettings_) return HexaState::None;
  return gameSettings_->ContradictingCellTreatment != ContradictingCellTreatment::Error ? HexaState::Conflict
                                                                                       : HexaState::None;
}

bool HexaScript::IsEditableState(HexaState state) {
  switch (state) {
    case HexaState::Source:
    case HexaState::Target:
    case HexaState::Disabled:
    case HexaState::FutureTarget:
    case HexaState::TargetAchieved:
      return false;
    default:
      return true;
  }
}

bool HexaScript::IsAnyTargetState(HexaState state) {
  return state == HexaState::Target || state == HexaState::TargetMutable || state == HexaState::FutureTarget ||
         state == HexaState::TargetAchieved;
}

bool HexaScript::IsOpenWritableTargetCell() const {
  if (myState_ == HexaState::TargetMutable) return true;
  return IsEditableState(myState_) && MatchesCurrentWritableTargetCoordinates();
}

bool HexaScript::MatchesCurrentWritableTargetCoordinates() const {
  const IGameLogicState* rules = RulesEngine();
  const Game* game = rules ? rules->CurrentGame() : nullptr;
  if (!game) return false;
  const int32_t index = rules->CurrentTargetIndex();
  if (index < 0 || index >= game->TargetCount()) return false;
  const GameEntry& target = game->t[static_cast<size_t>(index)];
  return target.size() >= 2 && target[0] == X() && target[1] == Y();
}

bool HexaScript::CountsAsTripleBase() const {
  if (text_.empty()) return false;
  switch (myState_) {
    case HexaState::TargetAchieved:
      return true;
    case HexaState::Target:
      return !IsLastGameTarget();
    case HexaState::Error:
    case HexaState::TargetMutable:
    case HexaState::FutureTarget:
      return false;
    default:
      return true;
  }
}

bool HexaScript::IsLastGameTarget() const {
  const Game* game = CurrentGame();
  if (!game || game->t.empty()) return true;
  const GameEntry& last = game->t.back();
  return last.size() < 2 || (last[0] == X() && last[1] == Y());
}

bool HexaScript::CanReviseValueOnlyAchievement() const {
  if (myState_ != HexaState::TargetAchieved || !IsOnPlayField()) return false;
  const Game* game = CurrentGame();
  return game && game->TargetingModeResolved() == TargetingMode::ValueOnly;
}

bool HexaScript::IsReadOnly() const {
  const IGameLogicState* rules = RulesEngine();
  if (rules && rules->IsShowSolutionMode()) return true;
  if (CanReviseValueOnlyAchievement()) return false;
  return PlayFieldPresentation::IsReadOnly(myState_, gameSettings_, IsOnPlayField(), isStrictConstructionLocked_);
}

bool HexaScript::IsOnPlayField() const {
  const FieldScript* field = field_.get();
  return !field || field->IsPlayField();
}

const IGameLogicState* HexaScript::RulesEngine() const {
  const FieldScript* field = field_.get();
  const IFieldController* controller = field ? field->Controller() : nullptr;
  return controller ? controller->RulesEngine() : nullptr;
}

const Game* HexaScript::CurrentGame() const {
  const IGameLogicState* rules = RulesEngine();
  return rules ? rules->CurrentGame() : nullptr;
}

// ---- presentation ----

void HexaScript::RefreshPresentation() {
  if (presentation_.queued_) return;
  presentation_.queued_ = true;
  RedrawQueue::Instance().Add(this);
}

void HexaScript::ApplyPendingPresentation() {
  if (!presentation_.queued_) return;
  presentation_.queued_ = false;
  presentation_.Apply(*this);
}

void HexaScript::FlushPendingPresentations() { RedrawQueue::Instance().Flush(); }

void HexaScript::ApplyChoiceIconPresentation(bool isPlayField) { presentation_.ApplyChoiceIcon(*this, isPlayField); }

void HexaScript::SetTemporaryColor(eng::Color color) {
  // The overlay saves the colours the cell shows now, so a pending redraw is done first.
  ApplyPendingPresentation();
  presentation_.SetTemporaryColor(color);
}

void HexaScript::ResetColor() {
  presentation_.ResetColor();
  RefreshPresentation();
}

}  // namespace qm
