/*
 * Checks the error body scanner from the outside, through Parse and CapDetail. A table pairs
 * bodies with the expected sentence or none, and the other tests cover the two size limits and
 * bodies built to make the scanner start over many times.
 */
#include "src/online/api_error_detail_parser.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ApiErrorDetailParserTest, BodiesToDetails) {
  struct Case {
    std::string body;
    std::optional<std::string> detail;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"  \n\t", std::nullopt},
      {R"({"detail":"EMAIL_NOT_VERIFIED"})", "EMAIL_NOT_VERIFIED"},
      {"  {\"detail\" :\n \"spaced\"}  ", "spaced"},
      {R"({"detail":"say \"hi\" \\ now\nthen\t."})", "say \"hi\" \\ now\nthen\t."},
      {R"({"detail":"line\\nfeed"})", "line\nfeed"},  // a later replacement acts on an earlier one's output
      {R"({"detail":[{"type":"string_too_short","loc":["body","password"],"msg":"x"}]})",
       "Password must be at least 8 characters."},
      {R"({"detail":[{"type":"string_too_short","loc":["body","username"],"msg":"x"}]})",
       "Username must be at least 3 characters."},
      {R"({"detail":[{"type":"string_too_short","loc":["body","email"],"msg":"too short"}]})", "too short"},
      {R"({"detail":[{"type":"missing","loc":["body"]},{"type":"x","msg":"second"}]})", "second"},
      // An entry holding an object is seen only through its inner object.
      {R"({"detail":[{"type":"value_error","loc":["body"],"msg":"outer","ctx":{"limit":3}}]})", std::nullopt},
      {R"({"detail":[]})", std::nullopt},
      {R"({"detail":"unterminated)", std::nullopt},
      {R"({"detail":"bad\)", std::nullopt},
      {R"({"other":"x","detail":7,"note":{"detail":"inner"}})", "inner"},
      {"<html>oops</html>", std::nullopt},
      {R"(["detail"])", std::nullopt},
  };
  // The body is printed on a mismatch, since the cases have no names.
  for (const Case& c : cases) EXPECT_EQ(ApiErrorDetailParser::Parse(c.body), c.detail) << c.body;
}

TEST(ApiErrorDetailParserTest, DetailsAndBodiesAreCapped) {
  const std::string longDetail(5000, 'a');
  EXPECT_EQ(ApiErrorDetailParser::Parse(R"({"detail":")" + longDetail + R"("})")->size(),
            ApiErrorDetailParser::MaxDetailBytes);
  // Cut at a character boundary: "é" is two bytes.
  std::string accents;
  for (int i = 0; i < 400; ++i) accents += "\xC3\xA9";
  // 400 two-byte characters make 800 bytes, and the limit of 300 falls exactly between two of
  // them, so all 300 bytes are used and the last character is whole.
  const std::string capped = ApiErrorDetailParser::CapDetail(accents);
  EXPECT_EQ(capped.size(), ApiErrorDetailParser::MaxDetailBytes);
  EXPECT_EQ(capped.substr(capped.size() - 2), "\xC3\xA9");
  // A detail past the body cap is not looked for.
  const std::string padded = std::string(ApiErrorDetailParser::MaxBodyBytes, ' ') + R"({"detail":"late"})";
  // The leading "x" keeps the cut body from being blank, so the missing detail comes from the cut
  // and not from the blank check.
  EXPECT_EQ(ApiErrorDetailParser::Parse("x" + padded), std::nullopt);
}

TEST(ApiErrorDetailParserTest, ManyOpenStringsStayCheap) {
  // Each repetition opens a string that fails at once, at a backslash before a line feed, so the
  // scanner has to try again at the next key.
  std::string body;
  while (body.size() < ApiErrorDetailParser::MaxBodyBytes) body += "\"detail\":\"\\\n";
  EXPECT_EQ(ApiErrorDetailParser::Parse(body), std::nullopt);
  // No brace is ever closed here, so each '{' only leads to the next one and no entry is formed.
  std::string braces;
  while (braces.size() < ApiErrorDetailParser::MaxBodyBytes) braces += R"("detail":[{"type":"x","loc":[)";
  EXPECT_EQ(ApiErrorDetailParser::Parse(braces), std::nullopt);
}

}  // namespace
}  // namespace qm
