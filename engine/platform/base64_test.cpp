/*
 * Checks both base64 forms against fixed texts in each direction, then the malformed input that
 * must be refused. The SHA-256 digest is tested here too, with Base64::Encode turning its bytes
 * into comparable text.
 */
#include "engine/platform/base64.h"

#include <gtest/gtest.h>

#include "engine/platform/sha256.h"

namespace eng {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(Base64, EncodesBothAlphabets) {
  EXPECT_EQ(Base64::Encode(Bytes("")), "");
  EXPECT_EQ(Base64::Encode(Bytes("f")), "Zg==");
  EXPECT_EQ(Base64::Encode(Bytes("foob")), "Zm9vYg==");
  // The bits 111110 111111 1111(00) give the values 62, 63 and 60, so two bytes reach both
  // characters in which the alphabets differ.
  EXPECT_EQ(Base64::Encode({0xFB, 0xFF}), "+/8=");
  EXPECT_EQ(Base64::EncodeUrl({0xFB, 0xFF}), "-_8");
  EXPECT_EQ(Base64::EncodeUrl(Bytes("foobar")), "Zm9vYmFy");
}

TEST(Base64, DecodesWithAndWithoutPadding) {
  EXPECT_EQ(Base64::Decode("Zm9vYg=="), Bytes("foob"));
  EXPECT_EQ(Base64::Decode(""), Bytes(""));
  EXPECT_EQ(Base64::DecodeUrl("-_8"), (std::vector<uint8_t>{0xFB, 0xFF}));
  EXPECT_EQ(Base64::DecodeUrl("Zm9vYg"), Bytes("foob"));
  EXPECT_EQ(Base64::DecodeUrl("Zm9vYg=="), Bytes("foob"));
  EXPECT_EQ(Base64::DecodeUrl("Zm9vYmFy"), Bytes("foobar"));
}

TEST(Base64, RefusesMalformedText) {
  // Four of these fail on their length alone; "Zm=v", "Z===", "====" and "Zm*v" have a valid
  // length and fail on a character.
  for (const char* bad : {"Zm9vY", "Zm9", "Zm=v", "Zm9v YmFy", "Zm9v\n", "Z===", "====", "Zm*v"}) {
    EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
  }
  EXPECT_FALSE(Base64::DecodeUrl("Zm9vY").has_value());  // one character over
  EXPECT_EQ(Base64::DecodeUrl("-_+/"), Base64::Decode("+/+/"));  // both alphabets are read
}

TEST(Sha256, DigestsKnownTexts) {
  EXPECT_EQ(Base64::Encode(Sha256("abc")), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  // The digest has its full 32 bytes even for empty input.
  EXPECT_EQ(Sha256("").size(), 32u);
}

}  // namespace
}  // namespace eng
