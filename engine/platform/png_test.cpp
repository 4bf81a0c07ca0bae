#include "engine/platform/png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "testing/engine/scratch_dir_testing.h"

namespace eng {
namespace {

// RGBA32 pixels of a decoded PNG, with its size.
Image Decode(SDL_Surface* loaded) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  Image image(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    std::copy(row, row + rgba->w * 4, image.rgba.begin() + y * rgba->w * 4);
  }
  SDL_FreeSurface(rgba);
  return image;
}

Image Sample() {
  Image image(3, 2);
  const uint8_t pixels[] = {255, 0,   0,  255, 0,   255, 0,   255, 0,   0,   255, 255,
                            10,  20,  30, 0,   200, 100, 50,  128, 255, 255, 255, 255};
  std::copy(std::begin(pixels), std::end(pixels), image.rgba.begin());
  return image;
}

TEST(EncodeToPNG, RoundTripsEveryPixelIncludingAlpha) {
  const Image image = Sample();
  const std::vector<uint8_t> png = EncodeToPNG(image);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  const Image decoded = Decode(loaded);
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.height, 2);
  EXPECT_EQ(decoded.rgba, image.rgba);
}

TEST(EncodeToPNG, ImagesWithoutPixelsGiveNothing) {
  LogCapture log;
  Log::SetQuiet(true);
  EXPECT_TRUE(EncodeToPNG(Image(0, 4)).empty());
  Image wrong(2, 2);
  wrong.rgba.resize(3);
  EXPECT_TRUE(EncodeToPNG(wrong).empty());
  Log::SetQuiet(false);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST(WritePNG, WritesAFileThatDecodes) {
  testing::ScratchDir dir;
  ASSERT_TRUE(WritePNG(Sample(), dir / "shot.png"));
  SDL_Surface* loaded = IMG_Load((dir / "shot.png").c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  EXPECT_EQ(Decode(loaded).rgba, Sample().rgba);

  LogCapture log;
  Log::SetQuiet(true);
  EXPECT_FALSE(WritePNG(Sample(), dir / "no" / "such" / "dir.png"));
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "WritePNG: cannot write"));
}

}  // namespace
}  // namespace eng
