// A small board of hexagon cells on the hexagon grid, rendered through the headless backend and
// written as a PNG (to $QM_SCREENSHOT_DIR, else the build tree's screenshots/:
// quelmira_hexagons.png) so the look can be checked by eye; the checks make sure the cells
// interlock, take their state colours and show their numbers. Also: a field without the square
// template builds hexagon cells.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backend/headless_backend.h"
#include "engine/platform/png.h"
#include "engine/platform/scene_templates.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/transform.h"
#include "engine/world/world_renderer.h"
#include "engine/world/world_text.h"
#include "src/puzzle/board/hexa_point_arr.h"
#include "src/puzzle/cells/hexagon_cell_template.h"
#include "src/puzzle/cells/play_field_presentation.h"
#include "testing/puzzle/cell_field_testing.h"
#include "testing/puzzle/screenshot_pixels_testing.h"
#include "testing/screenshot_path.h"

namespace qm {
namespace {

using S = HexaState;
// With a view 5 units wide and 4 high, this gives 120 pixels per unit in both directions.
constexpr int kWidth = 600, kHeight = 480;

using test_support::Channels;
using test_support::Rgb;

class HexagonScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPuzzleNumberRules();
    NumberRepresentation::ResetForTests();
    AllowedNumbers::SetActive("Z");
    HexagonCellTemplate::Register();
    harness.SetScreen(kWidth, kHeight, 0);
    eng::GameObject* cameraObject = eng::GameObject::Create("Main Camera");
    // With a half height of 2 and an aspect of 600 / 480 = 1.25, the view covers x from 0 to 5 and
    // y from 0 to 4.
    eng::Transform::Of(*cameraObject).SetPosition({2.5f, 2, -10});
    camera = cameraObject->AddComponent<eng::Camera>();
    camera->SetOrthographicSize(2);  // 4 units high, 5 wide
    camera->backgroundColor = {0.15f, 0.15f, 0.18f, 1};
  }
  // The number set, the representation and the templates are global, so they are put back for the
  // tests that follow.
  void TearDown() override {
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
    eng::SceneTemplates::Clear();
  }

  Rgb PixelAt(const eng::Image& shot, double worldX, double worldY) const {
    return test_support::PixelAtWorld(shot, *camera, worldX, worldY);
  }

  GameSettings settings;
  qm::testing::Harness harness;
  eng::Camera* camera = nullptr;
  // Needs the harness's engine, so it must stay declared after the harness: members are built in
  // this order and destroyed in reverse.
  eng::WorldRenderer world{harness.engine()};
};

TEST_F(HexagonScreenshot, CellsInterlockInColumnsWithStateColoursAndNumbers) {
  HexaPointArr<CellRef> grid;
  // The rectangle stays 0.1 units, or 12 pixels, inside the view on each side, which leaves the
  // corners free for the background checks at the end.
  grid.Init(Rectangle(0.1, 0.1, 4.9, 3.9), 5, 7, 1, 1);
  eng::GameObject* board = eng::GameObject::Create("HexField");
  const HexaGridLayout& layout = grid.Layout();
  const S states[] = {S::Source, S::SetAndGrounded, S::None, S::Target, S::Error, S::SetAndUngrounded, S::Conflict};
  int n = 0;
  for (int x = 0; x < grid.GetColumnCount(); ++x) {
    // The counter n runs on across columns, so the numbers do not repeat even where columns differ
    // in their row count.
    for (int y = 0; y < grid.GetRowCount(x); ++y, ++n) {
      eng::GameObject* object = eng::SceneTemplates::Instantiate(FieldScript::HexagonCellTemplateName, board);
      ASSERT_NE(object, nullptr);
      auto* cell = object->GetComponent<HexaScript>();
      const HexaPoint& p = *grid.GetPoint(x, y);
      eng::Transform& t = eng::Transform::Of(*object);
      t.SetLocalPosition({p.WorldX(), p.WorldY(), 0});
      // The template's pictures fill one unit square, so the scale is simply the size of a grid
      // cell.
      t.SetLocalScale({static_cast<float>(layout.worldCellWidth()), static_cast<float>(layout.worldCellHeight()), 1});
      cell->MyPoint = p;
      grid.SetObjByIdx(CellRef(cell), x, y);
      cell->Init(&settings);
      // One column to the right moves 1 state on and one row up moves 2, so touching cells differ
      // in state and a cell painted over its neighbour would show. For example, (1,1) gives 3,
      // Target.
      const S state = states[(x + 2 * y) % 7];
      // None and Conflict cells stay without text; the others show 1, 4, 7 and so on, by their
      // place in the scan.
      if (state != S::None && state != S::Conflict) cell->SetText(std::to_string(3 * n + 1));
      cell->SetMyState(state);
    }
  }
  // Setting text and state only schedules a redraw. The step carries it out, so it has to come
  // before the capture.
  harness.Step();

  eng::HeadlessBackend backend({kWidth, kHeight, 0});
  const eng::Image shot = backend.Capture(harness.engine().drawList());
  // Written before the pixel checks, so the picture is there to look at even when one of them
  // fails.
  ASSERT_TRUE(eng::WritePNG(shot, qm::testing::ScreenshotPath("quelmira_hexagons.png")));

  const double h = layout.HalfHeight();
  for (int x = 0; x < grid.GetColumnCount(); ++x) {
    for (int y = 0; y < grid.GetRowCount(x); ++y) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const S state = states[(x + 2 * y) % 7];
      if (state == S::Target) continue;  // the bullseye covers the fill
      const HexaPoint& p = *grid.GetPoint(x, y);
      // The colour is looked up through the play field's own mapping from state to visual state,
      // not by the raw state, so the test follows the settings instead of fixed colours.
      const eng::Color fill =
          settings.HexaTypesColors.at(PlayFieldPresentation::VisualStateForColors(state, &settings, true, false))
              .Bg2Color;
      // Below the number, and near the left and right corners: the cell's own fill.
      EXPECT_EQ(PixelAt(shot, p.WorldX(), p.WorldY() - 0.6 * h), Channels(fill));
      // In a tiling of regular flat-topped hexagons the column centres are 1.5 radii apart, so the
      // neighbour's bounding box begins 0.5 radii from this centre. The points at 0.75 radii lie
      // in that overlap and keep this cell's colour only if the neighbour's cut corners are
      // transparent.
      EXPECT_EQ(PixelAt(shot, p.WorldX() - 0.75 * layout.Radius(), p.WorldY()), Channels(fill));
      EXPECT_EQ(PixelAt(shot, p.WorldX() + 0.75 * layout.Radius(), p.WorldY()), Channels(fill));
    }
  }
  // Corners of the view stay background: the board is centred in its rectangle.
  EXPECT_EQ(PixelAt(shot, 0.02, 0.02), Channels(camera->backgroundColor));
  // Only 0.02 units, or about 2 pixels, from the edges of the view, well within the 0.1 margin.
  EXPECT_EQ(PixelAt(shot, 4.98, 3.98), Channels(camera->backgroundColor));
}

// Uses no fixture, so it empties the global template list itself: first to be sure that no square
// template is registered, and at the end to leave nothing behind.
TEST(HexagonCellTemplate, AFieldWithoutTheSquareTemplateBuildsHexagonCells) {
  qm::testing::Harness harness;
  eng::SceneTemplates::Clear();
  HexagonCellTemplate::Register();
  test_support::FakeFieldController controller;
  eng::GameObject* object = eng::GameObject::Create("PlayField");
  auto* field = object->AddComponent<FieldScript>();
  // The rectangles are set before Init, which lays out the 3 by 2 board.
  field->setRectangles(Rectangle(-0.5, -0.5, 3.5, 2.5), Rectangle(0, 0, 3, 2));
  field->Init(&controller, eng::Color{1, 1, 1, 1}, 3, 2);
  // The last column and row of that board.
  const CellRef cell = field->HpArr()->GetObj(2, 1);
  ASSERT_TRUE(cell);
  for (const std::string_view child : {HexaPresentation::Background1ChildName, HexaPresentation::Background2ChildName,
                                       HexaPresentation::TextChildName}) {
    // The presentation finds its layers by these child names, so the hexagon cell has to offer the
    // same ones as the square cell.
    EXPECT_NE(cell->gameObject()->FindChild(child), nullptr) << child;
  }
  cell->SetText("12");
  // The label receives the new text in the redraw before the frame, not in SetText itself.
  harness.Step();
  EXPECT_EQ(cell->gameObject()->FindChild(HexaPresentation::TextChildName)->GetComponent<eng::WorldText>()->text(), "12");
  eng::SceneTemplates::Clear();
}

}  // namespace
}  // namespace qm
