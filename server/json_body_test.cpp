/*
 * Checks the body reader against its size, depth and root-type limits, and the field reader
 * against problem order, answer format and UTF-16 lengths. The refusal cases run from one table,
 * with a fresh output and error for each row. The field tests parse a literal body, read it
 * through FieldReader and compare the collected problems or values.
 */
#include "server/json_body.h"

#include <gtest/gtest.h>

namespace qm::server {
namespace {

TEST(ReadJsonObject, RefusesWhatIsNotAnObjectWithinTheCaps) {
  struct Case {
    std::string body;
    int status;  // 0: accepted
  };
  // Forty arrays inside the object make 41 levels, well past the default limit of 32.
  const std::string deep = std::string(40, '[') + std::string(40, ']');
  const std::string deepObject = "{\"a\":" + std::string(32, '[') + std::string(32, ']') + "}";  // 33 levels
  const Case cases[] = {
      {"", 0},
      {"  \r\n", 0},
      {"{}", 0},
      {R"({"a":[1,{"b":null}]})", 0},
      {"{", 400},
      {"{\"a\":1,}", 400},
      {"{\"a\":\"\xff\xfe\"}", 400},
      {"nul", 400},
      {"[1,2]", 422},
      {"\"text\"", 422},
      {"42", 422},
      {"{\"a\":1} trailing", 400},
      {"{\"a\":" + deep + "}", 400},
      {deepObject, 400},
      {std::string(kMaxBodyBytes + 1, ' '), 413},
  };
  // The oversized row is all spaces, so it gets 413 only because size is checked before blankness;
  // otherwise it would read as an empty object.
  for (const auto& c : cases) {
    nlohmann::json out;
    BodyError error;
    const bool ok = ReadJsonObject(c.body, out, error);
    // Cutting the body to 60 characters keeps the megabyte row out of the failure message.
    EXPECT_EQ(ok, c.status == 0) << c.body.substr(0, 60);
    if (!ok) {
      EXPECT_EQ(error.status, c.status) << c.body.substr(0, 60);
      EXPECT_FALSE(error.detail.empty());
    } else {
      EXPECT_TRUE(out.is_object());
    }
  }
}

TEST(ReadJsonObject, AcceptsNestingUpToTheDepth) {
  const std::string body = "{\"a\":" + std::string(31, '[') + std::string(31, ']') + "}";  // 32 levels
  nlohmann::json out;
  BodyError error;
  EXPECT_TRUE(ReadJsonObject(body, out, error)) << error.detail;
}

TEST(FieldReader, CollectsEveryProblemInTheValidationForm) {
  const auto body = nlohmann::json::parse(
      R"({"name":"ab","mail":5,"score":-1,"big":18446744073709551615,"frac":1.5,"flag":"yes","extra":1})");
  FieldReader fields(body);
  fields.Text("name", 3, 10);
  fields.Text("mail", 0, 10);
  fields.Text("absent", 0, 10);
  fields.Int("score", 0);
  fields.Int("big", 0);
  fields.Int("frac", 0);
  fields.OptionalBool("flag", false);
  ASSERT_FALSE(fields.Ok());
  std::vector<std::string> types;
  // Problems keep the order of the reads above, and the unread key extra adds none.
  for (const auto& p : fields.Problems()) types.push_back(p.type + ":" + p.field);
  EXPECT_EQ(types, (std::vector<std::string>{"string_too_short:name", "string_type:mail", "missing:absent",
                                             "greater_than_equal:score", "int_type:big", "int_type:frac",
                                             "bool_type:flag"}));
  const auto answer = nlohmann::json::parse(ValidationBody(fields.Problems()));
  EXPECT_EQ(answer["detail"][0]["loc"], nlohmann::json({"body", "name"}));
  EXPECT_EQ(answer["detail"][0]["type"], "string_too_short");
}

TEST(FieldReader, CountsLengthsInUtf16Units) {
  // Seven characters, one outside the basic plane: eight units.
  const auto body = nlohmann::json::parse("{\"p\":\"abcdef\xF0\x9F\x98\x80\"}");
  FieldReader fields(body);
  // With both bounds at 8, a count of 7 characters or 10 bytes would fail.
  EXPECT_EQ(fields.Text("p", 8, 8), "abcdef\xF0\x9F\x98\x80");
  EXPECT_TRUE(fields.Ok());
  // Two two-byte letters and a t: five bytes, three units.
  EXPECT_EQ(Utf16Length("\xC3\xA9t\xC3\xA9"), 3u);
}

}  // namespace
}  // namespace qm::server
