/*
 * Pins down the JSON reader and writer: which top values are accepted, how numbers are typed, the
 * exact text of both escaping styles, member order, and the limits. Trees are built by hand or
 * parsed from short texts, and the record form is also read back to show that nothing is lost.
 */
#include "src/foundation/my_json_util.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// Valid JSON of the wrong top kind gives an empty result, not an exception.
TEST(MyJsonUtil, TopValueKindDecidesDictOrList) {
  EXPECT_FALSE(MyJsonUtil::Json2Dict("[1]").has_value());
  EXPECT_FALSE(MyJsonUtil::Json2Lst("{\"a\":1}").has_value());
  EXPECT_FALSE(MyJsonUtil::FromJson("\"text\"").has_value());
  EXPECT_TRUE(MyJsonUtil::Json2Lst(" [ ] ").has_value());
  EXPECT_TRUE(MyJsonUtil::FromJson("{}").has_value());
}

TEST(MyJsonUtil, ReadsNumbersAsInt64OrDoubleByFraction) {
  const auto tree = MyJsonUtil::Json2Dict(
      R"({"i":1,"d":1.5,"s":"x","b":true,"n":null,"l":[2],"big":9223372036854775807,)"
      R"("neg":-9223372036854775808,"huge":18446744073709551615,"e":1e2,"whole":2.0})");
  ASSERT_TRUE(tree.has_value());
  const JsonValue& t = *tree;
  // The library's integer check is also true for unsigned values, so the second half is what
  // proves the signed type.
  EXPECT_TRUE(t["i"].is_number_integer() && !t["i"].is_number_unsigned());
  EXPECT_EQ(t["i"].get<int64_t>(), 1);
  EXPECT_TRUE(t["d"].is_number_float());
  EXPECT_DOUBLE_EQ(t["d"].get<double>(), 1.5);
  EXPECT_EQ(t["s"].get<std::string>(), "x");
  EXPECT_TRUE(t["b"].get<bool>());
  EXPECT_TRUE(t["n"].is_null());
  ASSERT_TRUE(t["l"].is_array());
  EXPECT_TRUE(t["l"][0].is_number_integer() && !t["l"][0].is_number_unsigned());
  EXPECT_EQ(t["big"].get<int64_t>(), INT64_MAX);
  EXPECT_FALSE(t["big"].is_number_unsigned());
  EXPECT_EQ(t["neg"].get<int64_t>(), INT64_MIN);
  EXPECT_TRUE(t["huge"].is_number_float());
  EXPECT_TRUE(t["e"].is_number_float());
  EXPECT_TRUE(t["whole"].is_number_float());
}

TEST(MyJsonUtil, WritesCompactInInsertionOrder) {
  JsonValue map = JsonValue::object();
  map["b"] = 1;
  map["a"] = JsonValue::array({1.5, "q\"\n", true, nullptr});
  EXPECT_EQ(MyJsonUtil::ToJson(map), R"({"b":1,"a":[1.5,"q\"\n",true,null]})");
  EXPECT_EQ(MyJsonUtil::ToJson(JsonValue::object()), "{}");
  EXPECT_EQ(MyJsonUtil::ToJson(JsonValue("caf\xc3\xa9")), "\"caf\xc3\xa9\"");
  // A lone 0xFF byte is not valid UTF-8, so writing it must throw.
  EXPECT_THROW(MyJsonUtil::ToJson(JsonValue("\xff")), std::invalid_argument);
}

TEST(MyJsonUtil, RecordEscapingWritesEverythingOutsidePrintableAsciiAsUpperCaseUnits) {
  struct Case {
    const char* text;
    const char* record;
  };
  // The cases sit on the edges of the escaped range: 7F and U+0080 stay as they are, and U+0081 is
  // the first to be escaped. In the last case the text itself holds a backslash followed by u00e9,
  // which must not be rewritten as an escape.
  const Case cases[] = {
      {"plain ~\x7f/", "\"plain ~\x7f/\""},
      {"q\"\\\b\f\n\r\t", R"("q\"\\\b\f\n\r\t")"},
      {"\x01\x1f", R"("\u0001\u001F")"},
      {"caf\xc3\xa9", R"("caf\u00E9")"},
      {"\xc2\x80\xc2\x81", "\"\xc2\x80\\u0081\""},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"\xd0\x96\xe4\xb8\xad", R"("\u0416\u4E2D")"},
      {"\xf0\x9f\x98\x80", R"("\uD83D\uDE00")"},
      {"back\\u00e9", R"("back\\u00e9")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MyJsonUtil::ToJson(JsonValue(c.text), JsonEscaping::AsciiRecord), c.record) << c.text;
    // Wrapped in an array because the readers accept no bare string as top value.
    const auto back = MyJsonUtil::Json2Lst("[" + MyJsonUtil::ToJson(JsonValue(c.text), JsonEscaping::AsciiRecord) + "]");
    EXPECT_EQ((*back)[0].get<std::string>(), c.text);
  }
  JsonValue map = JsonValue::object();
  // Member names are escaped in the same way as string values.
  map["k\xc3\xa9"] = JsonValue::array({1, -2, "\xc3\xa9"});
  EXPECT_EQ(MyJsonUtil::ToJson(map, JsonEscaping::AsciiRecord), R"({"k\u00E9":[1,-2,"\u00E9"]})");
  EXPECT_THROW(MyJsonUtil::ToJson(JsonValue("\xff"), JsonEscaping::AsciiRecord), std::invalid_argument);
}

// The names are out of alphabetical order, so a tree that sorted its members would fail here.
TEST(MyJsonUtil, ReadKeepsMemberOrder) {
  const auto tree = MyJsonUtil::Json2Dict(R"({"z":1,"a":2,"m":3})");
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(MyJsonUtil::ToJson(*tree), R"({"z":1,"a":2,"m":3})");
}

TEST(MyJsonUtil, InvalidOversizedAndTooDeepTextRaiseTheReadError) {
  // One level past the limit; the matching closing brackets are added below, so only the depth can
  // be at fault.
  const std::string deep(MyJsonUtil::MaxNestingDepth + 1, '[');
  std::string atLimit(MyJsonUtil::MaxNestingDepth, '[');
  atLimit += std::string(MyJsonUtil::MaxNestingDepth, ']');
  EXPECT_TRUE(MyJsonUtil::Json2Lst(atLimit).has_value());
  for (const std::string& text :
       {std::string(""), std::string("{"), std::string("{\"a\":}"), std::string("[1,]"),
        std::string("\xff"), deep + std::string(MyJsonUtil::MaxNestingDepth + 1, ']'),
        std::string(MyJsonUtil::MaxTextBytes + 1, ' ')}) {
    // The message shows just the first 20 characters, since one of the texts is over 16 MiB long.
    EXPECT_THROW(MyJsonUtil::Json2Dict(text), JsonReadError) << text.substr(0, 20);
  }
}

}  // namespace
}  // namespace qm
