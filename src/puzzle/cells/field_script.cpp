/*
 * Builds a field of cell objects on a square grid and ties each cell to a shared rule model.
 * setRectangles must come first, because Init lays the grid out in the inner rectangle, sizes the
 * model to match, fills the slots with cells and places the background. Later changes in the model
 * come back through CellChanged, which redraws just the cell concerned, until OnDestroy cuts these
 * ties.
 */
#include "src/puzzle/cells/field_script.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/platform/scene_templates.h"
#include "engine/world/renderer.h"
#include "engine/world/transform.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/field_controller.h"

namespace qm {

void FieldScript::setRectangles(const Rectangle& rectOuter, const Rectangle& rectInner) {
  rectOuter_ = rectOuter;
  rectInner_ = rectInner;
}

// May be called again: the grid object is kept and laid out anew. The model gets its size before
// InitHpArrContent hands it to the cells. Init runs to its end even when no cell could be created.
void FieldScript::Init(IFieldController* ctr, eng::Color backgroundColor, int columnCount, int halfRowCount) {
  ctrScript_ = ctr;
  if (!hpArr_) hpArr_ = std::make_unique<SquarePointArr<CellRef>>();
  hpArr_->Init(rectInner_, columnCount, halfRowCount, 1, 1);
  model_.SetController(ctr);
  model_.SetPlayField(IsPlayField());
  model_.SetListener(this);
  // The row count of column 0 stands for all columns. A grid without columns has no column 0 to
  // ask, so its row count is taken as 0.
  model_.Reset(hpArr_->GetColumnCount(), hpArr_->GetColumnCount() > 0 ? hpArr_->GetRowCount(0) : 0);
  InitHpArrContent();

  if (eng::GameObject* background = BackgroundGO.get()) {
    eng::Transform& t = eng::Transform::Of(*background);
    // The z given in the scene is kept. Width and height go straight into the scale, which fits a
    // sprite one unit wide and high.
    t.SetLocalPosition({static_cast<float>(rectOuter_.MiddleX()), static_cast<float>(rectOuter_.MiddleY()),
                        t.localPosition().z});
    t.SetLocalScale({static_cast<float>(rectOuter_.Width()), static_cast<float>(rectOuter_.Height()), 1});
    if (auto* renderer = background->GetComponent<eng::SpriteRenderer>()) {
      renderer->SetSortingOrder(IsChooseField() ? ChooseFieldBackgroundSortingOrder : PlayFieldBackgroundSortingOrder);
    }
  }
  SetBackgroundColor(backgroundColor);

  leftBorderX_ = static_cast<float>(hpArr_->leftBorderX());
  rightBorderX_ = static_cast<float>(hpArr_->rightBorderX());
  bottomBorderY_ = static_cast<float>(hpArr_->bottomBorderY());
  topBorderY_ = static_cast<float>(hpArr_->topBorderY());
  initializeComplete_ = true;
}

void FieldScript::InitHpArrContent() {
  if (!hpArr_) return;
  const GameSettings* settings = Settings();
  // Without settings a cell fills its whole slot.
  const std::pair<float, float> mult = settings ? settings->GetCellScaleMults(true) : std::pair{1.0f, 1.0f};
  const std::string_view templateName =
      eng::SceneTemplates::Has(SquareCellTemplateName) ? SquareCellTemplateName : HexagonCellTemplateName;
  const float commonMult = hpArr_->CommonMult();
  for (int x = 0; x < hpArr_->GetColumnCount(); ++x) {
    for (int y = 0; y < hpArr_->GetRowCount(x); ++y) {
      // A filled slot keeps its object, so a further call adds just the missing cells.
      if (hpArr_->GetObj(x, y)) continue;
      eng::GameObject* object = eng::SceneTemplates::Instantiate(templateName, gameObject());
      HexaScript* cell = object ? object->GetComponent<HexaScript>() : nullptr;
      // Reached when the template gives no object or one without a HexaScript. The method then
      // leaves before ResetHexas.
      if (!cell) {
        eng::Log::Error("FieldScript: no cell template \"" + std::string(templateName) + "\"; the field stays empty.");
        eng::Destroy(object);
        return;
      }
      const HexaPoint& point = *hpArr_->GetPoint(x, y);
      hpArr_->SetObjByIdx(CellRef(cell), x, y);
      eng::Transform& t = eng::Transform::Of(*object);
      t.SetLocalPosition({point.WorldX(), point.WorldY(), 0});
      t.SetLocalScale({mult.first * commonMult, mult.second * commonMult, 0});
      cell->MyPoint = point;
      cell->SetMyFieldScript(eng::Handle<FieldScript>(this), model_, *hpArr_);
    }
  }
  ResetHexas();
}

void FieldScript::ResetHexas() {
  if (!hpArr_) return;
  const GameSettings* settings = Settings();
  // The model takes the settings first, so that cells initialise against a model that already has
  // them.
  model_.SetSettings(settings);
  for (const auto& column : hpArr_->data()) {
    for (const CellRef& cell : column) {
      if (cell) cell->Init(settings);
    }
  }
}

void FieldScript::SetBackgroundColor(eng::Color color) {
  eng::GameObject* background = BackgroundGO.get();
  if (auto* renderer = background ? background->GetComponent<eng::SpriteRenderer>() : nullptr) {
    renderer->SetColor(color);
  }
}

// Turns the model's flat index into a grid position. The slot may still be empty, for instance
// while Init resets the model before the cells exist.
void FieldScript::CellChanged(int index) {
  if (!hpArr_) return;
  if (HexaScript* cell = hpArr_->GetObj(model_.X(index), model_.Y(index)).get()) cell->RefreshPresentation();
}

void FieldScript::OnDestroy() {
  // Unhooked first, so that nothing the cells do while detaching can come back into CellChanged.
  model_.SetListener(nullptr);
  if (!hpArr_) return;
  for (const auto& column : hpArr_->data()) {
    for (const CellRef& cell : column) {
      if (cell) cell->Detach();
    }
  }
}

GameModeType FieldScript::ResolveGameMode() const {
  return ctrScript_ ? ctrScript_->DispatcherGameMode() : GameModeType::Vezuzazuv;
}

const GameSettings* FieldScript::Settings() const { return ctrScript_ ? ctrScript_->DispatcherSettings() : nullptr; }

// Scans the whole grid on each call. Every state has its own set in the map, and map entries do
// not move, so a set returned for one state survives a call for another; a call for the same state
// clears and refills it.
const HexaCellSet& FieldScript::HexasByState(HexaState state) const {
  // Gathered when asked: a move changes many states, which an index kept at every change paid for.
  HexaCellSet& cells = gatheredByState_[state];
  cells.clear();
  if (!hpArr_) return cells;
  for (const auto& column : hpArr_->data()) {
    for (const CellRef& cell : column) {
      if (cell && cell->MyState() == state) cells.insert(cell);
    }
  }
  return cells;
}

}  // namespace qm
