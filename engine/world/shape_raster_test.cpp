#include "engine/world/shape_raster.h"

#include <gtest/gtest.h>

#include "engine/world/texture.h"

namespace eng {
namespace {

int OpaqueCount(const Texture2D& t) {
  int n = 0;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) n += t.GetPixel(x, y).a == 1;
  }
  return n;
}

TEST(ShapeRasterTest, DiscOfOnePixelIsOneOpaquePixel) {
  const auto disc = shape_raster::Disc(1);
  ASSERT_EQ(disc->width(), 1);
  EXPECT_EQ(disc->GetPixel(0, 0).a, 1);
}

TEST(ShapeRasterTest, ThicknessZeroIsAHairlineAndBelowZeroEmpty) {
  const int disc = OpaqueCount(*shape_raster::Disc(64));
  const int hairline = OpaqueCount(*shape_raster::Ring(64, 0));
  EXPECT_GT(hairline, 0);
  EXPECT_LT(hairline, OpaqueCount(*shape_raster::Ring(64, 2)));
  EXPECT_LT(hairline, disc / 8);
  EXPECT_EQ(shape_raster::Ring(64, 0)->GetPixel(32, 32).a, 0);
  EXPECT_EQ(OpaqueCount(*shape_raster::Ring(64, -1)), 0);
}

TEST(ShapeRasterTest, RoundedSquareIsOpaqueInsideAndClearInItsCornersAndInset) {
  const auto square = shape_raster::RoundedSquare(64, 4, 10);
  EXPECT_EQ(square->GetPixel(32, 32).a, 1);
  EXPECT_EQ(square->GetPixel(32, 5).a, 1);
  EXPECT_EQ(square->GetPixel(32, 2).a, 0);    // in the inset
  EXPECT_EQ(square->GetPixel(5, 5).a, 0);     // cut by the corner
  EXPECT_EQ(square->GetPixel(32, 4).a, 1);   // the straight edge runs between pixels
  int soft = 0;                                // the corners are antialiased
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) soft += square->GetPixel(x, y).a > 0 && square->GetPixel(x, y).a < 1;
  }
  EXPECT_GT(soft, 0);
}

}  // namespace
}  // namespace eng
