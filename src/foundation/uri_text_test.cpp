/*
 * Runs escaping and unescaping over literal pairs, then both in turn over a text with spaces, a
 * two-byte character and reserved signs.
 */
#include "src/foundation/uri_text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(UriText, EscapesEverythingButUnreservedCharacters) {
  EXPECT_EQ(UriText::EscapeDataString("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(UriText::EscapeDataString("a b&c=d/e?+%"), "a%20b%26c%3Dd%2Fe%3F%2B%25");
  EXPECT_EQ(UriText::EscapeDataString("\xc3\xa9"), "%C3%A9");
  EXPECT_EQ(UriText::EscapeDataString(""), "");
}

TEST(UriText, UnescapesValidRunsAndKeepsTheRest) {
  struct Case {
    const char* in;
    const char* out;
  };
  // In %C3%41 the byte C3 lacks its continuation byte, so it stays written while %41 becomes A.
  // %ED%A0%80 would spell a UTF-16 surrogate, which UTF-8 forbids, so it stays whole.
  const Case cases[] = {
      {"a%20b%2fc", "a b/c"},  {"%C3%A9x", "\xc3\xa9x"}, {"100%", "100%"},   {"%4", "%4"},
      {"%zz%41", "%zzA"},      {"a+b", "a+b"},          {"%C3", "%C3"},     {"%C3%41", "%C3A"},
      {"%FF%FE", "%FF%FE"},    {"%ED%A0%80", "%ED%A0%80"}, {"%F0%9F%98%80", "\xf0\x9f\x98\x80"},
      {"%", "%"},
  };
  for (const Case& c : cases) EXPECT_EQ(UriText::UnescapeDataString(c.in), c.out) << c.in;
  const std::string text = "id with spaces/\xc3\xa9&=";
  EXPECT_EQ(UriText::UnescapeDataString(UriText::EscapeDataString(text)), text);
}

}  // namespace
}  // namespace qm
