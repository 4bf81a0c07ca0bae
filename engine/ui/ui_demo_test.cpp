/*
 * Runs the demo dialog through one scripted session at two screen sizes. Input is queued on the
 * script, frames are stepped so the UI can react, and then control state and the status line are
 * checked. The steps share one dialog and build on each other, so their order matters. Pixel
 * colours are checked only in the first capture; the later ones are just written out as PNG files.
 */
#include "engine/ui/ui_demo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "testing/harness.h"

namespace eng::test {
namespace {

Vec2 Centre(const Component* c) { return c->GetComponent<RectTransform>()->worldRect().center(); }

struct Pixel {
  int r, g, b;
};

// Canvas y runs up while image rows run down, so y is flipped. In a 540 x 960 image the point
// (10.5, 20.7) reads column 10, row 960 - 1 - 20 = 939. The point must lie inside the image, as
// nothing is clamped.
Pixel At(const Image& image, Vec2 canvasPoint) {
  const int x = static_cast<int>(canvasPoint.x), y = image.height - 1 - static_cast<int>(canvasPoint.y);
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

class UiDemoTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  // Engine and backend get the same size, so a canvas position is also a pixel position in the
  // capture.
  UiDemoTest()
      : h({.width = GetParam().first, .height = GetParam().second}),
        backend({.width = GetParam().first, .height = GetParam().second, .dpi = 0}) {}

  Image Shot(const char* tag) {
    Image image = backend.Capture(h.engine().drawList());
    const std::filesystem::path dir = std::filesystem::path(QM_GEN_ASSETS_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    // The size in the name, as in ui_demo_540x960_start.png, keeps the two runs from overwriting
    // each other.
    WritePNG(image, dir / ("ui_demo_" + std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second) + "_" +
                           tag + ".png"));
    return image;
  }

  qm::testing::Harness h;
  HeadlessBackend backend;
  // Declared after the harness because it is built from the harness's engine.
  InputSystem input{h.engine()};
};

TEST_P(UiDemoTest, RendersAndResponds) {
  UiDemo demo = BuildUiDemo();
  h.StepFrames(2);
  const Image first = Shot("start");
  // The panel, a row and a button sit where the layout put them, in their colours.
  const Pixel panel = At(first, demo.status->rectTransform()->worldRect().min() + Vec2{4, 4});
  EXPECT_EQ(panel.b, 64);  // the panel's blue (0.251)
  const Rect okRect = demo.buttons[0]->GetComponent<RectTransform>()->worldRect();
  const Pixel button = At(first, {okRect.x + 16, okRect.center().y});
  EXPECT_EQ(button.g, 227);
  EXPECT_EQ(demo.status->text(), "Ready");

  // A row click, a choice in the dropdown, typing and the wheel all reach their controls.
  input.script().Tap(Centre(demo.rows[1]));
  h.StepFrames(3);
  // Rows are indexed from 0 but labelled from 1, so rows[1] reports Row 2.
  EXPECT_EQ(demo.status->text(), "Row 2 clicked");

  input.script().Tap(Centre(demo.dropdown));
  h.StepFrames(3);
  ASSERT_TRUE(demo.dropdown->IsExpanded());
  h.Step();
  Shot("dropdown");
  GameObject* blue = demo.dropdown->gameObject()->Find("Dropdown List/Viewport/Content/Item 2: Blue");
  // Fatal, unlike the EXPECT checks, because the next line dereferences the pointer.
  ASSERT_NE(blue, nullptr);
  input.script().Tap(Centre(blue->GetComponent<RectTransform>()));
  h.StepFrames(3);
  EXPECT_FALSE(demo.dropdown->IsExpanded());
  EXPECT_EQ(demo.dropdown->value(), 2);
  EXPECT_EQ(demo.status->text(), "Colour: Blue");

  input.script().Tap(Centre(demo.input));
  input.script().Type("Ada");
  h.StepFrames(10);
  EXPECT_TRUE(demo.input->isFocused());
  EXPECT_EQ(demo.input->text(), "Ada");
  h.Step();
  Shot("typing");
  input.script().Press(KeyCode::Return);
  h.StepFrames(2);
  EXPECT_FALSE(demo.input->isFocused());
  EXPECT_EQ(demo.status->text(), "Name: Ada");

  input.script().MoveMouse(Centre(demo.rows[0]));
  input.script().Scroll({0, -3});
  h.StepFrames(3);
  // 1 is the top of the list, so any smaller value shows that the wheel moved it down.
  EXPECT_LT(demo.list->verticalNormalizedPosition(), 1);
  Shot("scrolled");
}

// 540 x 960 is exactly half the reference size; 1600 x 900 tests a landscape shape.
INSTANTIATE_TEST_SUITE_P(Screens, UiDemoTest, ::testing::Values(std::pair{540, 960}, std::pair{1600, 900}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

}  // namespace
}  // namespace eng::test
