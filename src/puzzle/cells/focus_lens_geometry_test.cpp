/*
 * Checks the ring arithmetic against hand-computed values, then the fallbacks for a missing
 * picture or an unusable factor, and last the effect on a real lens object. Only that last part
 * needs an engine, since it creates game objects.
 */
#include "src/puzzle/cells/focus_lens_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/world/renderer.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"

namespace qm {
namespace {

using G = FocusLensGeometry;

// The first value is 0.5 * 1.1 * 0.95 = 0.5225; with equal axes all six vertices are equally far
// out.
TEST(FocusLensGeometry, VertexRadiusAndLensScale) {
  EXPECT_NEAR(G::ComputeHexVertexRadiusWorld(1.1f, {0.95f, 0.95f, 1}), 0.5225, 1e-6);
  // Unequal axes: the vertex at 0 degrees (x) or the ones at 60 degrees, whichever is farther.
  EXPECT_NEAR(G::ComputeHexVertexRadiusWorld(1, {2, 1, 1}), 1.0, 1e-6);
  // Here a vertex at 60 degrees wins: x is 0.1 * 0.5 = 0.05 and y is 1 * sin 60 = 0.866, against
  // 0.1 for the vertex at 0 degrees.
  EXPECT_NEAR(G::ComputeHexVertexRadiusWorld(1, {0.2f, 2, 1}), std::sqrt(0.0025 + 0.75), 1e-5);

  // The picture is 1 by 0.6 units, and the longer side decides: 0.5 * 0.7 = 0.35 for the lens and
  // 0.5 * 0.9 = 0.45 for the target.
  auto picture = eng::Sprite::Create(std::make_shared<eng::Texture2D>(100, 60), 100);  // half size 0.5
  const float stroke = G::ResolveRingStrokeRadius(picture.get());
  EXPECT_FLOAT_EQ(stroke, 0.35f);
  EXPECT_NEAR(G::ComputeFocusLensScale(1.1f, {0.95f, 0.95f, 1}, stroke), 1.493, 1e-3);
  EXPECT_NEAR(G::ComputeFocusLensScale(1.1f, {0.95f, 0.95f, 1}), 0.5225 / 0.35, 1e-5);
  // Zero and negative stroke radii both fall back to 0.35.
  EXPECT_NEAR(G::ComputeFocusLensScale(1, {1, 1, 1}, 0.0f), 0.5 / 0.35, 1e-5);
  EXPECT_NEAR(G::ComputeFocusLensScale(1, {1, 1, 1}, -2.0f), 0.5 / 0.35, 1e-5);
  EXPECT_FLOAT_EQ(G::ResolveTargetRingStrokeRadius(picture.get()), 0.45f);
}

TEST(FocusLensGeometry, StrokeRadiusFallbacks) {
  auto picture = eng::Sprite::Create(std::make_shared<eng::Texture2D>(100, 100), 100);
  EXPECT_FLOAT_EQ(G::ResolveRingStrokeRadius(nullptr), 0.35f);
  EXPECT_FLOAT_EQ(G::ResolveRingStrokeRadius(picture.get(), 0), 0.35f);
  EXPECT_FLOAT_EQ(G::ResolveRingStrokeRadius(picture.get(), -1), 0.35f);
  EXPECT_FLOAT_EQ(G::ResolveTargetRingStrokeRadius(nullptr), 0.35f);
}

TEST(FocusLensGeometry, OpacityAndVisibility) {
  EXPECT_EQ(G::WithRingOpacity({0.2f, 0.3f, 0.4f, 1}), (eng::Color{0.2f, 0.3f, 0.4f, 0.5f}));
  eng::Engine engine;
  eng::GameObject* lens = eng::GameObject::Create("FocusLens");
  G::SetVisible(lens, false);
  EXPECT_FALSE(lens->activeSelf());
  G::SetVisible(lens, true);
  EXPECT_TRUE(lens->activeSelf());
  // A null lens must be accepted silently, here and in ShowForPlay below.
  G::SetVisible(nullptr, true);

  // Shown for play: back on, in front of its cell, translucent, above the board.
  auto* renderer = lens->AddComponent<eng::SpriteRenderer>();
  // Hidden first, so that the next check proves ShowForPlay switches the lens on by itself.
  G::SetVisible(lens, false);
  G::ShowForPlay(lens, {1, 0.5f, 0, 1});
  EXPECT_TRUE(lens->activeSelf());
  EXPECT_EQ(eng::Transform::Of(*lens).localPosition(), (eng::Vec3{0, 0, -3}));
  EXPECT_EQ(renderer->color(), (eng::Color{1, 0.5f, 0, 0.5f}));
  EXPECT_EQ(renderer->sortingOrder(), 1000);
  G::ShowForPlay(nullptr, {1, 1, 1, 1});
}

}  // namespace
}  // namespace qm
