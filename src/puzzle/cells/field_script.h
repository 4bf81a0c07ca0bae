#pragma once

// A field of cell objects: the play field or the keypad. It owns one square cell grid, creates the
// cells inside its rectangle from the square cell template, places its background and keeps an
// index of its cells by state.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "src/foundation/game_modes.h"
#include "src/foundation/hexa_state.h"
#include "src/puzzle/board/cell_ref.h"
#include "src/puzzle/board/grid_geometry.h"
#include "src/puzzle/board/square_point_arr.h"
#include "src/puzzle/cells/board_model.h"
#include "src/puzzle/cells/hexa_script.h"

namespace qm {

class IFieldController;

enum class FieldType : int32_t { PlayField = 0, ChooseField = 1 };

class FieldScript final : public eng::Component, private BoardModel::Listener {
 public:
  // Scene templates of a cell object; the square one is used, the hexagon one only when the square
  // one is missing.
  static constexpr std::string_view SquareCellTemplateName = "PlayField/SquareCell";
  static constexpr std::string_view HexagonCellTemplateName = "PlayField/HexagonCell";
  static constexpr int PlayFieldBackgroundSortingOrder = -10;
  static constexpr int ChooseFieldBackgroundSortingOrder = 3000;

  // The background object with its sprite renderer, assigned in the scene.
  eng::Handle<eng::GameObject> BackgroundGO;

  FieldType MyFieldType() const { return myFieldType_; }
  // Set by the play screen before Init.
  void SetMyFieldType(FieldType type) {
    myFieldType_ = type;
    model_.SetPlayField(IsPlayField());
  }
  bool IsPlayField() const { return myFieldType_ == FieldType::PlayField; }
  bool IsChooseField() const { return myFieldType_ == FieldType::ChooseField; }

  // The background's and the cells' world rectangles; must precede Init.
  void setRectangles(const Rectangle& rectOuter, const Rectangle& rectInner);
  // Lays the grid out again (destroying the previous cells), creates the cells and places the
  // background. For the square grid halfRowCount is the number of rows. `ctr` is not owned and must
  // outlive the field; null means no controller (no settings, no rules engine).
  void Init(IFieldController* ctr, eng::Color backgroundColor, int columnCount, int halfRowCount);
  // Creates a cell in every empty grid slot and initialises every cell.
  void InitHpArrContent();
  // Every cell back to an empty None cell.
  void ResetHexas();
  void SetBackgroundColor(eng::Color color);
  // The dispatcher's game mode through the controller; Vezuzazuv without one.
  GameModeType ResolveGameMode() const;

  IFieldController* Controller() const { return ctrScript_; }
  // Null before the first Init.
  CellGrid* HpArr() const { return hpArr_.get(); }
  CellGrid* getHpArr() const { return HpArr(); }
  bool isInitializeComplete() const { return initializeComplete_; }
  float getLeftBorderX() const { return leftBorderX_; }
  float getRightBorderX() const { return rightBorderX_; }
  float getBottomBorderY() const { return bottomBorderY_; }
  float getTopBorderY() const { return topBorderY_; }
  const Rectangle& RectOuter() const { return rectOuter_; }
  const Rectangle& RectInner() const { return rectInner_; }

  // The rule state of the field's cells, one entry per grid index.
  BoardModel& Model() { return model_; }
  const BoardModel& Model() const { return model_; }

  // The live cells of this field in `state` (an empty set when there are none), in position
  // order. The set stays valid until the next call for the same state.
  const HexaCellSet& HexasByState(HexaState state) const;

 private:
  const GameSettings* Settings() const;
  void CellChanged(int index) override;
  void OnDestroy() override;

  FieldType myFieldType_ = FieldType::PlayField;
  Rectangle rectOuter_;
  Rectangle rectInner_;
  IFieldController* ctrScript_ = nullptr;
  float leftBorderX_ = 0;
  float rightBorderX_ = 0;
  float bottomBorderY_ = 0;
  float topBorderY_ = 0;
  bool initializeComplete_ = false;
  std::unique_ptr<SquarePointArr<CellRef>> hpArr_;
  BoardModel model_;
  // What HexasByState returned last, per state; nothing keeps it current.
  mutable std::map<HexaState, HexaCellSet> gatheredByState_;
};

}  // namespace qm
