/*
 * Checks what the UI canvases put into the engine's draw list: order, clip rectangles, alpha, quad
 * counts, and which canvases are marked for a rebuild. The tests on the shared fixture build a
 * small hierarchy under its canvas, step a frame and compare the quads, which run back to front. A
 * change to a component reaches the quads with the next step, so a new expectation needs a new
 * call to Frame or Tints. The last test sets up its own harness because it needs a world renderer
 * beside the UI.
 */
#include "engine/ui/canvas.h"

#include <vector>

#include "engine/ui/ui_system.h"
#include "testing/engine/ui_testing.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"
#include "engine/world/world_renderer.h"

namespace eng::test {
namespace {

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

class DrawTest : public UiTest {
 protected:
  // Returns a reference to the engine's own list, which the next step refills. Tests that step
  // again while still using the result copy it into a vector first.
  const std::vector<DrawQuad>& Frame() {
    h.Step();
    return h.engine().drawList().Quads();
  }
  std::vector<Color> Tints() {
    std::vector<Color> out;
    for (const DrawQuad& q : Frame()) out.push_back(q.tint);
    return out;
  }
  // The null parent leaves no canvas above the new one, which makes it a root canvas that sorts on
  // its own.
  RectTransform* NewCanvas(const char* name, int order) {
    RectTransform* r = CreateUiObject(name, static_cast<GameObject*>(nullptr));
    r->gameObject()->AddComponent<Canvas>()->SetSortingOrder(order);
    return r;
  }
};

TEST_F(DrawTest, CanvasesDrawBySortingOrderAndNestedOverridesJoinTheSort) {
  canvas->SetSortingOrder(10);
  RectTransform* low = NewCanvas("Low", 5);
  Solid("A", canvasRect, {100, 100}, {}, kRed);
  Solid("B", low, {100, 100}, {}, kBlue);
  UiImage* nestedImage = Solid("Nested", canvasRect, {50, 50}, {}, kGreen);
  auto* nested = nestedImage->gameObject()->AddComponent<Canvas>();
  EXPECT_EQ(Tints(), (std::vector<Color>{kBlue, kRed, kGreen}));  // nested: in hierarchy order
  nested->SetOverrideSorting(true);
  // The orders are now 1 (Nested), 5 (Low) and 10 (the fixture's canvas), so green comes first
  // although its object sits below the frontmost canvas. With 40 it comes last.
  nested->SetSortingOrder(1);
  EXPECT_EQ(Tints(), (std::vector<Color>{kGreen, kBlue, kRed}));
  nested->SetSortingOrder(40);
  EXPECT_EQ(Tints(), (std::vector<Color>{kBlue, kRed, kGreen}));
  // Ties keep hierarchy order; sibling order is draw order within a canvas.
  canvas->SetSortingOrder(5);
  // Both root canvases are at 5 and the fixture's canvas precedes Low in the hierarchy, so red
  // moves ahead of blue. Green stays last at 40.
  EXPECT_EQ(Tints(), (std::vector<Color>{kRed, kBlue, kGreen}));
  canvasRect->gameObject()->FindChild("A")->SetAsLastSibling();
  EXPECT_EQ(Tints(), (std::vector<Color>{kRed, kBlue, kGreen}));  // Nested draws on its own canvas
}

TEST_F(DrawTest, ACanvasCanBeDisabledApartFromItsObject) {
  Solid("A", canvasRect, {100, 100}, {}, kRed);
  UiImage* inner = Solid("Inner", canvasRect, {50, 50}, {}, kGreen);
  Canvas* nested = inner->gameObject()->AddComponent<Canvas>();
  Solid("Leaf", inner, {10, 10}, {}, kBlue);
  EXPECT_EQ(Frame().size(), 3u);
  // The canvas sits on Inner itself, so Inner's own image disappears together with Leaf and one
  // quad of three remains.
  nested->SetEnabled(false);
  EXPECT_EQ(Tints(), (std::vector<Color>{kRed}));  // the nested canvas hides its subtree only
  nested->SetEnabled(true);
  // The nested canvas is enabled again here, yet it must vanish too, because a disabled canvas
  // above hides it.
  canvas->SetEnabled(false);
  EXPECT_TRUE(canvasRect->gameObject()->activeInHierarchy());
  EXPECT_TRUE(Frame().empty());
  canvas->SetEnabled(true);
  EXPECT_EQ(Frame().size(), 3u);
}

TEST_F(DrawTest, MasksClipTheirChildrenAndMayHideTheirOwnGraphic) {
  UiImage* viewport = Solid("Viewport", canvasRect, {200, 100}, {10, 20}, kBlue);
  auto* mask = viewport->gameObject()->AddComponent<Mask>();
  Solid("Inside", viewport, {300, 50}, {}, kRed);
  // Inner starts 100 to the right of the viewport's left edge, at screen x 10 + 100 = 110. It is
  // 200 tall, but the viewport only spans y 20 to 120, so the shared clip is 50 x 100.
  RectTransform* inner = Box("Inner", viewport, {50, 200}, {100, 0});
  inner->gameObject()->AddComponent<RectMask2D>();
  Solid("Deep", inner, {80, 80}, {}, kGreen);
  Solid("Gone", viewport, {10, 10}, {500, 500}, kGreen);  // wholly outside: not drawn at all

  std::vector<DrawQuad> quads = Frame();
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_FALSE(quads[0].clip);  // the mask's own graphic
  EXPECT_EQ(quads[1].clipRect, (RectF{10, 20, 200, 100}));  // screen pixels, y down
  EXPECT_EQ(quads[2].clipRect, (RectF{110, 20, 50, 100}));  // nested: the intersection

  // Only Viewport's own quad goes away: Inside moves to index 0 and Deep follows it.
  mask->SetShowMaskGraphic(false);
  quads = Frame();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].tint, kRed);
}

TEST_F(DrawTest, CanvasGroupsMultiplyAlphaDownTheTree) {
  RectTransform* outer = Box("Outer", canvasRect, {100, 100});
  outer->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  RectTransform* inner = Box("Inner", outer, {100, 100});
  auto* group = inner->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(0.5f);
  // With both groups on, the alpha is 0.8 * 0.5 * 0.5 = 0.2. A disabled group drops out of the
  // product, which leaves 0.8 * 0.5 = 0.4.
  Solid("Image", inner, {10, 10}, {}, {1, 1, 1, 0.8f});
  EXPECT_FLOAT_EQ(Frame()[0].tint.a, 0.2f);
  group->SetEnabled(false);
  EXPECT_FLOAT_EQ(Frame()[0].tint.a, 0.4f);
  group->SetEnabled(true);
  group->SetAlpha(0);
  EXPECT_TRUE(Frame().empty());  // invisible quads are left out
}

TEST_F(DrawTest, OutlineDrawsFourShiftedCopiesBehindTheGraphic) {
  UiImage* image = Solid("Image", canvasRect, {100, 50}, {10, 10}, kRed);
  auto* outline = image->gameObject()->AddComponent<Outline>();
  outline->SetEffectColor({0, 0, 0, 0.5f});
  const std::vector<DrawQuad>& quads = Frame();
  // Four outline copies plus the image. The image is at index 4 because later quads draw in front.
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_EQ(quads[4].tint, kRed);
  EXPECT_EQ(quads[4].corners[0], (Vec2{10, 10}));
  std::vector<Vec2> offsets;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quads[static_cast<size_t>(i)].tint, (Color{0, 0, 0, 0.5f}));
    // Subtracting the image's own corner leaves each copy's shift: one unit on both axes, once per
    // diagonal, at the outline's default distance.
    offsets.push_back(quads[static_cast<size_t>(i)].corners[0] - quads[4].corners[0]);
  }
  EXPECT_EQ(offsets, (std::vector<Vec2>{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}));
  Destroy(outline);
  EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(DrawTest, SpritesDrawSimplePreservedOrSliced) {
  auto texture = std::make_shared<Texture2D>(40, 20);
  // Borders of 10 at the sides and 5 at the top and bottom cut the 40 x 20 picture into a 3 x 3
  // grid: nine quads when sliced, eight without the centre.
  auto sprite = Sprite::Create(texture, {0, 0, 40, 20}, {0.5f, 0.5f}, 100, {10, 5, 10, 5});
  UiImage* image = Solid("Image", canvasRect, {200, 200}, {0, 0});
  image->SetSprite(sprite);
  // The preferred size comes from the sprite, not from the 200 x 200 rectangle.
  EXPECT_FLOAT_EQ(image->preferredWidth(), 40);
  EXPECT_FLOAT_EQ(image->preferredHeight(), 20);
  std::vector<DrawQuad> quads = Frame();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].source, (RectF{0, 0, 40, 20}));
  image->SetPreserveAspect(true);  // 2:1 in a square, kept at the top (pivot 0, 1)
  quads = Frame();
  EXPECT_EQ(quads[0].corners[0], (Vec2{0, 0}));
  EXPECT_EQ(quads[0].corners[2], (Vec2{200, 100}));
  image->SetPreserveAspect(false);
  image->SetType(UiImage::Type::Sliced);
  quads = Frame();
  ASSERT_EQ(quads.size(), 9u);
  EXPECT_EQ(quads[0].source, (RectF{0, 0, 10, 5}));        // top-left corner of the picture
  EXPECT_EQ(quads[0].corners[2], (Vec2{10, 5}));            // at its own size on screen
  EXPECT_EQ(quads[4].corners[0], (Vec2{10, 5}));            // the stretched centre
  // Index 4 is the middle of the grid. The borders keep their size, so the centre spans x 10 to
  // 200 - 10 = 190 and y 5 to 200 - 5 = 195.
  EXPECT_EQ(quads[4].corners[2], (Vec2{190, 195}));
  image->SetFillCenter(false);
  EXPECT_EQ(Frame().size(), 8u);
  Destroy(image->gameObject());

  // A raw image shows the part of a texture uvRect picks (y up): here its lower right quarter.
  auto* raw = Box("Raw", canvasRect, {50, 50})->gameObject()->AddComponent<RawImage>();
  raw->SetTexture(texture);
  // In x, 0.5 * 40 gives a start and a width of 20. The lower half in y-up terms starts at row 10
  // when counted from the top, hence the source {20, 10, 20, 10}.
  raw->SetUvRect({0.5f, 0, 0.5f, 0.5f});
  quads = Frame();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].image, texture->image());
  EXPECT_EQ(quads[0].source, (RectF{20, 10, 20, 10}));
}

TEST_F(DrawTest, AnUnchangedCanvasReusesItsQuads) {
  Solid("A", canvasRect, {100, 100}, {}, kRed);
  RectTransform* other = NewCanvas("Other", 1);
  UiImage* b = Solid("B", other, {100, 100}, {}, kBlue);
  // This step builds the quads and clears the dirty flags, so the flags seen below come from the
  // later changes alone.
  Frame();
  Canvas* otherCanvas = other->GetComponent<Canvas>();
  EXPECT_FALSE(canvas->quadsDirty());
  EXPECT_FALSE(otherCanvas->quadsDirty());
  // A colour change outdates the quads of the owning canvas but not its list of graphics.
  // Deactivating an object changes that list, so it marks the structure.
  b->SetColor(kGreen);
  EXPECT_TRUE(otherCanvas->quadsDirty());
  EXPECT_FALSE(canvas->quadsDirty());
  EXPECT_FALSE(otherCanvas->structureDirty());
  b->gameObject()->SetActive(false);
  EXPECT_TRUE(otherCanvas->structureDirty());
  EXPECT_FALSE(canvas->structureDirty());
}

TEST(UiAboveTheWorld, CanvasesDrawAfterTheWorldRenderer) {
  qm::testing::Harness h;
  WorldRenderer world(h.engine());
  UiSystem::Install();
  auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
  (void)camera;
  auto texture = std::make_shared<Texture2D>(4, 4);
  auto* sprite = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
  sprite->SetSprite(Sprite::Create(texture));
  // Green marks the world sprite and red the UI image, so the tints alone tell which was drawn
  // first.
  sprite->SetColor(kGreen);
  RectTransform* canvasRect = CreateUiObject("Canvas", static_cast<GameObject*>(nullptr));
  canvasRect->gameObject()->AddComponent<Canvas>()->SetSortingOrder(-100);
  CreateUiObject("Image", canvasRect)->gameObject()->AddComponent<UiImage>()->SetColor(kRed);
  h.Step();
  const std::vector<DrawQuad>& quads = h.engine().drawList().Quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].tint, kGreen);  // the world, even under a negative sorting order
  EXPECT_EQ(quads[1].tint, kRed);
}

}  // namespace
}  // namespace eng::test
