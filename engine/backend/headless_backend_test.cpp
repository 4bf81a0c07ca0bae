/*
 * Renders small draw lists in memory and checks single pixels of the captured image. The helpers
 * build quads and a four-colour image, and the fixture supplies a 100 x 80 backend with an opaque
 * black clear colour. The later tests watch the texture cache through the same path: they change,
 * resize or release images between captures and look at the pixels or the number of cached
 * textures.
 */
#include "engine/backend/headless_backend.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "engine/backend/draw_list_renderer.h"
#include "engine/core/log.h"
#include "engine/platform/screen.h"

namespace eng {
namespace {

using Rgba = std::array<int, 4>;

// Rows are packed with four bytes per pixel: (80, 30) in an image 100 wide starts at (30 * 100 +
// 80) * 4 = 12320.
Rgba At(const Image& image, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

DrawQuad Rect(float x, float y, float w, float h, Color tint) {
  DrawQuad quad;
  // Clockwise from the top left, the order in which the renderer assigns texture coordinates.
  quad.corners = {Vec2{x, y}, Vec2{x + w, y}, Vec2{x + w, y + h}, Vec2{x, y + h}};
  quad.tint = tint;
  return quad;
}

// 2 x 2: red, green / blue, white.
std::shared_ptr<Image> Checker() {
  auto image = std::make_shared<Image>(2, 2);
  image->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // Nearest filtering keeps texel colours unmixed when enlarged, so the tests can compare exact
  // values.
  image->linearFilter = false;
  return image;
}

DrawQuad Textured(std::shared_ptr<const Image> image, float x, float y, float w, float h, Color tint = {}) {
  DrawQuad quad = Rect(x, y, w, h, tint);
  // Reads the image's size, so it has to come before the pointer is moved away.
  quad.source = RectF{0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
  quad.image = std::move(image);
  return quad;
}

class HeadlessBackendTest : public ::testing::Test {
 protected:
  HeadlessBackendTest() { list_.clearColor = Color{0, 0, 0, 1}; }
  HeadlessBackend backend_{BackendOptions{100, 80, -1}};
  DrawList list_;
};

TEST_F(HeadlessBackendTest, SetsTheScreen) {
  EXPECT_EQ(Screen::width(), 100);
  EXPECT_EQ(Screen::height(), 80);
  EXPECT_EQ(Screen::dpi(), 0);
  // Screen is shared state: the second backend replaces the values the fixture's backend set.
  HeadlessBackend withDpi(BackendOptions{30, 40, 326});
  EXPECT_EQ(Screen::dpi(), 326);
  const Image shot = withDpi.Capture(list_);
  EXPECT_EQ(shot.width, 30);
  EXPECT_EQ(shot.height, 40);
}

TEST_F(HeadlessBackendTest, DrawsSolidAndTexturedQuadsInOrder) {
  list_.clearColor = Color{0, 0, 1, 1};
  list_.Add(Rect(10, 10, 20, 20, Color{1, 0, 0, 1}));
  list_.Add(Textured(Checker(), 50, 20, 40, 40));
  // Half-transparent white over the red square's right half.
  list_.Add(Rect(20, 10, 10, 20, Color{1, 1, 1, 0.5f}));
  const Image shot = backend_.Capture(list_);

  EXPECT_EQ(At(shot, 0, 0), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(At(shot, 15, 15), (Rgba{255, 0, 0, 255}));
  // Alpha 0.5 becomes 128 of 255. White over red leaves red at 255 and lifts green and blue from 0
  // to about 128; the tolerance allows for rounding in the blend.
  const Rgba blended = At(shot, 25, 15);
  EXPECT_EQ(blended[0], 255);
  EXPECT_NEAR(blended[1], 128, 2);
  EXPECT_NEAR(blended[2], 128, 2);
  // Each texel covers a 20 x 20 quarter.
  EXPECT_EQ(At(shot, 60, 30), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(At(shot, 80, 30), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(At(shot, 60, 50), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(At(shot, 80, 50), (Rgba{255, 255, 255, 255}));
  // The textured quad ends at x = 90, so this is the clear colour again.
  EXPECT_EQ(At(shot, 95, 30), (Rgba{0, 0, 255, 255}));
}

TEST_F(HeadlessBackendTest, TintsTexturesAndDrawsASourceRect) {
  auto white = std::make_shared<Image>(1, 1);
  white->rgba = {255, 255, 255, 255};
  list_.Add(Textured(white, 0, 0, 10, 10, Color{0, 1, 0, 1}));
  DrawQuad greenTexel = Textured(Checker(), 20, 0, 10, 10);
  // Picks only the top right texel. Both sampled points must be green, which shows that no
  // neighbour is stretched in.
  greenTexel.source = RectF{1, 0, 1, 1};
  list_.Add(greenTexel);
  const Image shot = backend_.Capture(list_);
  EXPECT_EQ(At(shot, 5, 5), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(At(shot, 22, 2), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(At(shot, 28, 8), (Rgba{0, 255, 0, 255}));
}

TEST_F(HeadlessBackendTest, ClipRectsLimitQuads) {
  DrawQuad clipped = Rect(0, 0, 100, 80, Color{1, 1, 0, 1});
  clipped.clip = true;
  // Covers x 10 to 39 and y 20 to 29; the checks below sit on both sides of these edges.
  clipped.clipRect = RectF{10, 20, 30, 10};
  list_.Add(clipped);
  DrawQuad empty = Rect(0, 0, 100, 80, Color{1, 0, 0, 1});
  empty.clip = true;
  // A width of 0 hides the whole quad; it does not mean unclipped.
  empty.clipRect = RectF{50, 50, 0, 10};
  list_.Add(empty);
  list_.Add(Rect(60, 0, 10, 10, Color{0, 1, 0, 1}));  // unclipped after clipped ones
  const Image shot = backend_.Capture(list_);
  EXPECT_EQ(At(shot, 10, 20), (Rgba{255, 255, 0, 255}));
  EXPECT_EQ(At(shot, 39, 29), (Rgba{255, 255, 0, 255}));
  EXPECT_EQ(At(shot, 9, 20), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(At(shot, 40, 25), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(At(shot, 20, 30), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(At(shot, 50, 55), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(At(shot, 65, 5), (Rgba{0, 255, 0, 255}));
}

TEST_F(HeadlessBackendTest, BrokenQuadsAreSkipped) {
  DrawQuad nan = Rect(0, 0, 10, 10, Color{1, 0, 0, 1});
  nan.corners[2].x = std::numeric_limits<float>::quiet_NaN();
  list_.Add(nan);
  auto noPixels = std::make_shared<Image>(2, 2);
  // The image still claims 2 x 2, which needs 16 bytes, so the size check in Upload rejects it.
  noPixels->rgba.clear();
  list_.Add(Textured(noPixels, 0, 0, 10, 10));
  // These corners are finite but far beyond the renderer's limit of 1.0e7, so the quad is dropped
  // without a log entry.
  list_.Add(Rect(1e30f, -1e30f, 1e30f, 1e30f, Color{1, 0, 0, 1}));
  LogCapture log;
  Log::SetQuiet(true);
  const Image shot = backend_.Capture(list_);
  // The entry already holds this version with a null texture, so Upload is not called a second
  // time.
  backend_.Capture(list_);
  Log::SetQuiet(false);
  EXPECT_EQ(At(shot, 5, 5), (Rgba{0, 0, 0, 255}));
  // The bad image is reported once, not every frame.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(DrawListRenderer, ReuploadsChangedImagesAndDropsDeadOnes) {
  HeadlessBackend backend(BackendOptions{20, 20, 0});
  auto image = Checker();
  DrawList list;
  list.Add(Textured(image, 0, 0, 20, 20));
  // Each texel covers 10 x 10 pixels here, so (5, 5) shows the first one, which the next lines
  // turn black.
  EXPECT_EQ(At(backend.Capture(list), 5, 5), (Rgba{255, 0, 0, 255}));

  image->rgba[0] = 0;
  image->rgba[1] = 0;
  image->rgba[2] = 0;
  // Without a version bump the cached texture stays.
  EXPECT_EQ(At(backend.Capture(list), 5, 5), (Rgba{255, 0, 0, 255}));
  // Changes the version, so the next capture finds a mismatch and uploads the pixels.
  image->Touch();
  EXPECT_EQ(At(backend.Capture(list), 5, 5), (Rgba{0, 0, 0, 255}));

  // A new size makes a new texture.
  image->width = 1;
  image->height = 1;
  image->rgba = {0, 0, 255, 255};
  image->Touch();
  // The old quad's source rectangle still spans 2 x 2 pixels, so the quad is built anew for the 1
  // x 1 image.
  list.Clear();
  list.Add(Textured(image, 0, 0, 20, 20));
  EXPECT_EQ(At(backend.Capture(list), 15, 15), (Rgba{0, 0, 255, 255}));
}

TEST(DrawListRenderer, EvictsTexturesOfImagesNoLongerAlive) {
  HeadlessBackend backend(BackendOptions{20, 20, 0});
  DrawList list;
  // Each call makes its own image with its own id, so equal pixels still take two cache entries.
  list.Add(Textured(Checker(), 0, 0, 10, 10));
  list.Add(Textured(Checker(), 10, 10, 10, 10));
  backend.Capture(list);
  DrawListRenderer& renderer = backend.renderer();
  EXPECT_EQ(renderer.cachedTextureCount(), 2);
  // The images live only in the list; once it is cleared they die and their textures go.
  list.Clear();
  // Drawing an empty list still ends in a sweep, which finds both images expired.
  backend.Capture(list);
  EXPECT_EQ(renderer.cachedTextureCount(), 0);
}

}  // namespace
}  // namespace eng
