/*
 * Checks the pictures drawn by the shape_raster functions by reading single pixels back through
 * Texture2D::GetPixel, where y counts up from the bottom row. In the shape tests alpha is the
 * measure: 1 is inside, 0 is outside and anything between is an antialiased edge. OpaqueCount
 * turns a picture into one number, so that rings of different thickness can be compared with each
 * other and with a disc. The last test looks at colours and pixel order instead.
 */
#include "engine/world/shape_raster.h"

#include <gtest/gtest.h>

#include "engine/world/texture.h"

namespace eng {
namespace {

// Only pixels that read back as exactly 1 count, so a partly covered edge pixel adds nothing. The
// exact comparison works because a stored 255 divided by 255 gives 1.
int OpaqueCount(const Texture2D& t) {
  int n = 0;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) n += t.GetPixel(x, y).a == 1;
  }
  return n;
}

TEST(ShapeRasterTest, DiscOfOnePixelIsOneOpaquePixel) {
  const auto disc = shape_raster::Disc(1);
  // GetPixel clamps its coordinates, so a disc of the wrong size could still pass the alpha check
  // alone.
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

TEST(ShapeRasterTest, StretchedHexagonHasStraightTopAndBottomAndPointedSides) {
  const auto hexagon = shape_raster::StretchedHexagon(64, 0, 0);
  int soft = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float a = hexagon->GetPixel(x, y).a;
      // In 64 columns the mirror of x is 63 - x, so column 0 pairs with column 63. ASSERT ends the
      // test at the first unequal pair instead of reporting up to 4096 pixels.
      ASSERT_EQ(a, hexagon->GetPixel(63 - x, y).a) << x << "," << y;  // mirrored both ways
      ASSERT_EQ(a, hexagon->GetPixel(x, 63 - y).a) << x << "," << y;
      soft += a > 0 && a < 1;
    }
  }
  EXPECT_GT(soft, 0);                          // the slanted edges are antialiased
  EXPECT_EQ(hexagon->GetPixel(32, 32).a, 1);
  EXPECT_GT(hexagon->GetPixel(32, 0).a, 0.9f);  // the top edge spans the middle of the width
  EXPECT_GT(hexagon->GetPixel(17, 0).a, 0.9f);
  EXPECT_EQ(hexagon->GetPixel(0, 0).a, 0);     // cut by the slants
  EXPECT_EQ(hexagon->GetPixel(8, 8).a, 0);
  EXPECT_GT(hexagon->GetPixel(0, 31).a, 0.5f);  // the side points reach the picture's edge
  EXPECT_EQ(hexagon->GetPixel(0, 20).a, 0);

  const auto inset = shape_raster::StretchedHexagon(64, 4, 3);
  EXPECT_EQ(inset->GetPixel(32, 32).a, 1);
  EXPECT_EQ(inset->GetPixel(32, 1).a, 0);      // in the inset
  EXPECT_EQ(inset->GetPixel(1, 31).a, 0);
  EXPECT_EQ(inset->GetPixel(32, 6).a, 1);
}

TEST(ShapeRasterTest, PaintTakesEachPixelsColourWithRowsCountingUp) {
  const auto painted = shape_raster::Paint(4, 2, [](float dx, float dy) {
    return Color{dx > 0 ? 1.0f : 0.0f, dy > 0 ? 1.0f : 0.0f, 0, 1};
  });
  // Pixel (0, 0) must get offsets that are not above 0, and (3, 1) offsets above 0 on both axes;
  // with y flipped the green values would swap.
  EXPECT_EQ(painted->GetPixel(0, 0), (Color{0, 0, 0, 1}));
  EXPECT_EQ(painted->GetPixel(3, 1), (Color{1, 1, 0, 1}));
  const auto solid = shape_raster::Solid(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(solid->GetPixel(x, y), (Color{1, 1, 1, 1}));
  }
}

}  // namespace
}  // namespace eng
