/*
 * Implements a board cell as a view of one entry in a BoardModel: its slot names the model, the
 * index and the grid, and text, state and lock are read and written through it. A cell outside a
 * field uses a one-entry model of its own, and SetMyFieldScript and Detach switch between the two.
 * Questions about the rules go to TripleRule with the model and index, while neighbours come from
 * the grid. A change reported to CellChanged puts the cell into a shared redraw queue, whose flush
 * builds a CellView and passes it to the presentation.
 */
#include "src/puzzle/cells/hexa_script.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/record/game.h"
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

  // The list is swapped out first, so a cell that asks for another redraw while being drawn joins
  // a fresh list and does not disturb this loop. The handle test skips cells destroyed since they
  // were queued.
  void Flush() {
    std::vector<CellRef> batch;
    batch.swap(cells);
    for (const CellRef& cell : batch) {
      if (cell) cell->ApplyPendingPresentation();
    }
  }

  void Add(HexaScript* cell) {
    eng::Engine& current = eng::Engine::Current();
    // Engines are told apart by address, so the connection is tested too: a new engine may sit
    // where an old one was.
    if (engine != &current || !hook.connected()) {
      engine = &current;
      // Cells still waiting belong to the previous engine and must not be drawn in a frame of the
      // new one.
      cells.clear();
      hook = current.AddPhaseHook(eng::FramePhase::Layout, [this] { Flush(); });
    }
    cells.emplace_back(cell);
  }
};

// The grid's cell at (x, y) without a handle copy or a virtual bounds check (the grid stores one
// slot per index); null where there is none.
HexaScript* CellAt(const CellGrid::Columns& columns, int x, int y) {
  // Columns are indexed by x first, and the height is checked per column, so columns may differ in
  // length.
  if (x < 0 || y < 0 || x >= static_cast<int>(columns.size())) return nullptr;
  const std::vector<CellRef>& column = columns[static_cast<std::size_t>(x)];
  return y < static_cast<int>(column.size()) ? column[static_cast<std::size_t>(y)].get() : nullptr;
}

}  // namespace

// ---- orderings ----

bool HexaCellOrder::operator()(const CellRef& a, const CellRef& b) const {
  const HexaScript* x = a.get();
  const HexaScript* y = b.get();
  // Empty handles sort before all cells. Two empty ones compare false both ways and so count as
  // equal, as an ordered set requires.
  if (!x || !y) return !x && y;
  return (kind_ == Kind::Position ? x->CompareTo(y) : HexaScriptLevelComparer::Compare(x, y)) < 0;
}

// Orders null first, then the cells that are not targets by Lev, then the targets. A target thus
// follows a cell with a higher Lev, and equal Lev falls back to position.
int HexaScriptLevelComparer::Compare(const HexaScript* x, const HexaScript* y) {
  if (!x || !y) return x ? 1 : (y ? -1 : 0);
  const bool xTarget = HexaScript::IsAnyTargetState(x->MyState());
  const bool yTarget = HexaScript::IsAnyTargetState(y->MyState());
  if (xTarget != yTarget) return xTarget ? 1 : -1;
  // Targets among themselves go by position, so that two of them never count as one element.
  if (!xTarget && x->Lev != y->Lev) return x->Lev < y->Lev ? -1 : 1;
  return x->CompareTo(y);
}

// Goes by column first, so (1, 9) comes before (2, 0). The result is 0 only for equal coordinates
// or a null argument.
int HexaScript::CompareTo(const HexaScript* other) const {
  if (!other) return 0;
  if (X() != other->X()) return X() < other->X() ? -1 : 1;
  if (Y() != other->Y()) return Y() < other->Y() ? -1 : 1;
  return 0;
}

// ---- the cell's path ----

void CellPath::insert(const CellRef& cell) {
  const HexaScript* member = cell.get();
  // A path holds indices into one model, so a cell of another model has no meaningful index here
  // and is ignored.
  if (!member || &member->Model() != slot_->model) return;
  std::vector<int>& path = slot_->model->Path(slot_->index);
  // Keeps the indices ascending and free of duplicates: adding 5 to {2, 4, 7} gives {2, 4, 5, 7},
  // and adding 4 changes nothing.
  const auto at = std::lower_bound(path.begin(), path.end(), member->ModelIndex());
  if (at == path.end() || *at != member->ModelIndex()) path.insert(at, member->ModelIndex());
}

std::size_t CellPath::count(const CellRef& cell) const {
  const HexaScript* member = cell.get();
  if (!member || &member->Model() != slot_->model) return 0;
  const std::vector<int>& path = Indices();
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), member->ModelIndex()));
}

CellRef CellSlot::CellAt(int modelIndex) const {
  // A negative index stands for no cell, and a slot without a grid has no cells to offer; both
  // give an empty handle.
  return grid && modelIndex >= 0 ? grid->GetObj(model->X(modelIndex), model->Y(modelIndex)) : CellRef();
}

CellRef CellPath::At(std::size_t i) const { return slot_->CellAt(Indices()[i]); }

// ---- lifecycle and properties ----

HexaScript::HexaScript() { own_.SetListener(this); }

HexaScript::~HexaScript() = default;

void HexaScript::OnDestroy() { Detach(); }

// Returns the cell to its own model with an empty entry. Only the settings are carried over, so
// they are fetched before the slot is switched; text and state stay behind in the field's model.
void HexaScript::Detach() {
  if (slot_.model == &own_) return;
  const GameSettings* settings = Settings();
  slot_ = {&own_, 0, nullptr};
  own_.Clear();
  own_.SetSettings(0, settings);
}

// The index is not needed, since the cell that receives the call redraws itself whichever entry
// was reported.
void HexaScript::CellChanged(int) { RefreshPresentation(); }

void HexaScript::Init(const GameSettings* gs) {
  slot_.model->SetSettings(slot_.index, gs);
  // The layers must be bound before the keypad orders are applied below, which go straight to the
  // layers instead of waiting for the redraw.
  presentation_.Bind(*gameObject());
  SetText("");
  SetMyState(HexaState::None);
  presentation_.ApplyKeypadSortingOrder(View());
  // Asked for outright, so the redraw does not depend on the writes above having changed anything.
  // If they already queued the cell, this does nothing.
  RefreshPresentation();
}

void HexaScript::SetMyFieldScript(eng::Handle<FieldScript> field, BoardModel& model, const CellGrid& grid) {
  field_ = field;
  const int index = field ? model.IndexOf(X(), Y()) : -1;
  // Without a field, or with coordinates the model does not cover, the cell goes back to its own
  // model.
  if (index < 0) return Detach();
  // The field's entry takes over what the cell held so far.
  const CellSlot before = slot_;
  slot_ = {&model, index, &grid};
  // Joining the same entry again only renews the grid pointer; there is nothing to copy.
  if (before.model == &model && before.index == index) return;
  model.SetText(index, before.model->Text(before.index));
  model.SetState(index, before.model->State(before.index));
  model.SetGrounded(index, before.model->IsGrounded(before.index));
  model.SetLocked(index, before.model->IsLocked(before.index));
  model.SetLev(index, before.model->Lev(before.index));
  model.SetPlacedViaSkip2(index, before.model->PlacedViaSkip2(before.index));
  model.SetSettings(index, before.model->Settings(before.index));
  // The content now lives in the field's model, so the private copy is dropped. An entry in
  // another field's model is left as it was.
  if (before.model == &own_) own_.Clear();
}

void HexaScript::SetMyState(HexaState state) {
  // Late calls can reach a cell whose object is already going away; they are ignored instead of
  // changing the model.
  if (IsDestroyed() || !gameObject() || gameObject()->IsDestroyed()) return;
  slot_.model->SetState(slot_.index, state);
}

void HexaScript::SetText(std::string_view text) { slot_.model->SetText(slot_.index, text); }

void HexaScript::SetIsStrictConstructionLocked(bool locked) { slot_.model->SetLocked(slot_.index, locked); }

void HexaScript::Destroy() { eng::Destroy(gameObject()); }

std::string HexaScript::ToString() const {
  return "HexaScript(" + std::to_string(X()) + "," + std::to_string(Y()) + ", " + Text() + ")";
}

// ---- neighbours ----

template <class Getter>
CellRef HexaScript::Neighbour(Getter getter) const {
  // The named getters below differ only in the grid method they pass. A cell outside a grid has no
  // neighbours, so all of them return an empty handle there.
  return slot_.grid ? (slot_.grid->*getter)(X(), Y()) : CellRef();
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
  return slot_.grid ? slot_.grid->GetObj(X() + dx, Y() + dy) : CellRef();
}

// ---- the triple rule ----

std::optional<int32_t> HexaScript::GetValue() const { return slot_.model->Value(slot_.index); }

// The rule works on indices, which are turned into cells here. The pairs hold plain pointers,
// valid only while the cells exist, and a partner with no cell comes out as null.
AssociatedPairs HexaScript::GetAssociatedPairs() const {
  AssociatedPairs pairs;
  if (!slot_.grid) return pairs;
  for (const IndexPairs::Pair& pair : TripleRule::AssociatedPairs(*slot_.model, slot_.index)) {
    pairs.Add(slot_.CellAt(pair.as1).get(), slot_.CellAt(pair.as2).get());
  }
  return pairs;
}

std::array<HexaScript*, 16> HexaScript::GetConnectedCellPointers() const {
  std::array<HexaScript*, 16> cells{};
  if (!slot_.grid) return cells;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The steps are run through twice, first at distance 1 and then at 2. With eight steps, slots
    // 3 and 11 lie in the same direction. Missing cells stay null, so a slot keeps its meaning.
    const int distance = i < LineSteps.size() ? 1 : 2;
    const GridIndex step = LineSteps[i % LineSteps.size()];
    cells[i] = CellAt(slot_.grid->data(), X() + distance * step.x, Y() + distance * step.y);
  }
  return cells;
}

std::vector<CellRef> HexaScript::GetConnectedCells() const {
  std::vector<CellRef> cells;
  // Gaps are dropped here, so unlike in the array above, the position in the result no longer
  // tells the direction.
  for (HexaScript* cell : GetConnectedCellPointers()) {
    if (cell) cells.emplace_back(cell);
  }
  return cells;
}

void HexaScript::CheckMyStatus() {
  if (IsDestroyed() || !gameObject() || gameObject()->IsDestroyed()) return;
  TripleRule::CheckMyStatus(*slot_.model, slot_.index);
}

HexaState HexaScript::EmptyConflictState() const { return TripleRule::EmptyConflictState(*slot_.model, slot_.index); }

bool HexaScript::IsEditableState(HexaState state) { return TripleRule::IsEditableState(state); }

bool HexaScript::IsAnyTargetState(HexaState state) { return TripleRule::IsAnyTargetState(state); }

bool HexaScript::IsOpenWritableTargetCell() const {
  return TripleRule::IsOpenWritableTargetCell(*slot_.model, slot_.index);
}

bool HexaScript::MatchesCurrentWritableTargetCoordinates() const {
  return TripleRule::MatchesCurrentWritableTargetCoordinates(*slot_.model, slot_.index);
}

bool HexaScript::CountsAsTripleBase() const { return TripleRule::CountsAsTripleBase(*slot_.model, slot_.index); }

bool HexaScript::IsLastGameTarget() const { return TripleRule::IsLastGameTarget(*slot_.model, slot_.index); }

// An achieved target stays open to change only on the play field of a game whose targets are set
// by value alone.
bool HexaScript::CanReviseValueOnlyAchievement() const {
  if (MyState() != HexaState::TargetAchieved || !IsOnPlayField()) return false;
  const Game* game = CurrentGame();
  return game && game->TargetingModeResolved() == TargetingMode::ValueOnly;
}

bool HexaScript::IsReadOnly() const {
  const IGameLogicState* rules = RulesEngine();
  // The order matters: showing the solution locks every cell, even a revisable one, and the
  // exception for achieved targets has to be tested before the general rule.
  if (rules && rules->IsShowSolutionMode()) return true;
  if (CanReviseValueOnlyAchievement()) return false;
  return PlayFieldPresentation::IsReadOnly(MyState(), Settings(), IsOnPlayField(), IsStrictConstructionLocked());
}

bool HexaScript::IsOnPlayField() const { return slot_.model->IsPlayField(); }

const IGameLogicState* HexaScript::RulesEngine() const { return slot_.model->RulesEngine(); }

const Game* HexaScript::CurrentGame() const {
  const IGameLogicState* rules = RulesEngine();
  return rules ? rules->CurrentGame() : nullptr;
}

// ---- presentation ----

void HexaScript::RefreshPresentation() {
  // The flag lets several writes before a flush end in one redraw, which then reads the latest
  // values.
  if (presentation_.queued_) return;
  presentation_.queued_ = true;
  RedrawQueue::Instance().Add(this);
}

void HexaScript::ApplyPendingPresentation() {
  // A cell drawn early, as SetTemporaryColor does, is still in the queue. Its flag is already
  // cleared, so the flush passes over it.
  if (!presentation_.queued_) return;
  // Cleared before drawing, so that a request made during Apply is queued and not lost.
  presentation_.queued_ = false;
  presentation_.Apply(View());
}

// The view borrows the cell's text and purpose instead of copying them, so it is built afresh for
// each use and must not be stored.
CellView HexaScript::View() const {
  CellView view;
  view.object = gameObject();
  view.settings = Settings();
  view.state = MyState();
  view.text = &Text();
  view.onPlayField = IsOnPlayField();
  view.onField = slot_.grid != nullptr;
  // A cell on no field is neither a play-field cell by its grid nor a key, which is why the grid
  // is tested as well.
  view.onKeypad = view.onField && !view.onPlayField;
  view.locked = IsStrictConstructionLocked();
  view.controller = slot_.model->Controller();
  view.gameMode = view.controller ? view.controller->DispatcherGameMode() : GameModeType::Vezuzazuv;
  const IGameLogicState* rules = RulesEngine();
  const Game* game = rules ? rules->CurrentGame() : nullptr;
  // A game can only come from a rules engine, so testing game also covers the use of rules here.
  view.currentTargetHasRequiredValue = game && game->HasRequiredTargetValue(rules->CurrentTargetIndex());
  view.purpose = Purpose;
  return view;
}

// Draws everything that is waiting at once, for callers that cannot wait for the Layout phase.
void HexaScript::FlushPendingPresentations() { RedrawQueue::Instance().Flush(); }

void HexaScript::ApplyChoiceIconPresentation(bool isPlayField) { presentation_.ApplyChoiceIcon(View(), isPlayField); }

void HexaScript::SetTemporaryColor(eng::Color color) {
  // The overlay saves the colours the cell shows now, so a pending redraw is done first.
  ApplyPendingPresentation();
  presentation_.SetTemporaryColor(color);
}

void HexaScript::ResetColor() {
  presentation_.ResetColor();
  // The colours just restored date from before the overlay, and the state may have changed since,
  // so a redraw brings them up to date.
  RefreshPresentation();
}

}  // namespace qm
