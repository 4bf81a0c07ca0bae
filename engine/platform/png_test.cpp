/*
 * Tests the encoder, the file writer, the framing check and the decoder around one 3 x 2 sample
 * image. The encoder and writer are checked by decoding with SDL_image directly, so a mistake in
 * DecodePNG cannot hide one in them. Malformed files are made from the sample's own encoding, by
 * cutting it or patching bytes at offsets that Chunks reads from it. Each of them goes through
 * CheckPNGFraming and DecodePNG, which must give the same reason.
 */
#include "engine/platform/png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "testing/engine/scratch_dir_testing.h"

namespace eng {
namespace {

// RGBA32 pixels of a decoded PNG, with its size.
Image Decode(SDL_Surface* loaded) {
  // Takes over `loaded` and frees it once converted, so callers must not use or free it again.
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
  // The fourth pixel is fully transparent but has colour 10, 20, 30, and the fifth has alpha 128:
  // a round trip that dropped hidden colour or multiplied by alpha would show up.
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
  // A 2 x 2 image needs 16 bytes of RGBA; cutting the buffer to 3 makes the size and the buffer
  // disagree.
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
  // Opening an output stream does not create missing folders, so this fails at the file and not in
  // the encoder.
  EXPECT_FALSE(WritePNG(Sample(), dir / "no" / "such" / "dir.png"));
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "WritePNG: cannot write"));
}

// Chunk offsets of Sample()'s encoding, read from the file itself.
struct Chunk {
  // Offset of the chunk's length field; the type is at +4 and the data at +8. `length` counts the
  // data alone.
  size_t at;
  uint32_t length;
  std::string type;
};
std::vector<Chunk> Chunks(const std::vector<uint8_t>& png) {
  std::vector<Chunk> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length =
        (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
    chunks.push_back(
        {at, length,
         std::string(png.begin() + static_cast<ptrdiff_t>(at) + 4, png.begin() + static_cast<ptrdiff_t>(at) + 8)});
    // Steps over length, type, data and CRC. IHDR starts at 8 and holds 13 bytes, so the second
    // chunk starts at 8 + 12 + 13 = 33.
    at += 12 + length;
  }
  return chunks;
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
  return {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size)};
}

TEST(DecodePNG, RoundTripsAnEncodedImage) {
  std::string error;
  const auto image = DecodePNG(EncodeToPNG(Sample()), 16, error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->rgba, Sample().rgba);
  EXPECT_TRUE(error.empty());
}

TEST(DecodePNG, RefusesBadFramingBeforeDecoding) {
  const std::vector<uint8_t> png = EncodeToPNG(Sample());
  const std::vector<Chunk> chunks = Chunks(png);
  ASSERT_EQ(chunks.front().type, "IHDR");
  ASSERT_EQ(chunks.back().type, "IEND");
  const Chunk& data = *std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.type == "IDAT"; });

  // The header, then a tRNS chunk header and the end of the file: the decoder underneath would
  // read this for ever.
  std::vector<uint8_t> headerThenTrns = Cut(png, 33);
  for (const char b : {'\0', '\0', '\0', '\6', 't', 'R', 'N', 'S'}) headerThenTrns.push_back(static_cast<uint8_t>(b));
  std::vector<uint8_t> lengthTooLarge = png;
  // Sets the top bit of the big-endian length, which makes it at least 2^31, one more than the
  // largest length accepted.
  lengthTooLarge[data.at] = 0x80;
  std::vector<uint8_t> badType = png;
  // The type starts at +4, so this changes its second letter and gives "I1AT".
  badType[data.at + 5] = '1';
  std::vector<uint8_t> dataBeforeHeader = png;
  // Writes "IDAT" over the first chunk's type at byte 12 and leaves its length at 13, so only the
  // type is wrong.
  std::copy(png.begin() + static_cast<ptrdiff_t>(data.at) + 4, png.begin() + static_cast<ptrdiff_t>(data.at) + 8,
            dataBeforeHeader.begin() + 12);
  // Joins everything before the second chunk to the original IEND chunk, which is well framed but
  // holds no IDAT.
  std::vector<uint8_t> noData = Cut(png, chunks[1].at);
  noData.insert(noData.end(), png.begin() + static_cast<ptrdiff_t>(chunks.back().at), png.end());

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a PNG image"},
      {"header then tRNS header", headerThenTrns, "truncated chunk at byte 33"},
      {"cut inside a chunk header", Cut(png, 40), "truncated chunk"},
      {"no end chunk", Cut(png, chunks.back().at), "truncated chunk"},
      {"cut inside the image data", Cut(png, data.at + 12 + data.length / 2), "chunk runs past the end"},
      {"chunk length above 2^31", lengthTooLarge, "chunk length out of range"},
      {"chunk type not letters", badType, "bad chunk type"},
      {"header not first", dataBeforeHeader, "IHDR is not the first chunk"},
      {"no image data", noData, "no image data"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(CheckPNGFraming(c.bytes), ::testing::HasSubstr(c.reason)) << c.name;
    std::string error;
    // Side limit 16 is well above the sample's 3 x 2, so a refusal comes from the framing and not
    // from the size.
    EXPECT_FALSE(DecodePNG(c.bytes, 16, error)) << c.name;
    EXPECT_THAT(error, ::testing::HasSubstr(c.reason)) << c.name;
  }
  EXPECT_EQ(CheckPNGFraming(png), "");
  std::vector<uint8_t> trailing = png;
  trailing.push_back(0);
  EXPECT_EQ(CheckPNGFraming(trailing), "") << "bytes after IEND are never read";
}

TEST(DecodePNG, BoundsSidesAndPixelsBeforeDecoding) {
  // A header alone claims the size: a framed file of 5000 x 5000 (over the pixel bound) or 100 x 1
  // with a side limit of 99 is refused without allocating anything.
  const auto framed = [](uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = EncodeToPNG(Sample());
    for (int i = 0; i < 4; ++i) {
      // Writes the sides big-endian into the IHDR: 5000 is 0x1388, so the bytes are 0, 0, 0x13,
      // 0x88. The chunk's CRC is left as it was, which the framing check does not look at.
      png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
      png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    return png;
  };
  std::string error;
  // Both sides are within 8192, so the pixel count alone refuses it: 25,000,000 against
  // 16,777,216.
  EXPECT_FALSE(DecodePNG(framed(5000, 5000), 8192, error));
  EXPECT_THAT(error, ::testing::HasSubstr("exceeds"));
  EXPECT_FALSE(DecodePNG(framed(100, 1), 99, error));
  // A side of zero is refused by the same check, although it is under the limit.
  EXPECT_FALSE(DecodePNG(framed(0, 1), 99, error));
  // Framed and in bounds but lying about its size: the decoder refuses it (its data is too short).
  LogCapture log;
  EXPECT_FALSE(DecodePNG(framed(64, 64), 99, error));
  EXPECT_THAT(error, ::testing::HasSubstr("cannot decode"));
}

}  // namespace
}  // namespace eng
