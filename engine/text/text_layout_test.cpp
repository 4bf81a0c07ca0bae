/*
 * Checks LayoutText and LinkAt with the default font. Markup goes through ParseRichText, and the
 * resulting lines, spans and source offsets are compared with widths and metrics taken from the
 * same font, so the expected numbers follow the font instead of being fixed. Tolerances of 1e-3
 * absorb float rounding where a line or block is compared with a box side.
 */
#include "engine/text/text_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace eng {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp keeps the test body from running, so the tests can use font without
  // a null check of their own.
  void SetUp() override { ASSERT_NE(font, nullptr) << "fonts/DejaVuSans missing from the assets"; }

  TextLayout Layout(std::string_view markup, TextLayoutOptions options = {}) {
    return LayoutText(font.get(), ParseRichText(markup), options);
  }
  static std::string LineText(const TextLine& line) {
    std::string out;
    for (const TextSpan& span : line.spans) out += span.text;
    return out;
  }
  // The defaults match the fontSize and style of TextLayoutOptions, so a bare W(text) is the
  // expected width in a layout with default options.
  float W(std::string_view text, float size = 36, FontStyle style = FontStyle::Normal) { return font->Measure(text, style, size); }

  std::shared_ptr<Font> font = Font::Default();
};

TEST_F(TextLayoutTest, FontMetricsAreProportional) {
  EXPECT_GT(font->ascent(), 0.5f);
  EXPECT_GT(font->descent(), 0.1f);
  EXPECT_GE(font->lineHeight(), font->ascent() + font->descent() - 1e-4f);
  EXPECT_FLOAT_EQ(font->Measure("Hello", FontStyle::Normal, 20), 2 * font->Measure("Hello", FontStyle::Normal, 10));
  EXPECT_GT(W("Hello", 36, FontStyle::Bold), W("Hello"));
  EXPECT_EQ(W(""), 0);
}

TEST_F(TextLayoutTest, OneLineWithoutBox) {
  const TextLayout l = Layout("Hello world");
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_FLOAT_EQ(l.width, W("Hello world"));
  EXPECT_FLOAT_EQ(l.height, 36 * font->lineHeight());
  EXPECT_FLOAT_EQ(l.lines[0].baseline, 36 * font->ascent());
  EXPECT_EQ(l.lines[0].sourceBegin, 0u);
  EXPECT_EQ(l.lines[0].sourceEnd, 11u);
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndDropsTheWrappedSpace) {
  TextLayoutOptions options;
  // One unit of slack lets "aaa bbb" fit while a further word cannot, so the break has to come at
  // the second space.
  options.boxWidth = W("aaa bbb") + 1;
  const TextLayout l = Layout("aaa bbb ccc", options);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(LineText(l.lines[0]), "aaa bbb ");
  EXPECT_EQ(LineText(l.lines[1]), "ccc");
  EXPECT_FLOAT_EQ(l.lines[0].width, W("aaa bbb"));  // the trailing space does not count
  // "aaa bbb " takes bytes 0 to 7, so the next line starts at byte 8: the space at the break stays
  // in the first line's text, not in the second's.
  EXPECT_EQ(l.lines[1].sourceBegin, 8u);
  EXPECT_FLOAT_EQ(l.height, 2 * 36 * font->lineHeight());

  options.wordWrap = false;
  EXPECT_EQ(Layout("aaa bbb ccc", options).lines.size(), 1u);
}

TEST_F(TextLayoutTest, BreaksAWordWiderThanTheBox) {
  TextLayoutOptions options;
  options.boxWidth = W("abc") + 0.5f;
  const TextLayout l = Layout("abcdefghij", options);
  std::string joined;
  for (const TextLine& line : l.lines) {
    EXPECT_LE(line.width, options.boxWidth + 1e-3f);
    EXPECT_FALSE(line.spans.empty());
    joined += LineText(line);
  }
  EXPECT_EQ(joined, "abcdefghij");
  // A lower bound, as letter widths differ: the box is about three letters wide, but narrow ones
  // such as i and j can share a line with more neighbours.
  EXPECT_GE(l.lines.size(), 3u);
  // Even a box narrower than one character takes one character per line.
  options.boxWidth = 1;
  EXPECT_EQ(Layout("abc", options).lines.size(), 3u);
}

TEST_F(TextLayoutTest, WrapKeepsMultiByteCharactersWhole) {
  TextLayoutOptions options;
  options.boxWidth = W("Жж");
  const std::string text = "ЖжЖжЖж▼";
  const TextLayout l = Layout(text, options);
  std::string joined;
  for (const TextLine& line : l.lines) joined += LineText(line);
  EXPECT_EQ(joined, text);
}

TEST_F(TextLayoutTest, LineBreaks) {
  const TextLayout l = Layout("a\n\nb<br>c");
  // The two newlines give an empty second line, which still takes a full line height. In source
  // bytes, a is 0, the newlines are 1 and 2, b is 3 and the tag fills 4 to 7, so c starts at 8.
  ASSERT_EQ(l.lines.size(), 4u);
  EXPECT_EQ(LineText(l.lines[1]), "");
  EXPECT_FLOAT_EQ(l.lines[1].height, 36 * font->lineHeight());
  EXPECT_EQ(LineText(l.lines[3]), "c");
  EXPECT_EQ(l.lines[3].sourceBegin, 8u);  // after the <br> tag
}

TEST_F(TextLayoutTest, Alignment) {
  struct Case {
    HorizontalAlignment h;
    VerticalAlignment v;
    float boxW, boxH;
    float expectX, expectTop;  // as fractions: x = boxW*fx - width*fx; top likewise
  };
  const float width = W("Hi");
  const float height = 36 * font->lineHeight();
  // The last two columns are final coordinates: none, half or all of the box side minus the text.
  // A point box follows the same formula with a side of 0, which gives the negative values: a
  // centred text 40 wide starts at -20.
  const Case cases[] = {
      {HorizontalAlignment::Left, VerticalAlignment::Top, 200, 100, 0, 0},
      {HorizontalAlignment::Center, VerticalAlignment::Middle, 200, 100, (200 - width) / 2, (100 - height) / 2},
      {HorizontalAlignment::Right, VerticalAlignment::Bottom, 200, 100, 200 - width, 100 - height},
      // A point box: aligned about the origin.
      {HorizontalAlignment::Center, VerticalAlignment::Middle, 0, 0, -width / 2, -height / 2},
      {HorizontalAlignment::Right, VerticalAlignment::Bottom, 0, 0, -width, -height},
  };
  for (const Case& c : cases) {
    TextLayoutOptions options;
    options.horizontal = c.h;
    options.vertical = c.v;
    options.boxWidth = c.boxW;
    options.boxHeight = c.boxH;
    const TextLayout l = Layout("Hi", options);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_FLOAT_EQ(l.lines[0].x, c.expectX);
    EXPECT_FLOAT_EQ(l.lines[0].top, c.expectTop);
    EXPECT_FLOAT_EQ(l.lines[0].spans[0].x, c.expectX);
    EXPECT_FLOAT_EQ(l.bounds.x, c.expectX);
    EXPECT_FLOAT_EQ(l.bounds.w, width);
  }
}

TEST_F(TextLayoutTest, MixedSizesAndStyles) {
  const TextLayout l = Layout("a<size=72>B</size><b>c</b>");
  ASSERT_EQ(l.lines.size(), 1u);
  const TextLine& line = l.lines[0];
  ASSERT_EQ(line.spans.size(), 3u);
  // The largest run sets the height and baseline of the whole line, and the smaller ones share
  // that baseline.
  EXPECT_FLOAT_EQ(line.height, 72 * font->lineHeight());
  EXPECT_FLOAT_EQ(line.baseline, 72 * font->ascent());
  EXPECT_FLOAT_EQ(line.spans[1].size, 72);
  EXPECT_FLOAT_EQ(line.spans[1].x, W("a"));
  EXPECT_FLOAT_EQ(line.spans[2].x, W("a") + W("B", 72));
  EXPECT_TRUE(HasStyle(line.spans[2].style, FontStyle::Bold));
  // The label style adds to every run.
  TextLayoutOptions italic;
  italic.style = FontStyle::Italic;
  EXPECT_TRUE(HasStyle(Layout("<b>x</b>", italic).lines[0].spans[0].style, FontStyle::Bold | FontStyle::Italic));
}

TEST_F(TextLayoutTest, EllipsisOnOneLine) {
  TextLayoutOptions options;
  options.wordWrap = false;
  options.overflow = TextOverflow::Ellipsis;
  options.boxWidth = W("Hello wor");
  const TextLayout l = Layout("Hello world, and more", options);
  ASSERT_EQ(l.lines.size(), 1u);
  const std::string text = LineText(l.lines[0]);
  EXPECT_TRUE(l.truncated);
  // The ellipsis is one character but three bytes in UTF-8, hence the substr of the last three.
  // Its own width has to fit the box as well, so letters are cut to make room for it.
  EXPECT_EQ(text.substr(text.size() - 3), "\xE2\x80\xA6");
  EXPECT_EQ(text.rfind("Hello", 0), 0u);
  EXPECT_LE(l.lines[0].width, options.boxWidth + 1e-3f);
  // Text that fits is untouched.
  options.boxWidth = 1000;
  const TextLayout fits = Layout("Hello", options);
  EXPECT_FALSE(fits.truncated);
  EXPECT_EQ(LineText(fits.lines[0]), "Hello");
}

TEST_F(TextLayoutTest, EllipsisDropsLinesBelowTheBox) {
  TextLayoutOptions options;
  options.overflow = TextOverflow::Ellipsis;
  options.boxWidth = W("one two") + 1;
  // The height is exactly two lines, so the second must still count as fitting when its bottom
  // edge touches the box side.
  options.boxHeight = 2 * 36 * font->lineHeight();
  const TextLayout l = Layout("one two three four five six", options);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_TRUE(l.truncated);
  const std::string last = LineText(l.lines[1]);
  EXPECT_EQ(last.substr(last.size() - 3), "\xE2\x80\xA6");
  EXPECT_LE(l.lines[1].width, options.boxWidth + 1e-3f);
  EXPECT_LE(l.height, options.boxHeight + 1e-3f);
}

TEST_F(TextLayoutTest, LinksAreHitByBox) {
  const TextLayout l = Layout("see <link=\"terms\">the terms</link> here");
  ASSERT_EQ(l.links, std::vector<std::string>{"terms"});
  // The link starts after the four characters of "see "; points 5 units either side of that edge
  // tell a hit from a miss.
  const float x0 = W("see ");
  const float mid = 36 * font->lineHeight() / 2;
  ASSERT_NE(l.LinkAt({x0 + 5, mid}), nullptr);
  EXPECT_EQ(*l.LinkAt({x0 + 5, mid}), "terms");
  EXPECT_EQ(l.LinkAt({x0 - 5, mid}), nullptr);
  EXPECT_EQ(l.LinkAt({x0 + 5, 36 * font->lineHeight() + 1}), nullptr);
}

TEST_F(TextLayoutTest, ExplicitColorIsFlagged) {
  EXPECT_FALSE(Layout("<b>plain</b>").hasExplicitColor);
  EXPECT_TRUE(Layout("<color=#FF0000>red</color>").hasExplicitColor);
  EXPECT_TRUE(Layout("<mark=#FF000080>m</mark>").hasExplicitColor);
}

TEST_F(TextLayoutTest, NothingToLayOut) {
  // Empty markup, a zero size and a null font each give an empty layout instead of a failure.
  EXPECT_TRUE(Layout("").lines.empty());
  TextLayoutOptions zero;
  zero.fontSize = 0;
  EXPECT_TRUE(Layout("x", zero).lines.empty());
  EXPECT_TRUE(LayoutText(nullptr, ParseRichText("x"), {}).lines.empty());
}

}  // namespace
}  // namespace eng
