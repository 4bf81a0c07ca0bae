/*
 * Checks the quads that sprites and text labels leave in the draw list after a frame. The fixture
 * builds a 200 x 200 harness with one camera and a shared square sprite; tests add objects, step a
 * frame and compare corners, tints and images. The label tests reuse that fixture and also watch a
 * rasterisation counter, to see when text is really redrawn.
 */
#include "engine/world/world_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/text_layout.h"
#include "engine/world/renderer.h"
#include "engine/world/world_text.h"
#include "testing/harness.h"

namespace eng {
namespace {

class WorldRendererTest : public ::testing::Test {
 protected:
  WorldRendererTest() {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    Transform::Of(*cameraObject).SetPosition({0, 0, -10});
    camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographicSize(1);  // 200 px high: 100 px per unit
    camera->backgroundColor = Color{0, 0, 0, 1};
    square = Sprite::Create(std::make_shared<Texture2D>(100, 100));
  }

  SpriteRenderer* AddSprite(const char* name, Vec3 position, int order) {
    GameObject* object = GameObject::Create(name);
    Transform::Of(*object).SetPosition(position);
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSprite(square);
    renderer->SetSortingOrder(order);
    return renderer;
  }
  // Steps one frame and returns the list's own quads, so the reference shows new contents after a
  // later frame.
  const std::vector<DrawQuad>& Frame() {
    harness.Step();
    return harness.engine().drawList().Quads();
  }

  // Declared before the renderer, which needs the engine when it is constructed and is destroyed
  // first, while the engine still exists.
  qm::testing::Harness harness{{.width = 200, .height = 200}};
  WorldRenderer world{harness.engine()};
  Camera* camera = nullptr;
  std::shared_ptr<Sprite> square;
};

TEST_F(WorldRendererTest, SpriteQuadThroughTheCamera) {
  SpriteRenderer* r = AddSprite("S", {0.5f, 0.5f, 0}, 0);
  // Two channels lie outside 0 to 1 on purpose: the quad's tint is expected clamped to (1, 0.5,
  // 0).
  r->SetColor(Color{2, 0.5f, -1, 1});
  const auto& quads = Frame();
  ASSERT_EQ(quads.size(), 1u);
  const DrawQuad& q = quads[0];
  // Corners run clockwise from the top left, with y down. The sprite covers 0 to 1 world units on
  // both axes; at 100 px per unit around the centre (100, 100), that is x 100 to 200 and y 0 to
  // 100.
  EXPECT_EQ(q.corners[0], (Vec2{100, 0}));
  EXPECT_EQ(q.corners[1], (Vec2{200, 0}));
  EXPECT_EQ(q.corners[2], (Vec2{200, 100}));
  EXPECT_EQ(q.corners[3], (Vec2{100, 100}));
  EXPECT_EQ(q.source, (RectF{0, 0, 100, 100}));
  EXPECT_EQ(q.image, square->texture()->image());
  EXPECT_EQ(q.tint, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(harness.engine().drawList().clearColor, camera->backgroundColor);
}

TEST_F(WorldRendererTest, RotatedAndScaledParents) {
  GameObject* field = GameObject::Create("Field");
  Transform::Of(*field).SetLocalScale({0.5f, 2, 1});
  Transform::Of(*field).SetLocalRotation(90);
  SpriteRenderer* r = AddSprite("S", {0, 0, 0}, 0);
  // The sprite has to take on the field's scale and turn, otherwise the corner below would stay at
  // (50, 50).
  r->gameObject()->SetParent(field, false);
  const auto& quads = Frame();
  ASSERT_EQ(quads.size(), 1u);
  // Local (-0.5, 0.5) scales to (-0.25, 1) and turns to (-1, -0.25): draw (0, 125).
  EXPECT_NEAR(quads[0].corners[0].x, 0, 1e-3);
  EXPECT_NEAR(quads[0].corners[0].y, 125, 1e-3);
}

// Order -1 comes first. Within order 3, the camera at z = -10 sees depths 15, 10, 10 and 5, drawn
// far to near, and the two at depth 10 keep creation order. The disabled, inactive and spriteless
// objects must add no quad.
TEST_F(WorldRendererTest, DrawOrder) {
  AddSprite("late-near", {0, 0, -5}, 3);
  AddSprite("first", {0, 0, 0}, -1);
  AddSprite("late-far", {0, 0, 5}, 3);
  AddSprite("late-mid-a", {0, 0, 0}, 3);
  AddSprite("late-mid-b", {0, 0, 0}, 3);
  SpriteRenderer* off = AddSprite("disabled", {0, 0, 0}, 0);
  off->SetEnabled(false);
  AddSprite("inactive", {0, 0, 0}, 0)->gameObject()->SetActive(false);
  AddSprite("no sprite", {0, 0, 0}, 0)->SetSprite(nullptr);
  harness.Step();
  std::vector<std::string> order;
  // Tag each renderer's quad by its tint alpha to read the order back.
  const std::vector<std::string> names = {"first", "late-far", "late-mid-a", "late-mid-b", "late-near"};
  int i = 0;
  for (const std::string& name : names) harness.FindComponent<SpriteRenderer>(name)->SetColor(Color{1, 1, 1, (++i) / 10.0f});
  // Alphas 0.1 to 0.5 map back to indices 0 to 4; rounding absorbs float error, which plain
  // truncation could turn into the wrong name.
  for (const DrawQuad& q : Frame()) order.push_back(names[static_cast<size_t>(std::lround(q.tint.a * 10)) - 1]);
  EXPECT_EQ(order, names);
}

TEST_F(WorldRendererTest, NoCameraNoDrawing) {
  AddSprite("S", {0, 0, 0}, 0);
  Destroy(camera->gameObject());
  EXPECT_TRUE(Frame().empty());
}

class WorldTextTest : public WorldRendererTest {
 protected:
  WorldText* AddLabel(const char* name, const char* text) {
    GameObject* object = GameObject::Create(name);
    auto* label = object->AddComponent<WorldText>();
    label->SetText(text);
    label->SetFontSize(0.4f);
    return label;
  }
  // A running total, so tests compare it with a value taken beforehand instead of expecting
  // absolute counts.
  static uint64_t Rasters() { return TextStats::Get().rasterizations; }
};

TEST_F(WorldTextTest, RasterisesOnlyWhatIsDrawnAndChanged) {
  WorldText* label = AddLabel("L", "12");
  uint64_t before = Rasters();
  ASSERT_EQ(Frame().size(), 1u);
  EXPECT_EQ(Rasters(), before + 1);
  Frame();
  EXPECT_EQ(Rasters(), before + 1);  // unchanged: the same image

  label->SetColor(Color{1, 0, 0, 1});  // plain text: a new tint only
  const auto& quads = Frame();
  EXPECT_EQ(quads[0].tint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(Rasters(), before + 1);

  // Setters only record, so 500 writes cost a single rasterisation, of the last text, at the next
  // draw.
  for (int i = 0; i < 500; ++i) label->SetText(std::to_string(i));
  Frame();
  EXPECT_EQ(Rasters(), before + 2);  // many writes, one drawing

  // A disabled renderer is skipped before its Draw is called, so even changed text is not
  // rasterised.
  label->SetEnabled(false);
  label->SetText("hidden");
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(Rasters(), before + 2);
}

TEST_F(WorldTextTest, PlacedAndSizedByTheTransform) {
  WorldText* label = AddLabel("L", "8");
  // Taken by value, because a reference would point into the list that the next frame refills.
  const auto first = Frame()[0];
  const float height = first.corners[3].y - first.corners[0].y;
  // Centred on the object's origin: the middle of the quad is the screen centre.
  EXPECT_NEAR((first.corners[0].x + first.corners[1].x) / 2, 100, 3);
  EXPECT_NEAR((first.corners[0].y + first.corners[3].y) / 2, 100, 3);
  const int pixels = first.image->height;

  // Doubling the vertical scale raises the label's pixels per unit from 100 to 200, so the old
  // image no longer fits and a new one is drawn.
  Transform::Of(*label->gameObject()).SetLocalScale({2, 2, 1});
  const auto& scaled = Frame()[0];
  EXPECT_NEAR(scaled.corners[3].y - scaled.corners[0].y, 2 * height, 2);
  EXPECT_GT(scaled.image->height, pixels * 3 / 2);  // redrawn at the larger pixel size
}

TEST_F(WorldTextTest, SortedWithSprites) {
  AddSprite("Background", {0, 0, 0}, 10);
  WorldText* label = AddLabel("Label", "5");
  label->SetSortingOrder(20);
  const auto& quads = Frame();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].image, square->texture()->image());
  // Moving the label from 20 to 0 puts it below the sprite's 10, so the first quad must now carry
  // another image.
  label->SetSortingOrder(0);
  EXPECT_NE(Frame()[0].image, square->texture()->image());
}

}  // namespace
}  // namespace eng
