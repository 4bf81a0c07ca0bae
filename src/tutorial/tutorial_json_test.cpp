/*
 * Checks the decoder's limits and error positions, its handling of repeated names and large
 * integers, and the number texts. Refusals are compared as one string, so position and message are
 * tested together, and a decoded object is compared by its compact text, which also exposes member
 * order.
 */
#include "src/tutorial/tutorial_json.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// The decoder's refusal as "<index>: <message>", or "ok".
std::string Refusal(std::string_view text) {
  try {
    TutorialJsonReader::Decode(text);
  } catch (const TutorialJsonSyntaxError& error) {
    return std::to_string(error.Position()) + ": " + error.what();
  }
  return "ok";
}

TEST(TutorialJsonReader, RefusesOversizedDeepAndOverflowingTextWithThePosition) {
  const std::string atDepthLimit =
      std::string(TutorialJsonReader::MaxDepth, '[') + std::string(TutorialJsonReader::MaxDepth, ']');
  EXPECT_EQ(Refusal(atDepthLimit), "ok");
  // The brackets inside the string don't count. The first brace is at index 7 and depth 2, so the
  // 64th, at index 70, is the one that reaches depth 65.
  EXPECT_EQ(Refusal("[\"[[[\"," + std::string(TutorialJsonReader::MaxDepth, '{')), "70: nesting deeper than 64 levels");

  std::string big = "[\"" + std::string(TutorialJsonReader::MaxTextBytes, 'a') + "\"]";
  // The index is the limit itself, not the end of the text.
  EXPECT_EQ(Refusal(big), "1048576: text longer than 1048576 bytes");

  EXPECT_EQ(Refusal("[1, 1e400]"), "4: number overflow parsing '1e400'");
  EXPECT_EQ(Refusal("[1,]"), "3: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal");
  EXPECT_EQ(Refusal("[] x"), "3: syntax error while parsing value - invalid literal; last read: '[] x'; expected end of input");
}

TEST(TutorialJsonReader, KeepsMemberOrderAndTheLastValueOfARepeatedName) {
  const JsonValue tree = TutorialJsonReader::Decode(R"({"b":1,"a":[2],"b":{"c":3}})");
  EXPECT_EQ(CompactJsonText(tree), R"({"b":{"c":3},"a":[2]})");
  const JsonValue numbers = TutorialJsonReader::Decode("[9223372036854775807, 18446744073709551615, -1, 2.0]");
  EXPECT_TRUE(numbers[0].is_number_integer() && !numbers[0].is_number_unsigned());
  // This is beyond the signed 64-bit range, so it becomes a double.
  EXPECT_TRUE(numbers[1].is_number_float());
  EXPECT_EQ(numbers[2].get<int64_t>(), -1);
  EXPECT_TRUE(numbers[3].is_number_float());
}

TEST(TutorialJsonReader, WritesNumbersAsTheInvariantCultureDoes) {
  // Includes both sides of each switch to exponent form: 1e14 and 1e15, 0.0001 and 0.00001.
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"},       {0.1, "0.1"},          {1.0, "1"},         {-0.0, "-0"},       {100.0, "100"},
      {1e14, "100000000000000"}, {1e15, "1E+15"}, {1.5e20, "1.5E+20"}, {0.0001, "0.0001"}, {0.00001, "1E-05"},
      {-1.25e-7, "-1.25E-07"}, {123.456, "123.456"}, {1e300, "1E+300"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(InvariantDoubleText(value), text) << value;
  EXPECT_EQ(InvariantNumberText(JsonValue(int64_t{-42})), "-42");
}

}  // namespace
}  // namespace qm
