#include "src/foundation/text_util.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(TextUtil, TrimUsesThePlatformWhiteSpaceClass) {
  EXPECT_EQ(TrimWhiteSpace(" \t a b \n"), "a b");
  EXPECT_EQ(TrimWhiteSpace("\xc2\xa0x\xe2\x80\x83"), "x");  // NBSP, EM SPACE
  EXPECT_EQ(TrimWhiteSpace("\xe3\x80\x80"), "");           // ideographic space
  EXPECT_EQ(TrimWhiteSpace("\xe2\x80\x8bx"), "\xe2\x80\x8bx");  // zero-width space is not white
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank(" \r\n"));
  EXPECT_FALSE(IsBlank(" . "));
}

TEST(TextUtil, Utf16LengthAndTruncation) {
  EXPECT_EQ(Utf16Length("abc"), 3u);
  EXPECT_EQ(Utf16Length("\xc3\xa9\xe2\x82\xac"), 2u);      // é €
  EXPECT_EQ(Utf16Length("\xf0\x9f\x98\x80"), 2u);          // one emoji, a surrogate pair
  EXPECT_EQ(Utf16Length("\xff" "a"), 2u);
  EXPECT_EQ(TruncateToUtf16Units("abcdef", 4), "abcd");
  EXPECT_EQ(TruncateToUtf16Units("ab\xc3\xa9z", 3), "ab\xc3\xa9");
  EXPECT_EQ(TruncateToUtf16Units("a\xf0\x9f\x98\x80", 2), "a");  // the pair is not split
  EXPECT_EQ(TruncateToUtf16Units("a\xf0\x9f\x98\x80", 3), "a\xf0\x9f\x98\x80");
  EXPECT_EQ(TruncateToUtf16Units("\xe2\x82", 5), "\xe2\x82");  // broken bytes count one each
}

}  // namespace
}  // namespace qm
