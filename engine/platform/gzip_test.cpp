/*
 * Checks that compressed text comes back unchanged, that the output limit holds and that broken
 * streams throw. The damaged inputs are made by altering the output of Compress, so each differs
 * from a valid stream in one way.
 */
#include "engine/platform/gzip.h"

#include <gtest/gtest.h>

#include <string>

namespace eng {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Gzip, RoundTripsAndWritesAGzipStream) {
  const std::string text(5000, 'a');
  const std::vector<uint8_t> stream = Gzip::Compress(text);
  EXPECT_TRUE(Gzip::HasMagic(stream));
  EXPECT_LT(stream.size(), 100u);
  EXPECT_EQ(Text(Gzip::Decompress(stream, 5000)), text);
  // Empty text still makes a full stream, and a limit of 0 is enough for it.
  EXPECT_EQ(Text(Gzip::Decompress(Gzip::Compress(""), 0)), "");
}

TEST(Gzip, RefusesOutputBeyondTheLimit) {
  // A small stream that expands a thousandfold is stopped at the limit.
  const std::vector<uint8_t> bomb = Gzip::Compress(std::string(4 << 20, '\0'));
  // 4 MiB of zeros against a limit of 1 MiB; the next case exceeds its limit by a single byte.
  EXPECT_THROW(Gzip::Decompress(bomb, 1 << 20), GzipError);
  EXPECT_THROW(Gzip::Decompress(Gzip::Compress("abcdef"), 5), GzipError);
}

TEST(Gzip, RefusesDamagedStreams) {
  std::vector<uint8_t> stream = Gzip::Compress(std::string(300, 'x') + "tail");
  // The gzip trailer is 8 bytes long, so cutting 6 leaves the data whole and only the trailer
  // incomplete.
  std::vector<uint8_t> truncated(stream.begin(), stream.end() - 6);
  std::vector<uint8_t> trailing = stream;
  trailing.push_back('!');
  std::vector<uint8_t> flipped = stream;
  flipped[flipped.size() - 5] ^= 0xFF;  // the length/CRC trailer
  for (const auto* bad : {&truncated, &trailing, &flipped}) {
    EXPECT_THROW(Gzip::Decompress(*bad, 1 << 20), GzipError);
  }
  // Just the magic bytes: HasMagic would accept them, but the header ends too early to decompress.
  EXPECT_THROW(Gzip::Decompress({0x1F, 0x8B}, 1 << 20), GzipError);
  EXPECT_THROW(Gzip::Decompress({}, 1 << 20), GzipError);
  EXPECT_FALSE(Gzip::HasMagic({0x1F}));
}

}  // namespace
}  // namespace eng
