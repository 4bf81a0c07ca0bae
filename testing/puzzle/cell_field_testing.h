#pragma once

// Test support: a real field of real cell objects on a headless harness, with a play-screen
// controller and a rules engine that tests set up directly.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/platform/scene_templates.h"
#include "engine/world/sprite.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/puzzle/cells/square_cell_template.h"
#include "testing/harness.h"

namespace qm::test_support {

class FakeGameLogic final : public IGameLogicState {
 public:
  const Game* CurrentGame() const override { return hasGame ? &game : nullptr; }
  int32_t CurrentTargetIndex() const override { return currentTargetIndex; }
  bool IsShowSolutionMode() const override { return showSolutionMode; }

  Game game;
  bool hasGame = false;
  int32_t currentTargetIndex = 0;
  bool showSolutionMode = false;
};

class FakeFieldController final : public IFieldController {
 public:
  const GameSettings* DispatcherSettings() const override { return hasSettings ? &settings : nullptr; }
  GameModeType DispatcherGameMode() const override { return gameMode; }
  const IGameLogicState* RulesEngine() const override { return hasRules ? &rules : nullptr; }
  std::shared_ptr<eng::Sprite> ChoiceIcon(std::string_view purpose) const override {
    const auto found = icons.find(std::string(purpose));
    return found != icons.end() ? found->second : nullptr;
  }

  GameSettings settings;
  bool hasSettings = true;
  GameModeType gameMode = GameModeType::Vezuzazuv;
  FakeGameLogic rules;
  bool hasRules = true;
  std::map<std::string, std::shared_ptr<eng::Sprite>> icons;
};

// A columns x rows field with pitch 1 whose lower-left cell centre is (0.5, 0.5). The active number
// set is "Z" in decimal until a test changes it.
class CellFieldTest : public ::testing::Test {
 protected:
  explicit CellFieldTest(int columns = 5, int rows = 5, FieldType type = FieldType::PlayField)
      : columns_(columns), rows_(rows), type_(type) {}

  void SetUp() override {
    InstallPuzzleNumberRules();
    NumberRepresentation::ResetForTests();
    AllowedNumbers::SetActive("Z");
    SquareCellTemplate::Register();
    fieldObject = eng::GameObject::Create(type_ == FieldType::PlayField ? "PlayField" : "ChoiceField");
    field = fieldObject->AddComponent<FieldScript>();
    field->SetMyFieldType(type_);
    InitField(columns_, rows_);
  }

  void TearDown() override {
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
    eng::SceneTemplates::Clear();
  }

  void InitField(int columns, int rows) {
    field->setRectangles(Rectangle(-0.5, -0.5, columns + 0.5, rows + 0.5), Rectangle(0, 0, columns, rows));
    field->Init(&controller, eng::Color{0.75f, 1, 0.75f, 1}, columns, rows);
  }

  HexaScript& Cell(int x, int y) {
    const CellRef cell = field->HpArr()->GetObj(x, y);
    EXPECT_TRUE(cell) << x << "," << y;
    return *cell.get();
  }
  CellRef Ref(int x, int y) { return field->HpArr()->GetObj(x, y); }

  // Writes a cell directly, as the rules engine does.
  HexaScript& Put(int x, int y, std::string_view text, HexaState state = HexaState::Set) {
    HexaScript& cell = Cell(x, y);
    cell.SetText(text);
    cell.SetMyState(state);
    return cell;
  }

  // The game on the field: its targets, the first one current.
  void SetTargets(GameEntries targets, int32_t current = 0) {
    controller.rules.game.t = std::move(targets);
    controller.rules.hasGame = true;
    controller.rules.currentTargetIndex = current;
  }

  GameSettings& settings() { return controller.settings; }

  // Outlives the scene, which the harness tears down.
  FakeFieldController controller;
  qm::testing::Harness harness;
  eng::GameObject* fieldObject = nullptr;
  FieldScript* field = nullptr;

 private:
  int columns_;
  int rows_;
  FieldType type_;
};

}  // namespace qm::test_support
