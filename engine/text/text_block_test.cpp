/*
 * Tests the label model against the default font, with expected positions computed from that
 * font's own measurements rather than fixed numbers. Caching is checked through the global layout
 * and rasterization counters: a test notes a counter, changes the label and compares the
 * difference. The other tests look at image pixels, preferred and fitted sizes, caret positions
 * and link hits.
 */
#include "engine/text/text_block.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eng {
namespace {

// Gives each test a fresh label, so no cached result carries over from one test to the next.
class TextBlockTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can dereference the
  // default font freely.
  void SetUp() override { ASSERT_NE(Font::Default(), nullptr); }
  // The counters are shared by the whole process and are not reset, so only differences between
  // two readings mean anything.
  static uint64_t Rasterizations() { return TextStats::Get().rasterizations; }
  static uint64_t Layouts() { return TextStats::Get().layouts; }
  // The default of 36 is the font size of a new label, which the last check of the FitFontSize
  // test confirms.
  float W(std::string_view text, float size = 36) { return Font::Default()->Measure(text, FontStyle::Normal, size); }

  // Pixels whose alpha is above half, and whether any of them is mostly red.
  static int InkPixels(const Image& image, bool* red = nullptr) {
    int count = 0;
    // Four bytes per pixel, with alpha last.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
      if (image.rgba[i + 3] > 128) {
        ++count;
        if (red && image.rgba[i] > 200 && image.rgba[i + 1] < 60) *red = true;
      }
    }
    return count;
  }

  TextBlock block;
};

// A thousand rounds of changed values must leave both counters still, because nothing asks for a
// result.
TEST_F(TextBlockTest, SettersAloneDoNoWork) {
  const uint64_t layouts = Layouts(), rasters = Rasterizations();
  for (int i = 0; i < 1000; ++i) {
    block.SetText(std::to_string(i));
    block.SetColor(Color{1, 0, 0, 1});
    block.SetFontStyle(i % 2 ? FontStyle::Bold : FontStyle::Normal);
  }
  EXPECT_EQ(Layouts(), layouts);
  EXPECT_EQ(Rasterizations(), rasters);
}

TEST_F(TextBlockTest, AnUnchangedLabelIsDrawnFromItsImage) {
  block.SetText("42");
  const TextDrawing& first = block.Rasterize(1);
  ASSERT_NE(first.image, nullptr);
  // Both Rasterize() calls return a reference to the same member, so the image pointer is saved to
  // have something to compare with.
  const Image* image = first.image.get();
  const uint64_t rasters = Rasterizations(), layouts = Layouts();
  block.SetText("42");                      // same value
  block.SetColor(Color{0, 0, 1, 1});        // tint only: plain text is drawn white
  // 36 * 1.001 is 36.036, which rounds to 36 pixels as before.
  const TextDrawing& again = block.Rasterize(1.001f);  // the same whole pixel size
  EXPECT_EQ(again.image.get(), image);
  EXPECT_EQ(again.tint, (Color{0, 0, 1, 1}));
  EXPECT_EQ(Rasterizations(), rasters);
  EXPECT_EQ(Layouts(), layouts);

  block.SetText("43");
  block.Rasterize(1);
  EXPECT_EQ(Rasterizations(), rasters + 1);
  // The layout is unchanged here; the size going from 36 to 72 pixels is what forces the new
  // image.
  block.Rasterize(2);  // another pixel size
  EXPECT_EQ(Rasterizations(), rasters + 2);
}

TEST_F(TextBlockTest, ColouredTextBakesTheLabelColour) {
  // The tag gives one run a colour of its own, so the label colour goes into the pixels and the
  // tint stays white.
  block.SetText("<color=#FF0000>red</color> rest");
  block.SetColor(Color{1, 1, 1, 1});
  const TextDrawing& d = block.Rasterize(1);
  ASSERT_NE(d.image, nullptr);
  EXPECT_EQ(d.tint, (Color{1, 1, 1, 1}));
  bool red = false;
  EXPECT_GT(InkPixels(*d.image, &red), 20);
  EXPECT_TRUE(red);
  const uint64_t rasters = Rasterizations();
  // Only " rest" uses the label colour, but it is part of the image, so this change costs one
  // rasterization, unlike on a plain label.
  block.SetColor(Color{0, 1, 0, 1});
  block.Rasterize(1);
  EXPECT_EQ(Rasterizations(), rasters + 1);
}

TEST_F(TextBlockTest, ImageCoversTheText) {
  block.SetText("<u>Wide text</u>");
  block.SetFontSize(30);
  const TextDrawing& d = block.Rasterize(1);
  ASSERT_NE(d.image, nullptr);
  EXPECT_GE(d.area.w, W("Wide text", 30));
  EXPECT_LE(d.area.x, 0);
  // At a scale of 1 one pixel covers one unit, so the image and its area have the same width.
  EXPECT_EQ(d.image->width, static_cast<int>(std::lround(d.area.w)));
  // The underline is a full row of ink just below the baseline.
  const float baseline = block.layout().lines[0].baseline;
  // 0.09 * 30 is 2.7 units below the baseline. Subtracting the area's top turns box coordinates
  // into an image row, and 0.5 makes the cast round.
  const int row = static_cast<int>(baseline + 0.09f * 30 - d.area.y + 0.5f);
  int inked = 0;
  for (int x = 0; x < d.image->width; ++x) inked += d.image->rgba[(static_cast<size_t>(row) * d.image->width + x) * 4 + 3] > 128;
  // Two pixels are allowed for partly covered ends of the line.
  EXPECT_GE(inked, static_cast<int>(W("Wide text", 30)) - 2);
}

TEST_F(TextBlockTest, EmptyTextDrawsNothing) {
  EXPECT_EQ(block.Rasterize(1).image, nullptr);
  block.SetText("   ");
  EXPECT_NE(block.Rasterize(1).image, nullptr);  // spaces have an extent but no ink
  EXPECT_EQ(InkPixels(*block.Rasterize(1).image), 0);
}

TEST_F(TextBlockTest, RichTextOffShowsTags) {
  block.SetText("<b>x</b>");
  EXPECT_EQ(block.runs().size(), 1u);
  EXPECT_TRUE(HasStyle(block.runs()[0].style, FontStyle::Bold));
  // Changes how the same text is parsed, so the runs must be made again although SetText() is not
  // called.
  block.SetRichText(false);
  ASSERT_EQ(block.runs().size(), 1u);
  EXPECT_EQ(block.runs()[0].text, "<b>x</b>");
  EXPECT_FLOAT_EQ(block.PreferredWidth(), W("<b>x</b>"));
}

TEST_F(TextBlockTest, PreferredSizesAreStable) {
  const char* text = "Quelmira puzzle: a fairly long sentence that wraps over several lines.";
  block.SetText(text);
  block.SetFontSize(24);
  const float width = block.PreferredWidth();
  // The label remembers one preferred height, so the request for 150 replaces the result for 300.
  const float h300 = block.PreferredHeight(300);
  const float h150 = block.PreferredHeight(150);
  EXPECT_FLOAT_EQ(width, W(text, 24));
  EXPECT_GT(h150, h300);
  // A box this wide leaves a single line.
  EXPECT_FLOAT_EQ(block.PreferredHeight(1e6f), 24 * Font::Default()->lineHeight());

  // A fresh label, one drawn at other pixel sizes, and one that went through other settings agree.
  TextBlock other;
  // Fills every cache with results for another text and size first, so a flag that was not cleared
  // would show up below.
  other.SetFontSize(10);
  other.SetText("something else");
  other.PreferredHeight(300);
  other.Rasterize(3.7f);
  other.SetText(text);
  other.SetFontSize(24);
  other.Rasterize(0.5f);
  // Compared exactly, not approximately: the same settings must give the same bits whatever came
  // before.
  EXPECT_EQ(other.PreferredWidth(), width);
  EXPECT_EQ(other.PreferredHeight(300), h300);
  EXPECT_EQ(other.PreferredHeight(150), h150);
  // With DejaVu Sans 2.37 widths are whole 64ths of an em.
  EXPECT_FLOAT_EQ(std::fmod(width / 24 * 64, 1.0f), 0.0f);

  block.SetWordWrap(false);
  EXPECT_FLOAT_EQ(block.PreferredHeight(150), 24 * Font::Default()->lineHeight());
}

TEST_F(TextBlockTest, FitFontSize) {
  block.SetText("Fit me on one line");
  block.SetWordWrap(false);
  // The extra 0.01 makes size 20 itself fit, and a height of 1000 keeps the height from deciding.
  block.SetBoxSize({W("Fit me on one line", 20) + 0.01f, 1000});
  // Size 20 lies 100 steps of 0.1 above 10, and rounding may land the search one step off.
  const float size = block.FitFontSize(10, 40);
  EXPECT_NEAR(size, 20, TextBlock::kFitStep);
  EXPECT_LE(W("Fit me on one line", size), block.boxSize().x + 1e-3f);
  EXPECT_FLOAT_EQ(block.FitFontSize(5, 12), 12);  // fits at the top of the range
  EXPECT_FLOAT_EQ(block.FitFontSize(30, 40), 30); // fits nowhere: the minimum
  EXPECT_FLOAT_EQ(block.fontSize(), 36);          // fitting does not change the label
}

TEST_F(TextBlockTest, CaretPositions) {
  const Font& font = *Font::Default();
  block.SetText("ab<b>cd</b>\nef ghij");
  // Wide enough for "abcd" and for "ghij" but not for "ef ghij", so the second source line wraps
  // at its space.
  block.SetBoxSize({std::max(W("ab") + font.Measure("cd", FontStyle::Bold, 36), W("ghij")) + 2, 0});
  const TextLayout& l = block.layout();
  ASSERT_EQ(l.lines.size(), 3u);  // "abcd", "ef ", "ghij"
  struct Case {
    size_t offset;
    int line;
    float x;
  };
  // Offsets count source bytes, tags included: "c" is byte 5, the line break byte 11 and "g" byte
  // 15. Offset 99 lies past the end.
  const Case cases[] = {
      {0, 0, 0},
      {1, 0, W("a")},
      {5, 0, W("ab")},  // inside the <b> tag: before "c"
      {6, 0, W("ab") + font.Measure("c", FontStyle::Bold, 36)},
      {7, 0, W("ab") + font.Measure("cd", FontStyle::Bold, 36)},
      {11, 0, W("ab") + font.Measure("cd", FontStyle::Bold, 36)},  // before the line break
      {12, 1, 0},
      {14, 1, W("ef")},
      {15, 2, 0},  // the wrapped line starts a new caret line
      {17, 2, W("gh")},
      {99, 2, W("ghij")},
  };
  for (const Case& c : cases) {
    const CaretPlacement caret = block.CaretAt(c.offset);
    EXPECT_EQ(caret.line, c.line) << c.offset;
    EXPECT_FLOAT_EQ(caret.x, c.x) << c.offset;
    EXPECT_FLOAT_EQ(caret.top, l.lines[c.line].top) << c.offset;
  }
  // Without text there are no lines, so this takes the branch of CaretAt() that aligns an
  // imaginary line in the box.
  TextBlock empty;
  empty.SetAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);
  empty.SetBoxSize({100, 100});
  const CaretPlacement caret = empty.CaretAt(0);
  EXPECT_FLOAT_EQ(caret.x, 50);
  EXPECT_FLOAT_EQ(caret.height, 36 * font.lineHeight());
  EXPECT_FLOAT_EQ(caret.top, (100 - caret.height) / 2);
  EXPECT_FLOAT_EQ(block.SubstringWidth("ab"), W("ab"));
}

TEST_F(TextBlockTest, LinkHitTest) {
  block.SetText("<link=\"a\">first</link> <link=\"b\">second</link>");
  const float y = block.layout().lines[0].top + 5;
  ASSERT_NE(block.LinkAt({2, y}), nullptr);
  EXPECT_EQ(*block.LinkAt({2, y}), "a");
  // Two units into "second". One unit before it lies the space, which belongs to neither link.
  EXPECT_EQ(*block.LinkAt({W("first ") + 2, y}), "b");
  EXPECT_EQ(block.LinkAt({W("first ") - 1, y}), nullptr);
}

}  // namespace
}  // namespace eng
