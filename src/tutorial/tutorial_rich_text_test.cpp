// Highlights in tutorial texts keep the label's colour, and the swipe that turns the chapters.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/tutorial/tutorial_swipe_detector.h"
#include "src/tutorial/tutorial_text_bar.h"

namespace qm {
namespace {

// The colour tag goes just inside the mark, and a mark pairs with the nearest closing tag, so the
// stray second one stays as it is. A match is written back with lower-case mark tags but keeps its
// value, quotes included. Without a closing tag, a value or the final bracket the text comes back
// unchanged, and an absent text gives an empty string.
TEST(TutorialRichText, MarksGetTheLabelColourInsideThemAndEverythingElseStays) {
  const eng::Color black{0, 0, 0, 1};
  struct Case {
    std::optional<std::string> text;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"No highlight <b>here</b>", "No highlight <b>here</b>"},
      {"Tap the <mark=#FFFF0080>green</mark> cell.", "Tap the <mark=#FFFF0080><color=#000000>green</color></mark> cell."},
      {"<mark=#ff0>a</mark> and <mark=\"#0f0\">b</mark>",
       "<mark=#ff0><color=#000000>a</color></mark> and <mark=\"#0f0\"><color=#000000>b</color></mark>"},
      {"<MARK=#ff0>Big</MARK>", "<mark=#ff0><color=#000000>Big</color></mark>"},
      {"<mark=#ff0>two\nlines</mark>", "<mark=#ff0><color=#000000>two\nlines</color></mark>"},
      {"<mark=#ff0>first</mark> second</mark>", "<mark=#ff0><color=#000000>first</color></mark> second</mark>"},
      {"<mark=#ff0>never closed", "<mark=#ff0>never closed"},
      {"<mark=>empty</mark>", "<mark=>empty</mark>"},
      {"<mark=#ff0 no end", "<mark=#ff0 no end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TutorialRichText::KeepStandardFontInsideMark(c.text, black), c.expected) << c.text.value_or("(none)");
  }
  // Each channel is scaled by 255: 0.2, 0.4 and 0.6 give 51, 102 and 153, which are 33, 66 and 99
  // in hex.
  EXPECT_EQ(TutorialRichText::KeepStandardFontInsideMark("<mark=#ff0>x</mark>", {0.2f, 0.4f, 0.6f, 1}),
            "<mark=#ff0><color=#336699>x</color></mark>");
}

TEST(TutorialRichText, ColoursAreSixHexDigitsClampedAndWithoutAlpha) {
  // 0.5 scales to 127.5 and rounds up to 128, hex 80.
  EXPECT_EQ(TutorialRichText::ColorToTmpHex({1, 0.5f, 0, 0.3f}), "#FF8000");
  EXPECT_EQ(TutorialRichText::ColorToTmpHex({-1, 2, 0.2f, 1}), "#00FF33");
}

TEST(TutorialSwipeDetector, OnlyWideFlatStrokesAreSwipes) {
  struct Case {
    float dx, dy;
    TutorialSwipeDirection expected;
  };
  // The rows bracket both limits: a width of 79.9 fails and 80 passes; a height of 76 to a width
  // of 100 fails, while exactly three quarters, 150 to 200, passes. The sign of dx picks the
  // direction.
  const Case cases[] = {
      {-100, 70, TutorialSwipeDirection::Left},   {100, 76, TutorialSwipeDirection::None},
      {79, 0, TutorialSwipeDirection::None},      {-79.9f, 0, TutorialSwipeDirection::None},
      {80, 0, TutorialSwipeDirection::Right},     {-80, -60, TutorialSwipeDirection::Left},
      {200, -150, TutorialSwipeDirection::Right}, {0, 300, TutorialSwipeDirection::None},
  };
  for (const Case& c : cases) {
    TutorialSwipeDetector detector;
    detector.Begin({300, 400});
    EXPECT_EQ(detector.End({300 + c.dx, 400 + c.dy}), c.expected) << c.dx << ", " << c.dy;
    // Tracking ends even when the stroke was no swipe.
    EXPECT_FALSE(detector.IsTracking());
  }
  TutorialSwipeDetector detector;
  // Without Begin there is no start point to measure from.
  EXPECT_EQ(detector.End({500, 400}), TutorialSwipeDirection::None);
  detector.Begin({0, 0});
  detector.Cancel();
  // Wide and flat enough for Right, had Cancel not dropped the stroke.
  EXPECT_EQ(detector.End({500, 0}), TutorialSwipeDirection::None);
}

}  // namespace
}  // namespace qm
