/*
 * Checks the accepted hex forms and names, then near misses that must give no colour.
 */
#include "engine/text/html_color.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(ParseHtmlColor, ReadsHexFormsAndNamesInAnyCase) {
  EXPECT_EQ(ParseHtmlColor("#ff0000"), (Color{1, 0, 0, 1}));
  // A single digit is doubled, so alpha 8 becomes 0x88, which is 136.
  EXPECT_EQ(ParseHtmlColor("#0F08"), (Color{0, 1, 0, 136 / 255.0f}));
  EXPECT_EQ(ParseHtmlColor("Red"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(ParseHtmlColor("WHITE"), (Color{1, 1, 1, 1}));
  EXPECT_EQ(ParseHtmlColor("grey"), ParseHtmlColor("gray"));
}

TEST(ParseHtmlColor, RefusesEverythingElse) {
  // Names must match whole and untrimmed, so "reddish" and " red" fail.
  for (const char* text : {"", "#", "#12", "#12345", "ff0000", "reddish", " red", "#gg0000"}) {
    EXPECT_FALSE(ParseHtmlColor(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace eng
