/*
 * Pins down how GameShareCodec encodes JSON, finds JSON or an id in pasted text, and refuses what
 * it cannot decode. Most tests are tables that pair an input with the expected JSON, error word or
 * id. CodeBytes looks beneath the base64url layer to see whether gzip was used, and
 * IncompressibleJson supplies the text for which compression does not pay.
 */
#include "src/records/game_share_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/platform/base64.h"
#include "engine/platform/gzip.h"
#include "src/foundation/application_settings.h"

namespace qm {
namespace {

using Codec = GameShareCodec;

std::vector<uint8_t> CodeBytes(const std::string& code) { return *eng::Base64::DecodeUrl(code); }

// JSON text of exactly `size` bytes of random printable letters, which gzip cannot shorten
// when it is just over the threshold.
std::string IncompressibleJson(std::size_t size) {
  std::string json = "{\"m\":\"";
  std::mt19937 random(5);
  // The range '#' to '~' leaves out the space and the double quote, and the loop skips the
  // backslash, so no letter needs escaping inside a JSON string.
  std::uniform_int_distribution<int> letter('#', '~');
  // The opening takes 6 bytes and the closing 2 are added after the loop, so for 260 it stops at
  // 258. Sizes below 8 cannot be met.
  while (json.size() < size - 2) {
    const char c = static_cast<char>(letter(random));
    if (c != '\\') json += c;
  }
  return json + "\"}";
}

std::string Page() { return ApplicationSettings::GameWebGlShareBaseUrl(); }

TEST(GameShareCodec, CompressesOnlyLongJsonThatGetsShorter) {
  // The 6 bytes before the letters and 2 after give 6 + 248 + 2 = 256, exactly GzipThresholdBytes
  // and so not compressed; one more letter crosses the threshold.
  const std::string repetitive256 = "{\"m\":\"" + std::string(248, 'a') + "\"}";
  const std::string repetitive257 = "{\"m\":\"" + std::string(249, 'a') + "\"}";
  const std::string incompressible = IncompressibleJson(260);
  ASSERT_EQ(repetitive256.size(), 256u);
  ASSERT_EQ(incompressible.size(), 260u);
  // If this text did shrink, the check below that it stays plain would fail for a reason outside
  // the codec.
  ASSERT_GE(eng::Gzip::Compress(incompressible).size(), 260u) << "the fixture must not compress";

  EXPECT_FALSE(eng::Gzip::HasMagic(CodeBytes(Codec::EncodeJsonToGParam(repetitive256))));
  EXPECT_FALSE(eng::Gzip::HasMagic(CodeBytes(Codec::EncodeJsonToGParam(incompressible))));
  const std::string compressed = Codec::EncodeJsonToGParam(repetitive257);
  EXPECT_TRUE(eng::Gzip::HasMagic(CodeBytes(compressed)));
  EXPECT_LT(compressed.size(), 100u);

  for (const std::string& json : {repetitive256, repetitive257, incompressible, std::string("{\"\xc3\xa9\":1}")}) {
    const std::string code = Codec::EncodeJsonToGParam(json);
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(Codec::DecodeGParamToJson(code), json);
  }
}

TEST(GameShareCodec, BuildsLinks) {
  // "{}" is the bytes 7B 7D. Cut into groups of six bits and filled up with zeros, they are 30, 55
  // and 52, which base64 writes as e, 3 and 0.
  EXPECT_EQ(Codec::BuildShareUrl("{}"), Page() + "?g=e30");
  EXPECT_EQ(Codec::BuildShortShareUrl("  ab c/\xc3\xa9 "), Page() + "?s=ab%20c%2F%C3%A9");
  EXPECT_EQ(Page(), "https://www.quelmira.net/quelmira/play/current");
  EXPECT_THROW(Codec::EncodeJsonToGParam(""), std::invalid_argument);
  EXPECT_THROW(Codec::BuildShortShareUrl(" "), std::invalid_argument);
  EXPECT_THROW(Codec::DecodeGParamToJson(" "), std::invalid_argument);
}

TEST(GameShareCodec, DecodesRawJsonLinksAndBareCodes) {
  const std::string json = R"({"game":{"t":[[1,2,3]],"s":[]}})";
  const std::string code = Codec::EncodeJsonToGParam(json);
  struct Case {
    std::string input;
    bool ok;
    std::string result;  // the JSON, or the error word
  };
  // "a=b" contains '=' and so is no bare code, while "g=" is found but empty; both give
  // "no_g_param". The last two rows decode well and are refused for their first character after
  // trimming.
  const Case cases[] = {
      {"  " + json + "\n", true, json},
      {"[1,2]", true, "[1,2]"},
      {Page() + "?g=" + code, true, json},
      {Page() + "?x=1&g=" + code + "&y=2", true, json},
      {"g=" + code, true, json},
      {code, true, json},
      {"Can you solve this? " + Page() + "?g=" + code + " Good luck!", true, json},
      {"", false, "empty"},
      {" \t", false, "empty"},
      {"https://www.quelmira.net/quelmira/play/current", false, "no_g_param"},
      {Page() + "?s=abc", false, "no_g_param"},
      {"a=b", false, "no_g_param"},
      {"g=", false, "no_g_param"},
      {Codec::EncodeJsonToGParam("[1,2]"), false, "invalid_decoded_json"},
      {Codec::EncodeJsonToGParam(" x"), false, "invalid_decoded_json"},
  };
  for (const Case& c : cases) {
    std::string out;
    std::string error;
    EXPECT_EQ(Codec::TryDecodeToJson(c.input, out, error), c.ok) << c.input;
    EXPECT_EQ(c.ok ? out : error, c.result) << c.input;
  }
}

TEST(GameShareCodec, RefusesCodesThatDoNotDecode) {
  const std::vector<uint8_t> bomb = eng::Gzip::Compress("{\"m\":\"" + std::string(4 << 20, 'a') + "\"}");
  std::vector<uint8_t> truncated = eng::Gzip::Compress("{\"m\":\"" + std::string(400, 'a') + "\"}");
  // The last 4 bytes of a gzip stream are the length field of its trailer, so the compressed data
  // itself is still complete.
  truncated.resize(truncated.size() - 4);
  // Five characters cannot be base64, as the one left after a group of four carries only 6 bits,
  // and '*' is outside the alphabet. The last code has 5,592,412 characters, which the codec
  // reckons as 4,194,309 bytes and refuses before decoding any.
  for (const std::string& code : {std::string("e30ab"), std::string("e3*0"), eng::Base64::EncodeUrl(bomb),
                                  eng::Base64::EncodeUrl(truncated), std::string((4 << 20) / 3 * 4 + 8, 'A')}) {
    std::string json;
    std::string error;
    EXPECT_FALSE(Codec::TryDecodeToJson("g=" + code, json, error)) << code.substr(0, 20);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(json.empty());
  }
}

TEST(GameShareCodec, FindsShortAndListIdsInAnyText) {
  struct Case {
    std::string text;
    std::optional<std::string> shortId;
    std::optional<std::string> listId;
  };
  // In the row with two links only a no-break space separates them, so it depends on splitting at
  // white space beyond ASCII. The JSON row has "?s=trap" in its message and must give nothing,
  // because text that begins as JSON is not searched.
  const Case cases[] = {
      {Page() + "?s=abc", "abc", std::nullopt},
      {Page() + "?short=old", "old", std::nullopt},
      {Page() + "?s=&short=old", "old", std::nullopt},
      {Page() + "?s=new&short=old", "new", std::nullopt},
      {Page() + "?s=", "", std::nullopt},
      {Page() + "?gl=list%20one", std::nullopt, "list one"},
      {"s=bare", "bare", std::nullopt},
      {"gl=bare", std::nullopt, "bare"},
      {"Really? Try " + Page() + "?s=x7Y and tell me", "x7Y", std::nullopt},
      {"Two links:\n" + Page() + "?gl=L1\xc2\xa0" + Page() + "?s=S1", "S1", "L1"},
      {"https://example.org/page?session=1", std::nullopt, std::nullopt},
      {"plain words", std::nullopt, std::nullopt},
      {R"({"msg":"see ?s=trap","t":[[1]],"s":[]})", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Codec::ExtractShortParam(c.text), c.shortId) << c.text;
    EXPECT_EQ(Codec::ExtractGameListIdParam(c.text), c.listId) << c.text;
  }
}

TEST(GameShareCodec, ReadsQueries) {
  // Splitting comes before unescaping, so the %26 stays inside the value as '&', and the first "b"
  // wins over the second.
  EXPECT_EQ(Codec::ParseQueryParam("a=1&b=x%26y&b=2", "b"), "x&y");
  EXPECT_EQ(Codec::ParseQueryParam("&&a=", "a"), "");
  EXPECT_EQ(Codec::ParseQueryParam("ab=1", "a"), std::nullopt);
  EXPECT_EQ(Codec::ParseQueryParam("", "a"), std::nullopt);
  EXPECT_EQ(Codec::ExtractQueryTarget("  https://h/p?g=abc&x=1 "), "g=abc&x=1");
  EXPECT_EQ(Codec::ExtractQueryTarget("https://h/p?"), std::nullopt);
  EXPECT_EQ(Codec::ExtractQueryTarget("https://h/p"), std::nullopt);
  EXPECT_EQ(Codec::ExtractGParam("https://h/p"), std::nullopt);
  // The test for "http" ignores case, so this text is taken for a link without a parameter and not
  // for a bare code.
  EXPECT_EQ(Codec::ExtractGParam("HTTPcode"), std::nullopt);
  EXPECT_EQ(Codec::ExtractGParam("x=code"), std::nullopt);
  EXPECT_EQ(Codec::ExtractGParam(" code "), "code");
  EXPECT_EQ(Codec::ExtractGParam("g=a%2Db"), "a-b");
}

}  // namespace
}  // namespace qm
