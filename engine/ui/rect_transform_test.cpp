/*
 * Checks how RectTransform turns anchors, offsets, pivot and scale into rectangles, and how
 * canvases and the scaler feed into that. The tests build small hierarchies under the fixture's
 * canvasRect and compare the results with hand-worked numbers. Those numbers rest on a 1080 x 1920
 * canvas with its origin at the bottom left and y growing upwards. Later steps in a test start
 * from the state the earlier ones left, so their order matters.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "testing/engine/ui_testing.h"

namespace eng::test {
namespace {

using RectTransformTest = UiTest;

// The anchors span x 270..810 and y 960..1920 of the canvas; the offsets then shift each corner,
// giving x 280..780 and y 980..1880.
TEST_F(RectTransformTest, AnchorsAndOffsetsPlaceTheRectangleInItsParent) {
  RectTransform* r = CreateUiObject("R", canvasRect);
  r->SetAnchorMin({0.25f, 0.5f});
  r->SetAnchorMax({0.75f, 1});
  r->SetOffsetMin({10, 20});
  r->SetOffsetMax({-30, -40});

  // sizeDelta is offsetMax - offsetMin, here -30 - 10 = -40 and -40 - 20 = -60. With the pivot at
  // the centre, anchoredPosition is offsetMin plus half of that: 10 - 20 = -10 and 20 - 30 = -10.
  EXPECT_EQ(r->sizeDelta(), (Vec2{-40, -60}));
  EXPECT_EQ(r->anchoredPosition(), (Vec2{-10, -10}));
  EXPECT_EQ(r->rect(), (Rect{-250, -450, 500, 900}));
  EXPECT_EQ(r->worldRect(), (Rect{280, 980, 500, 900}));
  const auto corners = r->GetWorldCorners();
  EXPECT_EQ(corners[0], (Vec2{280, 980}));   // bottom-left
  EXPECT_EQ(corners[1], (Vec2{280, 1880}));  // top-left
  EXPECT_EQ(corners[2], (Vec2{780, 1880}));  // top-right
  EXPECT_EQ(corners[3], (Vec2{780, 980}));   // bottom-right

  // Moving one corner keeps the other.
  r->SetOffsetMax({0, 0});
  EXPECT_EQ(r->worldRect(), (Rect{280, 980, 530, 940}));
  EXPECT_EQ(r->offsetMin(), (Vec2{10, 20}));
}

TEST_F(RectTransformTest, PivotAnchoredPositionAndSizeDelta) {
  RectTransform* r = CreateUiObject("R", canvasRect);
  r->SetAnchorMin({1, 0});
  r->SetAnchorMax({1, 0});
  r->SetPivot({1, 0});
  r->SetSizeDelta({200, 100});
  r->SetAnchoredPosition({-20, 30});
  // Both anchors sit at the canvas's bottom right, (1080, 0), so the pivot lands at (1060, 30) and
  // the rectangle reaches 200 to the left of it.
  EXPECT_EQ(r->worldRect(), (Rect{860, 30, 200, 100}));
  EXPECT_EQ(r->position(), (Vec2{1060, 30}));
  EXPECT_EQ(r->offsetMin(), (Vec2{-220, 30}));
  EXPECT_EQ(r->offsetMax(), (Vec2{-20, 130}));

  // A new pivot keeps anchoredPosition, so the rectangle moves.
  r->SetPivot({0.5f, 0.5f});
  EXPECT_EQ(r->worldRect(), (Rect{960, -20, 200, 100}));

  r->SetPosition({540, 960});
  EXPECT_EQ(r->worldRect(), (Rect{440, 910, 200, 100}));
}

TEST_F(RectTransformTest, SizeAlongAnAxisAndInsetFromAnEdge) {
  RectTransform* r = Stretch(CreateUiObject("R", canvasRect));
  r->SetSizeWithCurrentAnchors(Axis::Horizontal, 300);
  // The anchors still span the full 1080, so a width of 300 is stored as 300 - 1080.
  EXPECT_EQ(r->sizeDelta(), (Vec2{-780, 0}));
  EXPECT_EQ(r->worldRect(), (Rect{390, 0, 300, 1920}));

  r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 50, 100);
  EXPECT_EQ(r->anchorMin().y, 1);
  EXPECT_EQ(r->anchorMax().y, 1);
  // An inset pins both anchors of its axis to the named edge and leaves the other axis alone: y =
  // 1920 - 50 - 100 = 1770.
  EXPECT_EQ(r->worldRect(), (Rect{390, 1770, 300, 100}));

  r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10, 40);
  EXPECT_EQ(r->worldRect(), (Rect{1030, 1770, 40, 100}));
  r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 40);
  r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Bottom, 5, 20);
  EXPECT_EQ(r->worldRect(), (Rect{10, 5, 40, 20}));
}

TEST_F(RectTransformTest, ScaleComposesDownTheHierarchy) {
  RectTransform* outer = Box("Outer", canvasRect, {100, 100}, {100, 100});
  outer->SetLocalScale({2, 2});
  RectTransform* inner = Box("Inner", outer, {10, 20}, {5, 5});
  EXPECT_EQ(outer->worldRect(), (Rect{100, 1620, 200, 200}));
  EXPECT_EQ(inner->lossyScale(), (Vec2{2, 2}));
  // Position and size both take the parent's scale: x = 100 + 5 * 2, the top edge is 1820 - 5 * 2
  // = 1810, and the height of 20 doubles to 40, which puts y at 1770.
  EXPECT_EQ(inner->worldRect(), (Rect{110, 1770, 20, 40}));
  const Vec2 p = inner->TransformPoint({3, -4});
  EXPECT_EQ(p, (Vec2{116, 1802}));
  EXPECT_EQ(inner->InverseTransformPoint(p), (Vec2{3, -4}));
}

TEST_F(RectTransformTest, ScreenPointsAreCanvasPointsOnOverlays) {
  RectTransform* r = Box("R", canvasRect, {100, 50}, {20, 30});  // x 20..120, y 1840..1890
  Vec2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(r, {70, 1865}, local));
  EXPECT_EQ(local, (Vec2{50, -25}));  // pivot at the top-left
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, local));

  struct Case {
    Vec2 point;
    bool inside;
  };
  // Points exactly on the lower-left and upper-right corners count as inside; a tenth of a unit
  // beyond an edge does not.
  for (const Case c : {Case{{20, 1840}, true}, Case{{120, 1890}, true}, Case{{70, 1865}, true}, Case{{19.9f, 1865}, false},
                       Case{{70, 1890.1f}, false}}) {
    EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(r, c.point), c.inside) << c.point.x << "," << c.point.y;
  }
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, {0, 0}));
}

TEST_F(RectTransformTest, ScalerFactorAndCanvasSizeFollowTheScreen) {
  auto* scaler = canvasRect->gameObject()->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  scaler->SetMatchWidthOrHeight(0.5f);
  RectTransform* panel = Stretch(CreateUiObject("Panel", canvasRect));
  struct Case {
    int w, h;
    double scale;
  };
  // A match of 0.5 gives the geometric mean of the width and height ratios. At 1600 x 900 that is
  // sqrt(1.4815 * 0.46875) = 0.8333, so the canvas measures 1920 x 1080 units while the panel
  // still covers the screen in pixels.
  for (const Case c : {Case{1080, 1920, 1.0}, Case{2160, 3840, 2.0}, Case{540, 960, 0.5},
                       Case{2560, 1600, std::sqrt((2560.0 / 1080) * (1600.0 / 1920))},
                       Case{1600, 900, std::sqrt((1600.0 / 1080) * (900.0 / 1920))}}) {
    h.SetScreen(c.w, c.h, 0);
    h.Step();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5) << c.w << "x" << c.h;
    EXPECT_NEAR(canvasRect->rect().width, c.w / c.scale, 1e-2);
    EXPECT_NEAR(canvasRect->rect().height, c.h / c.scale, 1e-2);
    const Rect screen = panel->worldRect();
    EXPECT_NEAR(screen.x, 0, 1e-3);
    EXPECT_NEAR(screen.y, 0, 1e-3);
    EXPECT_NEAR(screen.width, c.w, 1e-2);
    EXPECT_NEAR(screen.height, c.h, 1e-2);
    EXPECT_EQ(canvas->pixelRect(), (RectF{0, 0, static_cast<float>(c.w), static_cast<float>(c.h)}));
  }
  EXPECT_NEAR(canvas->scaleFactor(), 5.0 / 6.0, 1e-6);  // 1600 x 900
  h.SetScreen(2560, 1600, 0);
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(canvas->scaleFactor(), 1.4055, 1e-4);
}

TEST_F(RectTransformTest, NestedCanvasBelongsToItsParentUnlessItOverridesSorting) {
  RectTransform* nested = Box("Nested", canvasRect, {100, 100});
  auto* inner = nested->gameObject()->AddComponent<Canvas>();
  RectTransform* leaf = Box("Leaf", nested, {10, 10});
  EXPECT_FALSE(inner->isRootCanvas());
  EXPECT_EQ(inner->rootCanvas(), canvas);
  EXPECT_EQ(leaf->canvas(), inner);
  // DrawCanvas() passes over the nested canvas until it overrides sorting, while canvas() names
  // the nearest one throughout. Destroying the nested canvas hands both back to the root.
  EXPECT_EQ(leaf->DrawCanvas(), canvas);
  inner->SetOverrideSorting(true);
  EXPECT_EQ(leaf->DrawCanvas(), inner);
  EXPECT_EQ(nested->worldRect(), (Rect{0, 1820, 100, 100}));  // placed like any child
  Destroy(inner);
  EXPECT_EQ(leaf->DrawCanvas(), canvas);
  EXPECT_EQ(leaf->canvas(), canvas);
}

}  // namespace
}  // namespace eng::test
