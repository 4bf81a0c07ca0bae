// Renders a small play field with cells in many states through the headless backend and writes it
// as a PNG (to $QM_SCREENSHOT_DIR, else the build tree's screenshots/: quelmira_cells.png), so the look can be checked by
// eye; the checks below make sure the states differ in colour and the numbers are drawn.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_backend.h"
#include "engine/platform/png.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/texture.h"
#include "engine/world/world_renderer.h"
#include "testing/puzzle/cell_field_testing.h"
#include "testing/puzzle/screenshot_pixels_testing.h"
#include "testing/screenshot_path.h"

namespace qm {
namespace {

using S = HexaState;
constexpr int kWidth = 600, kHeight = 480;

using test_support::Rgb;

class CellScreenshot : public test_support::CellFieldTest {
 protected:
  CellScreenshot() : CellFieldTest(5, 3) {}

  void SetUp() override {
    harness.SetScreen(kWidth, kHeight, 0);
    eng::GameObject* cameraObject = eng::GameObject::Create("Main Camera");
    eng::Transform::Of(*cameraObject).SetPosition({2.5f, 1.5f, -10});
    camera = cameraObject->AddComponent<eng::Camera>();
    camera->SetOrthographicSize(2);  // 4 units high, 5 wide: 120 pixels per unit
    camera->backgroundColor = {0.15f, 0.15f, 0.18f, 1};
    CellFieldTest::SetUp();

    eng::GameObject* background = eng::GameObject::Create("Background", fieldObject);
    auto white = std::make_shared<eng::Texture2D>(4, 4);
    white->Fill({1, 1, 1, 1});
    white->Apply();
    background->AddComponent<eng::SpriteRenderer>()->SetSprite(eng::Sprite::Create(white, 4));
    field->BackgroundGO = background;
    field->setRectangles(Rectangle(-0.1, -0.1, 5.1, 3.1), Rectangle(0, 0, 5, 3));
    field->Init(&controller, settings().PlayFieldBackgroundColor, 5, 3);
  }

  Rgb PixelAt(const eng::Image& shot, float worldX, float worldY) const {
    return test_support::PixelAtWorld(shot, *camera, worldX, worldY);
  }

  // Pixels of the cell's centre area clearly darker than its fill: the drawn number.
  int InkPixels(const eng::Image& shot, int x, int y, Rgb fill) {
    int ink = 0;
    const eng::Vec2 a = camera->WorldToDrawPoint({x + 0.2f, y + 0.8f, 0});
    const eng::Vec2 b = camera->WorldToDrawPoint({x + 0.8f, y + 0.2f, 0});
    for (int py = static_cast<int>(a.y); py < static_cast<int>(b.y); ++py) {
      for (int px = static_cast<int>(a.x); px < static_cast<int>(b.x); ++px) {
        const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(shot.width) + static_cast<size_t>(px)) * 4;
        const int drop = (fill.r - shot.rgba[i]) + (fill.g - shot.rgba[i + 1]) + (fill.b - shot.rgba[i + 2]);
        ink += drop > 200 ? 1 : 0;
      }
    }
    return ink;
  }

  eng::Camera* camera = nullptr;
  eng::WorldRenderer world{harness.engine()};
};

TEST_F(CellScreenshot, StatesShowDistinctColoursAndLegibleNumbers) {
  settings().ContradictingCellTreatment = ContradictingCellTreatment::Disable;
  settings().HighlightDisabledCells = true;
  SetTargets({{2, 2}, {4, 2, 34}});
  struct Placed {
    int x, y;
    const char* text;
    S state;
  };
  const std::vector<Placed> cells = {
      {0, 0, "3", S::Source},          {1, 0, "5", S::Source},         {2, 0, "8", S::SetAndGrounded},
      {3, 0, "12", S::SetAndUngrounded}, {4, 0, "7", S::Error},        {0, 1, "", S::Conflict},
      {1, 1, "123456", S::Set},        {2, 1, "4", S::Changing},      {3, 1, "", S::None},
      {4, 1, "21", S::FutureTarget},   {0, 2, "9", S::TargetAchieved}, {1, 2, "", S::Disabled},
      {2, 2, "", S::TargetMutable},    {3, 2, "-17", S::Set},          {4, 2, "34", S::Target},
  };
  for (const Placed& p : cells) Put(p.x, p.y, p.text, p.state);
  harness.Step();

  eng::HeadlessBackend backend({kWidth, kHeight, 0});
  const eng::Image shot = backend.Capture(harness.engine().drawList());
  const std::filesystem::path path = qm::testing::ScreenshotPath("quelmira_cells.png");
  ASSERT_TRUE(eng::WritePNG(shot, path)) << path;

  // Each state's fill, sampled away from the number and the bullseye ring.
  std::set<Rgb> fills;
  for (const auto& [x, y, state] : {std::tuple{0, 0, S::Source}, {2, 0, S::SetAndGrounded}, {3, 0, S::SetAndUngrounded},
                                   {4, 0, S::Error}, {0, 1, S::Conflict}, {1, 1, S::Set}, {2, 1, S::Changing},
                                   {3, 1, S::None}, {4, 1, S::FutureTarget}, {0, 2, S::TargetAchieved},
                                   {1, 2, S::Disabled}, {3, 2, S::Set}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    const Rgb fill = PixelAt(shot, x + 0.5f, y + 0.22f);
    const Rgb want = test_support::Channels(settings().HexaTypesColors.at(state).Bg2Color);
    EXPECT_NEAR(fill.r, want.r, 3);
    EXPECT_NEAR(fill.g, want.g, 3);
    EXPECT_NEAR(fill.b, want.b, 3);
    fills.insert(fill);
  }
  EXPECT_EQ(fills.size(), 11u);

  for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {4, 1}, {0, 2}, {3, 2}, {4, 2}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_GT(InkPixels(shot, x, y, PixelAt(shot, x + 0.5f, y + 0.22f)), 40);
  }
  EXPECT_EQ(InkPixels(shot, 3, 1, PixelAt(shot, 3.5f, 1.22f)), 0);  // an empty cell
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Every cell text stays inside the cell's fill, whatever its length, at small and large cell sizes
// and on a focused (enlarged) cell.
class CellTextFit : public test_support::CellFieldTest {
 protected:
  CellTextFit() : CellFieldTest(3, 3) {}

  // The rendered ink of the middle cell: leftmost and rightmost dark column, in cell units from the
  // cell's left edge; none when nothing is drawn.
  std::optional<std::pair<float, float>> InkSpan(int pixelsPerUnit, const std::string& text, HexaState state,
                                                 float scale) {
    const int side = pixelsPerUnit * 4;
    harness.SetScreen(side, side, 0);
    eng::GameObject* cameraObject = eng::GameObject::Create("Main Camera");
    eng::Transform::Of(*cameraObject).SetPosition({1.5f, 1.5f, -10});
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    camera->SetOrthographicSize(2);
    camera->backgroundColor = {1, 1, 1, 1};
    HexaScript& cell = Put(1, 1, text, state);
    eng::Transform::Of(*cell.gameObject()).SetLocalScale({scale, scale, 1});
    harness.Step();
    eng::HeadlessBackend backend({side, side, 0});
    const eng::Image shot = backend.Capture(harness.engine().drawList());

    // Scanned: the cell's middle band, from the middle of the left neighbour to that of the right one.
    const float left = 1.5f - 0.5f * scale;
    const eng::Vec2 from = camera->WorldToDrawPoint({0.5f, 1.5f + 0.2f * scale, 0});
    const eng::Vec2 to = camera->WorldToDrawPoint({2.5f, 1.5f - 0.2f * scale, 0});
    eng::Destroy(cameraObject);
    const float unitsPerPixel = 2.0f / static_cast<float>(to.x - from.x);
    std::optional<std::pair<float, float>> span;
    for (int px = static_cast<int>(from.x); px < static_cast<int>(to.x); ++px) {
      for (int py = static_cast<int>(std::min(from.y, to.y)); py < static_cast<int>(std::max(from.y, to.y)); ++py) {
        const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(shot.width) + static_cast<size_t>(px)) * 4;
        if (shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2] > 300) continue;
        const float u = (0.5f + (static_cast<float>(px) + 0.5f - from.x) * unitsPerPixel - left) / scale;
        span = span ? std::pair{std::min(span->first, u), std::max(span->second, u)} : std::pair{u, u};
      }
    }
    return span;
  }

  eng::WorldRenderer world{harness.engine()};
};

TEST_F(CellTextFit, LongTextsStayInsideTheCell) {
  // Black text on every fill below, so dark pixels are the text's.
  for (HexaState s : {HexaState::Set, HexaState::Changing, HexaState::Source, HexaState::Choice}) {
    settings().HexaTypesColors[s].TextColor = {0, 0, 0, 1};
  }
  // Six binary digits ("2C6"), four and six hexadecimal ones ("16C4", "16"), negatives, the longest
  // decimal, keypad labels.
  const char* texts[] = {"7",     "-17",    "101010", "-100000",     "FFFF",     "ffffff", "-fffff",
                         "-8000", "-99999", "999999", "-2147483648", "7FFFFFFF", "Del",    "Esc"};
  for (const int ppu : {40, 64, 120}) {
    for (const float scale : {1.0f, 1.1f}) {
      for (const char* text : texts) {
        for (const HexaState state : {HexaState::Set, HexaState::Changing, HexaState::Source, HexaState::Choice}) {
          SCOPED_TRACE(std::string(text) + " at " + std::to_string(ppu) + " px, scale " + std::to_string(scale) +
                       ", state " + std::to_string(static_cast<int>(state)));
          const auto span = InkSpan(ppu, text, state, scale);
          if (!span) {
            // Eleven characters in a small cell are too thin for the ink test; larger cells draw them.
            EXPECT_LT(ppu, 64);
            continue;
          }
          // The fill starts 4/64 inside the frame.
          EXPECT_GE(span->first, 4.0f / 64);
          EXPECT_LE(span->second, 1 - 4.0f / 64);
        }
      }
    }
  }
}

}  // namespace
}  // namespace qm
