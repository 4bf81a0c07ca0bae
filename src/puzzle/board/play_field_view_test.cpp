/*
 * Drives a PlayFieldView on a real object and compares its scale, offset and transform with values
 * worked out by hand, then checks the stateless clamp, gesture and hit rules. Shown goes from
 * layout to world through the engine's transform and WorldToLayout goes back, so the two check
 * each other. Most view tests call ConfigureViewport first, because the view ignores gestures
 * before that.
 */
#include "src/puzzle/board/play_field_view.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/world/transform.h"
#include "src/puzzle/board/play_field_gestures.h"

namespace qm {
namespace {

class PlayFieldViewTest : public ::testing::Test {
 protected:
  // The object starts at z 2 so the tests can tell that zooming and resetting keep its depth.
  PlayFieldViewTest() {
    field = eng::GameObject::Create("PlayField");
    eng::Transform::Of(*field).SetPosition({0, 0, 2});
    view = field->AddComponent<PlayFieldView>();
  }
  eng::Vec3 Position() const { return eng::Transform::Of(*field).position(); }
  eng::Vec3 LocalScale() const { return eng::Transform::Of(*field).localScale(); }
  // Where the layout point p is drawn, through the real transform.
  eng::Vec2 Shown(eng::Vec2 p) const {
    const eng::Vec3 w = eng::Transform::Of(*field).TransformPoint({p.x, p.y, 0});
    return {w.x, w.y};
  }

  eng::Engine engine;
  eng::GameObject* field = nullptr;
  PlayFieldView* view = nullptr;
};

// Without a viewport the pinch is dropped, ResetView leaves the transform alone and points map to
// themselves.
TEST_F(PlayFieldViewTest, UnconfiguredChangesNothing) {
  view->ApplyPinch(2, {1, 1});
  view->ResetView();
  EXPECT_EQ(view->Scale(), 1);
  EXPECT_EQ(view->WorldToLayout({3, 4}), (eng::Vec2{3, 4}));
  EXPECT_EQ(Position(), (eng::Vec3{0, 0, 2}));
}

TEST_F(PlayFieldViewTest, PinchKeepsThePointUnderTheFingers) {
  // The origin is off zero in y, so an error in the origin term of the mapping would show.
  view->ConfigureViewport(-5, -4, 5, 6);  // origin (0, 1)
  const eng::Vec2 centroid{2, 3};
  const eng::Vec2 layoutBefore = view->WorldToLayout(centroid);
  view->ApplyPinch(1.5f, centroid);
  EXPECT_FLOAT_EQ(view->Scale(), 1.5f);
  const eng::Vec2 layoutAfter = view->WorldToLayout(centroid);
  EXPECT_NEAR(layoutAfter.x, layoutBefore.x, 1e-5);
  EXPECT_NEAR(layoutAfter.y, layoutBefore.y, 1e-5);
  // The transform draws that layout point under the fingers, keeping z.
  const eng::Vec2 shown = Shown(layoutAfter);
  EXPECT_NEAR(shown.x, centroid.x, 1e-5);
  EXPECT_NEAR(shown.y, centroid.y, 1e-5);
  EXPECT_EQ(LocalScale(), (eng::Vec3{1.5f, 1.5f, 1}));
  EXPECT_FLOAT_EQ(Position().z, 2);
}

TEST_F(PlayFieldViewTest, ScaleAndOffsetStayInBounds) {
  view->ConfigureViewport(-5, -5, 5, 5);
  // 1 x 10 is cut to MaxScale 3.
  view->ApplyPinch(10, {4, 4});
  EXPECT_FLOAT_EQ(view->Scale(), 3);
  // Continues from the clamped 3, not from 10: 3 x 0.6 = 1.8.
  view->ApplyPinch(0.6f, {0, 0});
  EXPECT_FLOAT_EQ(view->Scale(), 1.8f);
  // 1.8 x 0.1 = 0.18 is raised to 1, and an unzoomed board loses its offset.
  view->ApplyPinch(0.1f, {4, 4});
  EXPECT_FLOAT_EQ(view->Scale(), 1);
  EXPECT_EQ(view->Offset(), (eng::Vec2{0, 0}));

  view->ApplyPinch(2, {0, 0});
  view->ApplyPan({100, -100});
  EXPECT_EQ(view->Offset(), (eng::Vec2{5, -5}));  // (2 - 1) x half width 5
  // Moves from the clamped offset, not from the requested 100: 5 - 3 = 2 and -5 + 1 = -4.
  view->ApplyPan({-3, 1});
  EXPECT_EQ(view->Offset(), (eng::Vec2{2, -4}));
  view->ApplyPinch(0, {0, 0});  // a non-positive factor is ignored
  view->ApplyPinch(-1, {0, 0});
  EXPECT_FLOAT_EQ(view->Scale(), 2);

  view->ResetView();
  EXPECT_EQ(view->Scale(), 1);
  EXPECT_EQ(view->Offset(), (eng::Vec2{0, 0}));
  EXPECT_EQ(Position(), (eng::Vec3{0, 0, 2}));
  EXPECT_EQ(LocalScale(), (eng::Vec3{1, 1, 1}));
}

TEST_F(PlayFieldViewTest, PanNeedsZoomAndPermission) {
  view->ConfigureViewport(-5, -5, 5, 5);
  view->ApplyPan({1, 1});
  EXPECT_EQ(view->Offset(), (eng::Vec2{0, 0}));
  // Above 1 but under the 1.001 threshold, so the scale is stored and panning still does nothing.
  view->ApplyPinch(1.0005f, {0, 0});
  view->ApplyPan({1, 1});
  EXPECT_EQ(view->Offset(), (eng::Vec2{0, 0}));  // 1.0005 is not zoomed

  view->ApplyPinch(2, {0, 0});
  view->SetAllowUserGestures(false);
  view->ApplyPan({1, 1});
  // The scale stays at 1.0005 x 2 = 2.001; had this pinch been taken it would be about 2.4.
  view->ApplyPinch(1.2f, {0, 0});
  EXPECT_EQ(view->Offset(), (eng::Vec2{0, 0}));
  EXPECT_NEAR(view->Scale(), 2.001f, 0.002);
}

TEST_F(PlayFieldViewTest, WorldToLayoutUndoesTheTransform) {
  view->ConfigureViewport(0, 0, 8, 6);
  // Origin (4, 3) and scale 2.5 give the offset (4.5, 1.5), inside the limits 6 and 4.5, so the
  // clamp does not disturb it; the pan then makes it (5, 1.25).
  view->ApplyPinch(2.5f, {1, 2});
  view->ApplyPan({0.5f, -0.25f});
  for (eng::Vec2 p : {eng::Vec2{0, 0}, eng::Vec2{3, 5}, eng::Vec2{8, 6}}) {
    const eng::Vec2 back = view->WorldToLayout(Shown(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
  }
}

TEST(PlayFieldViewMath, ClampOffset) {
  // Exactly at the threshold counts as not zoomed.
  EXPECT_EQ(PlayFieldViewMath::ClampOffset({3, 3}, 1.001f, 5, 5), (eng::Vec2{0, 0}));
  // The limits are 5 and 1 here, one for each axis from its own half extent.
  EXPECT_EQ(PlayFieldViewMath::ClampOffset({-9, 9}, 2, 5, 1), (eng::Vec2{-5, 1}));
  EXPECT_EQ(PlayFieldViewMath::ClampOffset({1, -0.5f}, 3, 5, 1), (eng::Vec2{1, -0.5f}));
}

TEST_F(PlayFieldViewTest, ZeroWidthViewportCountsAsNarrow) {
  view->ConfigureViewport(2, 0, 2, 10);
  // Pinching at the viewport's centre leaves the offset at zero, so the pan alone meets the limit
  // (2 - 1) x 0.005.
  view->ApplyPinch(2, {2, 5});
  view->ApplyPan({1, 0});
  EXPECT_FLOAT_EQ(view->Offset().x, 0.005f);  // half of 0.01
}

TEST(PlayFieldGestureClassifier, Classify) {
  using K = PlayFieldGestureKind;
  struct Case {
    int touches;
    float scale;
    bool allowed;
    K kind;
  };
  // The scales 1.001 and 1.002 lie on and just above the zoom threshold; the last two cases show
  // that missing permission overrides both gestures.
  for (const Case& c : {Case{2, 1, true, K::Pinch}, Case{3, 2, true, K::Pinch}, Case{1, 1.002f, true, K::Pan},
                        Case{1, 1.001f, true, K::None}, Case{0, 2, true, K::None}, Case{2, 2, false, K::None},
                        Case{1, 2, false, K::None}}) {
    EXPECT_EQ(PlayFieldGestureClassifier::Classify(c.touches, c.scale, c.allowed), c.kind)
        << c.touches << " " << c.scale << " " << c.allowed;
  }
  // A previous distance below 0.0001 counts as none.
  EXPECT_FLOAT_EQ(PlayFieldGestureClassifier::PinchScaleFactor(0.00005f, 3), 1);
  EXPECT_FLOAT_EQ(PlayFieldGestureClassifier::PinchScaleFactor(2, 3), 1.5f);
  EXPECT_TRUE(PlayFieldGestureClassifier::AllowsTutorialSwipe(1.001f));
  EXPECT_FALSE(PlayFieldGestureClassifier::AllowsTutorialSwipe(1.01f));
}

TEST(PlayFieldPointerHit, BordersAndOverlap) {
  EXPECT_TRUE(PlayFieldPointerHit::Contains(0, 0, 0, 0, 1, 1));
  EXPECT_TRUE(PlayFieldPointerHit::Contains(1, 1, 0, 0, 1, 1));
  EXPECT_FALSE(PlayFieldPointerHit::Contains(1.0001f, 0.5f, 0, 0, 1, 1));
  EXPECT_FALSE(PlayFieldPointerHit::Contains(0.5f, -0.0001f, 0, 0, 1, 1));
  EXPECT_EQ(PlayFieldPointerHit::Classify(true, true), PlayArea::CHOISE_FIELD);
  EXPECT_EQ(PlayFieldPointerHit::Classify(false, true), PlayArea::PLAY_FIELD);
  EXPECT_EQ(PlayFieldPointerHit::Classify(false, false), PlayArea::NONE);
}

}  // namespace
}  // namespace qm
