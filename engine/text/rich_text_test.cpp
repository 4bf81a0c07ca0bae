/*
 * Tests the markup reader mostly through a table of markup and expected runs. Describe writes runs
 * in a compact notation, so one string comparison covers text, attributes and run boundaries
 * together. Separate tests cover the depth limit, long input, escaping and hex colours.
 */
#include "engine/text/rich_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace eng {
namespace {

std::string Hex(const Color& c) {
  char buf[16];
  // Undoes the division by 255 made in parsing; rounding, not truncation, brings 128 / 255 back to
  // 128 and so to "80".
  auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

std::string Size(float v) {
  char buf[16];
  // %g drops trailing zeros, so the table can say "20" and "0.5".
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// "[text|attrs]" per run, attrs among b i u s c=#.. m=#.. size=N scale=F link=id.
std::string Describe(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) {
    std::string attrs;
    // Attributes come out in the fixed order of the checks below, whatever order the tags were
    // opened in, so expectations must follow it.
    auto add = [&](const std::string& a) { attrs += (attrs.empty() ? "" : " ") + a; };
    if (HasStyle(run.style, FontStyle::Bold)) add("b");
    if (HasStyle(run.style, FontStyle::Italic)) add("i");
    if (HasStyle(run.style, FontStyle::Underline)) add("u");
    if (HasStyle(run.style, FontStyle::Strikethrough)) add("s");
    if (run.color) add("c=" + Hex(*run.color));
    if (run.mark) add("m=" + Hex(*run.mark));
    if (run.sizeAbsolute > 0) add("size=" + Size(run.sizeAbsolute));
    // A scale of 1 is left out, so a size that multiplies back to 1 looks like plain text.
    if (run.sizeScale != 1) add("scale=" + Size(run.sizeScale));
    if (run.link) add("link=" + *run.link);
    // A run that is only a newline is shown as a backslash and n; a newline inside longer text
    // stays raw.
    std::string text = run.text == "\n" ? "\\n" : run.text;
    out += "[" + text + (attrs.empty() ? "" : "|" + attrs) + "]";
  }
  return out;
}

// One table row: the markup, whether tags are read, and the runs expected in Describe's notation.
struct MarkupCase {
  const char* markup;
  bool richText;
  const char* runs;
};

class RichTextCases : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(RichTextCases, ReadsRuns) {
  const MarkupCase& c = GetParam();
  const std::vector<TextRun> runs = ParseRichText(c.markup, c.richText);
  EXPECT_EQ(Describe(runs), c.runs) << c.markup;
  // Every run but a <br> is exactly the source bytes it came from.
  const std::string source = c.markup;
  for (const TextRun& run : runs) {
    // A newline run whose range is not one byte long came from <br>, whose range covers four bytes
    // of tag. A newline typed in the source spans one byte and is still compared.
    if (run.text == "\n" && run.sourceEnd - run.sourceBegin != 1) continue;
    EXPECT_EQ(source.substr(run.sourceBegin, run.sourceEnd - run.sourceBegin), run.text) << c.markup;
  }
}

// In "<b>x<i>y</b>z</i>w" the bold closes while italic stays open, so z is italic only. In
// "<size=200%>x<size=50%>y" the factors 2 and 0.5 give 1, which is why y shows no attribute.
INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextCases,
    ::testing::Values(
        MarkupCase{"", true, ""},
        MarkupCase{"plain", true, "[plain]"},
        MarkupCase{"a <b>bold</b> c", true, "[a ][bold|b][ c]"},
        MarkupCase{"<B>upper</B><I>it</i>", true, "[upper|b][it|i]"},
        MarkupCase{"<u>u</u><s>s</s>", true, "[u|u][s|s]"},
        // Nesting; each kind closes on its own, also out of order.
        MarkupCase{"<b>x<i>y</b>z</i>w", true, "[x|b][y|b i][z|i][w]"},
        MarkupCase{"<b><b>x</b>y</b>z", true, "[x|b][y|b][z]"},
        MarkupCase{"<color=#FF0000>r<color=#00ff0080>g</color>r</color>", true,
                   "[r|c=#FF0000FF][g|c=#00FF0080][r|c=#FF0000FF]"},
        MarkupCase{"<color=\"#123\">q</color>", true, "[q|c=#112233FF]"},
        MarkupCase{"<mark=#FFFF0040>hi</mark>", true, "[hi|m=#FFFF0040]"},
        MarkupCase{"<size=20>a<size=50%>b</size></size>c", true, "[a|size=20][b|size=20 scale=0.5][c]"},
        MarkupCase{"<size=200%>x<size=50%>y", true, "[x|scale=2][y]"},
        MarkupCase{"<size=5000>big", true, "[big|size=1000]"},
        MarkupCase{"<link=\"legal\">terms</link> and <link=faq>faq</link>", true, "[terms|link=legal][ and ][faq|link=faq]"},
        MarkupCase{"one<br>two<BR>", true, "[one][\\n][two][\\n]"},
        MarkupCase{"<b>a<br>b</b>", true, "[a|b][\\n|b][b|b]"},
        // Not tags: shown as written.
        MarkupCase{"<game message>", true, "[<game message>]"},
        MarkupCase{"a < b > c", true, "[a < b > c]"},
        MarkupCase{"1 < 2", true, "[1 < 2]"},
        MarkupCase{"<<b>x</b>", true, "[<][x|b]"},
        MarkupCase{"<color=red>x</color>", true, "[<color=red>x]"},
        MarkupCase{"<color=#GG0000>x", true, "[<color=#GG0000>x]"},
        MarkupCase{"<size=abc>x<size=0>y<size=-3>z", true, "[<size=abc>x<size=0>y<size=-3>z]"},
        MarkupCase{"<link=\"\">x", true, "[<link=\"\">x]"},
        MarkupCase{"<b >x", true, "[<b >x]"},
        MarkupCase{"<>x", true, "[<>x]"},
        MarkupCase{"x</foo>y", true, "[x</foo>y]"},
        // A known closing tag with nothing open is dropped.
        MarkupCase{"x</b>y</color>z", true, "[x][y][z]"},
        // Rich text off: everything literal, one run.
        MarkupCase{"<b>not bold</b>", false, "[<b>not bold</b>]"},
        MarkupCase{"a<br>b", false, "[a<br>b]"}));

// Only <br> makes a run of its own; a newline character in the source stays inside the surrounding
// text.
TEST(RichText, NewlinesAreKeptInRuns) {
  EXPECT_EQ(Describe(ParseRichText("a\nb")), "[a\nb]");
}

TEST(RichText, DepthIsBounded) {
  std::string markup;
  // 35 tags are written: the first 32 open, and the last three come out as text in front of the x.
  for (int i = 0; i < kMaxTagDepth + 3; ++i) markup += "<b>";
  markup += "x";
  const auto runs = ParseRichText(markup);
  // The refused tags and the x share one run, because a refused tag does not end it.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "<b><b><b>x");
  EXPECT_TRUE(HasStyle(runs[0].style, FontStyle::Bold));
}

TEST(RichText, LongTagLikeTextIsLiteralAndLinear) {
  // An unclosed '<' followed by a lot of text must not be rescanned per character.
  std::string markup = "<" + std::string(200000, 'a');
  // The search for '>' gives up at the tag length limit, and each later character is then passed
  // once. The checks cover the result, not the time taken.
  const auto runs = ParseRichText(markup);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text.size(), markup.size());
}

TEST(RichText, EscapedTextShowsAsWrittenInsideAnyStyle) {
  // The samples include real tags, stray brackets, a doubled '<', a bare '<' and a line break tag,
  // all of which must survive as text.
  for (const std::string text : {"<b>not bold</b>", "a < b > c", "<<link=\"x\">y</link>", "<", "<br>", "x<size=50%>y</size>"}) {
    // Each sample is tried plain, inside bold and inside a link, none of which is closed.
    for (const std::string& around : {std::string(), std::string("<b>"), std::string("<link=\"l\">")}) {
      const auto runs = ParseRichText(around + EscapeRichText(text));
      EXPECT_EQ(VisibleText(runs), text) << around << text;
      for (const TextRun& run : runs) {
        // The pair added by escaping raises the bold count to 2 and back to 1 inside <b>, so the
        // outer bold must remain and none may appear elsewhere.
        EXPECT_EQ(HasStyle(run.style, FontStyle::Bold), around == "<b>") << around << text;
        EXPECT_EQ(run.link.has_value(), around.starts_with("<link")) << around << text;
      }
    }
  }
  // Text without '<' comes back unchanged; '&' has no special meaning.
  EXPECT_EQ(EscapeRichText("plain & simple"), "plain & simple");
}

TEST(RichText, HexColors) {
  struct Case {
    const char* text;
    std::optional<Color> color;
  };
  // "#FF00" is read as four single digits, so it is yellow with zero alpha and not a shortened
  // six-digit form. Five digits fit no form and are refused.
  const Case cases[] = {
      {"#FFF", Color{1, 1, 1, 1}},
      {"#0000", Color{0, 0, 0, 0}},
      {"#FF000080", Color{1, 0, 0, 128 / 255.0f}},
      {"#00ff00", Color{0, 1, 0, 1}},
      {"FF0000", std::nullopt},
      {"#FF00", Color{1, 1, 0, 0}},
      {"#FF000", std::nullopt},
      {"#", std::nullopt},
      {"#XYZ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHexColor(c.text), c.color) << c.text;
}

}  // namespace
}  // namespace eng
