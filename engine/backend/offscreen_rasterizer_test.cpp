/*
 * Checks that offscreen drawing fills the image and raises its version, and that an image without
 * pixels is refused.
 */
#include "engine/backend/offscreen_rasterizer.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(OffscreenRasterizer, DrawsTheListIntoTheImageAndBumpsItsVersion) {
  DrawList list;
  list.clearColor = {0, 0, 1, 1};
  DrawQuad quad;
  // Covers the left half of the 8 x 8 target, so x = 1 is red and x = 6 keeps the clear colour.
  quad.corners = {Vec2{0, 0}, Vec2{4, 0}, Vec2{4, 8}, Vec2{0, 8}};
  quad.tint = {1, 0, 0, 1};
  list.Add(quad);
  Image target(8, 8);
  const uint64_t version = target.version;
  ASSERT_TRUE(RasterizeOffscreen(list, target));
  EXPECT_GT(target.version, version);
  auto pixel = [&](int x, int y) { return &target.rgba[static_cast<size_t>((y * target.width + x) * 4)]; };
  EXPECT_EQ(pixel(1, 4)[0], 255);  // inside the red quad
  EXPECT_EQ(pixel(1, 4)[2], 0);
  EXPECT_EQ(pixel(6, 4)[0], 0);  // the blue clear colour
  EXPECT_EQ(pixel(6, 4)[2], 255);
}

TEST(OffscreenRasterizer, RefusesAnEmptyImage) {
  Image target(0, 0);
  EXPECT_FALSE(RasterizeOffscreen(DrawList{}, target));
}

}  // namespace
}  // namespace eng
