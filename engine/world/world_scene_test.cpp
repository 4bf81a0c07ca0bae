// A board of sprite cells with numbers under the camera, tapped through injected input and drawn
// headless, end to end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/world/renderer.h"
#include "engine/world/world_renderer.h"
#include "engine/world/world_text.h"
#include "testing/harness.h"

namespace eng {
namespace {

constexpr int kColumns = 10;
constexpr int kRows = 12;
// The board is 5 x 6 units before scaling and 5.5 x 6.3 after it.
constexpr float kCell = 0.5f;  // world units before the field's scale
const Color kPicked{1, 0.8f, 0.1f, 1};

// Names double as lookup keys: the fixture, the picker and the tests must all build them here to
// find the same cell.
std::string CellName(int x, int y) { return "Cell " + std::to_string(x) + "," + std::to_string(y); }

// A white square with a grey frame, so neighbouring cells stay apart.
std::shared_ptr<Sprite> CellSprite() {
  auto texture = std::make_shared<Texture2D>(64, 64);
  texture->Fill(Color{1, 1, 1, 1});
  for (int i = 0; i < 64; ++i) {
    for (int edge : {0, 1, 62, 63}) {
      texture->SetPixel(i, edge, Color{0.4f, 0.4f, 0.4f, 1});
      texture->SetPixel(edge, i, Color{0.4f, 0.4f, 0.4f, 1});
    }
  }
  // 64 / 0.5 gives 128 pixels per unit, so the 64-pixel texture spans exactly one cell.
  return Sprite::Create(texture, 64 / kCell);
}

// Finds the cell under the first touch the frame it begins, by screen-to-world conversion.
class CellPicker : public Component {
 public:
  explicit CellPicker(Transform& field) : field_(field) {}
  std::string picked;

  void Update() override {
    if (Input::touchCount() == 0 || Input::GetTouch(0).phase != TouchPhase::Began) return;
    const Vec2 screen = Input::GetTouch(0).position;
    // The camera stands at z = -10, so a distance of 10 reaches the board's plane at z = 0.
    const Vec3 world = Camera::main()->ScreenToWorldPoint({screen.x, screen.y, 10});
    // Field space removes the board's offset and uneven scale, leaving cells exactly kCell wide
    // and high.
    const Vec3 local = field_.InverseTransformPoint(world);
    // Adding half the columns moves the origin from the board's centre to its left edge: local x
    // -0.75 gives -1.5 + 5 = 3.5, column 3. floor matters left of the edge, where a plain cast
    // would turn -0.4 into column 0.
    const auto x = static_cast<int>(std::floor(local.x / kCell + kColumns / 2.0f));
    const auto y = static_cast<int>(std::floor(local.y / kCell + kRows / 2.0f));
    if (x < 0 || y < 0 || x >= kColumns || y >= kRows) return;
    picked = CellName(x, y);
    if (GameObject* cell = field_.gameObject()->FindChild(picked)) {
      cell->FindChild("Background")->GetComponent<SpriteRenderer>()->SetColor(kPicked);
    }
  }

 private:
  Transform& field_;
};

class WorldSceneTest : public ::testing::Test {
 protected:
  WorldSceneTest() {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    Transform::Of(*cameraObject).SetPosition({0, 0, -10});
    Camera* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographicSize(5.5f);  // the whole board in view, with a margin
    camera->backgroundColor = Color{0.12f, 0.14f, 0.2f, 1};

    GameObject* fieldObject = GameObject::Create("PlayField");
    field = &Transform::Of(*fieldObject);
    // With an offset and unequal scales, a pick that ignored the field's transform would land on
    // the wrong cells.
    field->SetLocalPosition({0.1f, -0.2f, 0});
    field->SetLocalScale({1.1f, 1.05f, 1});
    const auto sprite = CellSprite();
    for (int x = 0; x < kColumns; ++x) {
      for (int y = 0; y < kRows; ++y) {
        GameObject* cell = GameObject::Create(CellName(x, y), fieldObject);
        // Cell centres, the inverse of the picker's arithmetic: column 0 sits at (0 - 5 + 0.5) *
        // 0.5 = -2.25 and column 9 at 2.25.
        Transform::Of(*cell).SetLocalPosition({(x - kColumns / 2.0f + 0.5f) * kCell, (y - kRows / 2.0f + 0.5f) * kCell, 0});
        auto* background = GameObject::Create("Background", cell)->AddComponent<SpriteRenderer>();
        background->SetSprite(sprite);
        background->SetColor((x + y) % 2 ? Color{0.55f, 0.75f, 0.95f, 1} : Color{0.8f, 0.9f, 1, 1});
        background->SetSortingOrder(10);
        auto* label = GameObject::Create("Text", cell)->AddComponent<WorldText>();
        // Numbers run from 1 at cell 0,0 to 120 at cell 9,11.
        label->SetText(std::to_string(y * kColumns + x + 1));
        label->SetFontSize(kCell * 0.45f);
        label->SetColor(Color{0.05f, 0.05f, 0.15f, 1});
        label->SetFontStyle(x == y ? FontStyle::Bold : FontStyle::Normal);
        // Above the background's 10, so the number is drawn over its cell.
        label->SetSortingOrder(30);
      }
    }
    picker = fieldObject->AddComponent<CellPicker>(*field);
  }

  Vec2 ScreenPointOf(int x, int y) {
    const Vec3 world = Transform::Of(*harness.Find(CellName(x, y))).position();
    const Vec3 screen = Camera::main()->WorldToScreenPoint(world);
    return {screen.x, screen.y};
  }

  // Must come first: the input system and the renderer below are both built from its engine.
  qm::testing::Harness harness{{.width = 540, .height = 960}};
  InputSystem input{harness.engine()};
  WorldRenderer world{harness.engine()};
  Transform* field = nullptr;
  CellPicker* picker = nullptr;
};

TEST_F(WorldSceneTest, TapFindsTheCellUnderTheFinger) {
  harness.Step();
  struct Tap {
    int x, y;
  };
  // Includes two opposite corner cells, where an error of one in either index would show.
  for (const Tap& t : {Tap{3, 7}, Tap{0, 0}, Tap{9, 11}, Tap{5, 2}}) {
    input.script().Tap(ScreenPointOf(t.x, t.y));
    harness.StepFrames(2);
    EXPECT_EQ(picker->picked, CellName(t.x, t.y));
  }
  // Off the board: nothing new is picked.
  picker->picked.clear();
  // This point gives column -1 and row -5, so the picker returns before touching the cleared name.
  input.script().Tap({2, 2});
  harness.StepFrames(2);
  EXPECT_EQ(picker->picked, "");
}

TEST_F(WorldSceneTest, HeadlessScreenshotShowsTheGridAndNumbers) {
  HeadlessBackend backend(BackendOptions{540, 960, 0});
  input.script().Tap(ScreenPointOf(3, 7));
  harness.StepFrames(2);
  ASSERT_EQ(picker->picked, CellName(3, 7));
  const Image shot = backend.Capture(harness.engine().drawList());
  ASSERT_TRUE(WritePNG(shot, "world_scene_test.png"));

  auto pixel = [&](Vec2 screen) {
    // Screen y grows upwards while image rows run down, hence 960 - y. Clamping keeps the index
    // inside the image, and the check below reports an x that had to be clamped.
    const int px = std::clamp(static_cast<int>(screen.x), 0, 539), py = std::clamp(static_cast<int>(960 - screen.y), 0, 959);
    EXPECT_EQ(px, static_cast<int>(screen.x)) << "off screen";
    const uint8_t* p = &shot.rgba[(static_cast<size_t>(py) * 540 + static_cast<size_t>(px)) * 4];
    return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  };
  // 0.5 * 1.1 * (960 / 11) makes a cell 48 pixels wide.
  const float cellPixels = kCell * 1.1f * Camera::main()->pixelsPerUnit();
  // Inside a cell but clear of its number: the cell colour; the tapped one is highlighted.
  auto beside = [&](int x, int y) {
    const Vec2 c = ScreenPointOf(x, y);
    // About 18 pixels left of and below the centre: past the number, yet inside the frame, which
    // starts some 22 pixels out.
    return Vec2{c.x - cellPixels * 0.38f, c.y - cellPixels * 0.38f};
  };
  // Untapped, this cell would have green 0.9 and blue 1, so 0.8 and 0.1 prove the highlight.
  EXPECT_NEAR(pixel(beside(3, 7)).g, kPicked.g, 0.02);
  EXPECT_NEAR(pixel(beside(3, 7)).b, kPicked.b, 0.02);
  EXPECT_NEAR(pixel(beside(0, 1)).r, 0.55f, 0.02);
  EXPECT_NEAR(pixel(beside(0, 0)).r, 0.8f, 0.02);
  // Outside the board: the camera background.
  EXPECT_NEAR(pixel({3, 3}).b, 0.2f, 0.02);
  // Every cell shows dark ink (its number) around its centre.
  for (int x = 0; x < kColumns; ++x) {
    for (int y = 0; y < kRows; ++y) {
      const Vec2 c = ScreenPointOf(x, y);
      int ink = 0;
      for (int dy = -6; dy <= 6; ++dy) {
        // Only the number's ink has red below 0.3 here: frames have 0.4 and cell colours at least
        // 0.55. The 21 x 13 window stays within the cell, so the dark camera background cannot
        // count.
        for (int dx = -10; dx <= 10; ++dx) ink += pixel({c.x + dx, c.y + dy}).r < 0.3f;
      }
      EXPECT_GT(ink, 10) << CellName(x, y);
    }
  }
}

}  // namespace
}  // namespace eng
