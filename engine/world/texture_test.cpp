/*
 * Tests textures, render targets and sprites, from single bytes in memory up to a PNG file found
 * through the resource roots. The texture tests compare the bottom-up coordinates with the raw
 * image rows and send pixels through PNG and back. Two tests change process-wide state, the
 * installed rasterizer and the resource roots, and put it back at the end.
 */
#include "engine/world/texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/resources.h"
#include "testing/engine/scratch_dir_testing.h"
#include "engine/world/sprite.h"

namespace eng {
namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

TEST(Texture, RowsCountFromTheBottom) {
  Texture2D texture(3, 2);
  EXPECT_EQ(texture.GetPixel(0, 0), (Color{0, 0, 0, 0}));
  texture.SetPixel(0, 0, kRed);    // bottom-left
  texture.SetPixel(2, 1, kBlue);   // top-right
  texture.SetPixel(5, 5, kRed);    // outside: ignored
  const Image& image = *texture.image();
  // Each pixel takes four bytes in rows of three. The bottom-left red value is therefore byte 12,
  // and the top-right blue value is byte 10.
  EXPECT_EQ(image.rgba[(1 * 3 + 0) * 4 + 0], 255);  // image row 1 is the bottom
  EXPECT_EQ(image.rgba[(0 * 3 + 2) * 4 + 2], 255);
  EXPECT_EQ(texture.GetPixel(-4, -4), kRed);  // clamped to the edge
  // The reference follows the live image, so the old version has to be copied before Apply changes
  // it.
  const uint64_t version = image.version;
  texture.Apply();
  EXPECT_GT(image.version, version);
  texture.SetFilterMode(FilterMode::Point);
  EXPECT_EQ(texture.filterMode(), FilterMode::Point);
  EXPECT_THROW(Texture2D(0, 5), std::invalid_argument);
  EXPECT_THROW(Texture2D(5, Texture2D::kMaxSide + 1), std::invalid_argument);
}

TEST(Texture, PngRoundTrip) {
  Texture2D texture(4, 3);
  // Half alpha is rounded to a byte here, before encoding, so the byte-for-byte comparison below
  // tests the PNG round trip and not the rounding.
  texture.Fill(Color{0, 1, 0, 0.5f});
  texture.SetPixel(1, 2, kRed);
  const std::vector<uint8_t> png = texture.EncodeToPNG();
  ASSERT_FALSE(png.empty());
  const auto decoded = Texture2D::DecodePNG(png);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->width(), 4);
  EXPECT_EQ(decoded->height(), 3);
  EXPECT_EQ(decoded->image()->rgba, texture.image()->rgba);
}

TEST(Texture, BadPngsAreRefused) {
  // Each refusal below logs a warning, so the log is silenced for the length of this test.
  Log::SetQuiet(true);
  Texture2D big(64, 32);
  const std::vector<uint8_t> png = big.EncodeToPNG();
  // The picture is 64 wide: a limit of 63 refuses it and a limit of 64 accepts it, so the limit
  // itself is allowed.
  EXPECT_EQ(Texture2D::DecodePNG(png, 63), nullptr);  // too wide, refused before decoding
  EXPECT_NE(Texture2D::DecodePNG(png, 64), nullptr);
  const std::vector<uint8_t> garbage = {1, 2, 3};
  EXPECT_EQ(Texture2D::DecodePNG(garbage), nullptr);
  // The PNG signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes keep a valid header and
  // break off inside the next chunk.
  std::vector<uint8_t> truncated(png.begin(), png.begin() + 40);
  EXPECT_EQ(Texture2D::DecodePNG(truncated), nullptr);
  Log::SetQuiet(false);
}

TEST(Texture, RenderTextureNeedsARasterizer) {
  RenderTexture target(8, 8);
  DrawList list;
  // This has to run before a rasterizer is installed, and it relies on no earlier test having left
  // one behind.
  EXPECT_FALSE(target.Render(list));
  RenderTexture::SetRasterizer([](const DrawList& l, Image& image) {
    // Only the red byte of each pixel is written, which is all the check below reads.
    for (size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = static_cast<uint8_t>(l.clearColor.r * 255);
    return true;
  });
  list.clearColor = Color{1, 0, 0, 1};
  EXPECT_TRUE(target.Render(list));
  EXPECT_EQ(target.ReadPixels()->GetPixel(3, 3).r, 1);
  // An empty function brings back the state without a rasterizer for the tests that follow.
  RenderTexture::SetRasterizer(nullptr);
}

TEST(Sprite, RectPivotAndSize) {
  auto texture = std::make_shared<Texture2D>(200, 100);
  const auto sprite = Sprite::Create(texture, RectF{50, 20, 100, 60}, {0.5f, 0}, 50, SpriteBorder{4, 4, 4, 4});
  // The scale of 50 pixels per unit turns 100 x 60 pixels into 2 x 1.2 units.
  EXPECT_EQ(sprite->size().x, 2);
  EXPECT_EQ(sprite->size().y, 1.2f);
  EXPECT_EQ(sprite->ImageSource(), (RectF{50, 20, 100, 60}));  // 100 - 20 - 60 from the top
  EXPECT_EQ(sprite->border(), (SpriteBorder{4, 4, 4, 4}));
  // A rect past the texture is clamped; a bad scale falls back to 100.
  const auto clamped = Sprite::Create(texture, RectF{150, 50, 100, 100}, {0.5f, 0.5f}, 0);
  // The right edge 150 + 100 = 250 is cut to 200 and the top 50 + 100 = 150 to 100, leaving 50 x
  // 50.
  EXPECT_EQ(clamped->rect(), (RectF{150, 50, 50, 50}));
  EXPECT_EQ(clamped->pixelsPerUnit(), 100);
  EXPECT_THROW(Sprite::Create(nullptr), std::invalid_argument);
}

TEST(Sprite, FromResources) {
  namespace fs = std::filesystem;
  const testing::ScratchDir scratch;
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "Icons");
  Texture2D picture(20, 10);
  // The temporary stream closes at the end of the statement, so the file is complete before
  // LoadSprite opens it. The encoded bytes live just as long, which keeps data() valid during the
  // write.
  std::ofstream(dir / "Icons" / "up.png", std::ios::binary).write(reinterpret_cast<const char*>(picture.EncodeToPNG().data()),
                                                                  static_cast<std::streamsize>(picture.EncodeToPNG().size()));
  const auto saved = Resources::Roots();
  Resources::SetRoots({dir});
  const auto sprite = LoadSprite("Icons/up");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->size().x, 0.2f);
  EXPECT_EQ(sprite->pivot(), (Vec2{0.5f, 0.5f}));
  // Comparing the pointers shows that the second call returned the same object and did not load
  // the picture again.
  EXPECT_EQ(LoadSprite("Icons/up"), sprite);  // kept
  EXPECT_EQ(LoadSprite("Icons/none"), nullptr);
  EXPECT_EQ(LoadAllSprites("Icons/up").size(), 1u);
  EXPECT_TRUE(LoadAllSprites("Icons/none").empty());
  Resources::SetRoots(saved);
}

}  // namespace
}  // namespace eng
