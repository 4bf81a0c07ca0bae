// Fields: laying out the grid of cell objects, the background, templates and resets.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/scene_templates.h"
#include "engine/world/renderer.h"
#include "engine/world/transform.h"
#include "testing/puzzle/cell_field_testing.h"

namespace qm {
namespace {

using S = HexaState;

// Fixture with a field of 4 columns and 3 rows. The background object is created but not assigned
// to the field, so a test that needs it sets BackgroundGO itself and runs Init again.
class Field : public test_support::CellFieldTest {
 protected:
  Field() : CellFieldTest(4, 3) {}
  void SetUp() override {
    background = eng::GameObject::Create("Background");
    // A z other than 0 shows later whether Init preserves it.
    eng::Transform::Of(*background).SetLocalPosition({0, 0, 5});
    backgroundRenderer = background->AddComponent<eng::SpriteRenderer>();
    CellFieldTest::SetUp();
  }
  // Counts filled slots, not grid positions, so a field whose cells could not be created gives 0.
  int CellCount() {
    int n = 0;
    for (const auto& column : field->HpArr()->data()) {
      for (const CellRef& cell : column) n += cell ? 1 : 0;
    }
    return n;
  }

  eng::GameObject* background = nullptr;
  eng::SpriteRenderer* backgroundRenderer = nullptr;
};

TEST_F(Field, InitCreatesScaledCellsInTheGrid) {
  EXPECT_TRUE(field->isInitializeComplete());
  EXPECT_EQ(CellCount(), 12);
  const HexaScript& cell = Cell(3, 1);
  EXPECT_EQ(cell.X(), 3);
  EXPECT_EQ(cell.Y(), 1);
  EXPECT_EQ(cell.MyFieldScript(), field);
  EXPECT_EQ(cell.gameObject()->parent(), fieldObject);
  EXPECT_EQ(cell.MyState(), S::None);
  const eng::Transform& t = eng::Transform::Of(*cell.gameObject());
  // With a pitch of 1 the centre of cell (3, 1) lies half a unit past its lower left corner: 3 +
  // 0.5 and 1 + 0.5.
  EXPECT_EQ(t.localPosition(), (eng::Vec3{3.5f, 1.5f, 0}));
  EXPECT_EQ(t.localScale(), (eng::Vec3{0.95f, 0.95f, 0}));  // square scale times the pitch 1
  EXPECT_FLOAT_EQ(field->getLeftBorderX(), 0);
  EXPECT_FLOAT_EQ(field->getRightBorderX(), 4);
  EXPECT_FLOAT_EQ(field->getBottomBorderY(), 0);
  EXPECT_FLOAT_EQ(field->getTopBorderY(), 3);
  EXPECT_EQ(field->getHpArr(), field->HpArr());
}

TEST_F(Field, BackgroundFillsTheOuterRectangle) {
  field->BackgroundGO = background;
  field->setRectangles(Rectangle(-1, 0, 5, 4), Rectangle(0, 0, 4, 3));
  field->Init(&controller, {0.1f, 0.2f, 0.3f, 1}, 4, 3);
  const eng::Transform& t = eng::Transform::Of(*background);
  // The outer rectangle runs from -1 to 5 in x and from 0 to 4 in y, so its middle is (2, 2) and
  // its size 6 by 4. The z of 5 comes from SetUp.
  EXPECT_EQ(t.localPosition(), (eng::Vec3{2, 2, 5}));
  EXPECT_EQ(t.localScale(), (eng::Vec3{6, 4, 1}));
  EXPECT_EQ(backgroundRenderer->sortingOrder(), FieldScript::PlayFieldBackgroundSortingOrder);
  EXPECT_EQ(backgroundRenderer->color(), (eng::Color{0.1f, 0.2f, 0.3f, 1}));

  // Changing the type alone does not touch the renderer; the sorting order moves from -10 to 3000
  // in the Init that follows.
  field->SetMyFieldType(FieldType::ChooseField);
  field->Init(&controller, {1, 1, 1, 1}, 4, 3);
  EXPECT_EQ(backgroundRenderer->sortingOrder(), FieldScript::ChooseFieldBackgroundSortingOrder);
  field->SetBackgroundColor({0, 1, 0, 1});
  EXPECT_EQ(backgroundRenderer->color(), (eng::Color{0, 1, 0, 1}));
}

TEST_F(Field, ResetReturnsEveryCellToAnEmptyNoneCell) {
  Put(0, 0, "3", S::Source);
  Put(2, 2, "8", S::Error);
  // Held across the reset to show that cells are emptied in place and references to them stay
  // good.
  const CellRef kept = Ref(2, 2);
  field->ResetHexas();
  EXPECT_EQ(kept, Ref(2, 2));  // the same objects
  EXPECT_EQ(Cell(0, 0).MyState(), S::None);
  EXPECT_EQ(Cell(2, 2).Text(), "");
  // All 4 * 3 cells count as None again, including the two that were Source and Error.
  EXPECT_EQ(field->HexasByState(S::None).size(), 12u);
}

TEST_F(Field, WithoutTheSquareTemplateTheHexagonOneIsUsed) {
  // Clearing the registry makes the lookup of the square template fail, which is what selects the
  // hexagon one. The new Init then has to create its cells from it.
  eng::SceneTemplates::Clear();
  eng::SceneTemplates::Register(std::string(FieldScript::HexagonCellTemplateName), [](eng::GameObject* parent) {
    eng::GameObject* cell = eng::GameObject::Create("Hex", parent);
    cell->AddComponent<HexaScript>();
    return cell;
  });
  InitField(2, 2);
  EXPECT_EQ(CellCount(), 4);
  EXPECT_EQ(Cell(1, 1).gameObject()->name(), "Hex");
}

// A missing template is reported in the log and leaves the slots empty, while the grid itself can
// still be walked.
TEST_F(Field, WithoutAnyTemplateTheFieldStaysEmpty) {
  eng::SceneTemplates::Clear();
  InitField(2, 2);
  EXPECT_EQ(CellCount(), 0);
  EXPECT_TRUE(harness.log().Contains(eng::LogLevel::Error, "no cell template"));
}

TEST_F(Field, GameModeComesFromTheController) {
  controller.gameMode = GameModeType::Hexcreator;
  EXPECT_EQ(field->ResolveGameMode(), GameModeType::Hexcreator);
  EXPECT_EQ(field->Controller(), &controller);
  // A null controller is allowed: the mode falls back to Vezuzazuv, and the cell multiplier
  // becomes 1, so the scale equals the grid's common factor, here 1.5.
  field->Init(nullptr, {1, 1, 1, 1}, 2, 2);
  EXPECT_EQ(field->ResolveGameMode(), GameModeType::Vezuzazuv);
  // Without settings a cell fills its slot and has no settings.
  EXPECT_EQ(eng::Transform::Of(*Cell(0, 0).gameObject()).localScale(), (eng::Vec3{1.5f, 1.5f, 0}));
  EXPECT_EQ(Cell(0, 0).Settings(), nullptr);
}

}  // namespace
}  // namespace qm
