#include "src/foundation/my_json_util.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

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
  EXPECT_THROW(MyJsonUtil::ToJson(JsonValue("\xff")), std::invalid_argument);
}

TEST(MyJsonUtil, ReadKeepsMemberOrder) {
  const auto tree = MyJsonUtil::Json2Dict(R"({"z":1,"a":2,"m":3})");
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(MyJsonUtil::ToJson(*tree), R"({"z":1,"a":2,"m":3})");
}

TEST(MyJsonUtil, InvalidOversizedAndTooDeepTextRaiseTheReadError) {
  const std::string deep(MyJsonUtil::MaxNestingDepth + 1, '[');
  std::string atLimit(MyJsonUtil::MaxNestingDepth, '[');
  atLimit += std::string(MyJsonUtil::MaxNestingDepth, ']');
  EXPECT_TRUE(MyJsonUtil::Json2Lst(atLimit).has_value());
  for (const std::string& text :
       {std::string(""), std::string("{"), std::string("{\"a\":}"), std::string("[1,]"),
        std::string("\xff"), deep + std::string(MyJsonUtil::MaxNestingDepth + 1, ']'),
        std::string(MyJsonUtil::MaxTextBytes + 1, ' ')}) {
    EXPECT_THROW(MyJsonUtil::Json2Dict(text), JsonReadError) << text.substr(0, 20);
  }
}

}  // namespace
}  // namespace qm
