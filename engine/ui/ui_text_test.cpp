/*
 * Exercises labels on a test canvas: wrapping inside a layout group, measuring, auto-sizing, link
 * lookup and redrawing. The helper gives labels size 30 unless told otherwise, so results can be
 * compared with the default font's own measurements at 30. Sizes set by layout and quads in the
 * draw list need h.Step() first, while direct queries such as preferredWidth are read without one.
 */
#include "engine/ui/ui_text.h"

#include "engine/text/font.h"
#include "testing/engine/ui_testing.h"

namespace eng::test {
namespace {

// Long enough to take several lines at 380 units and to need shrinking in a 300 x 120 box.
constexpr const char* kLong =
    "A label in a column wraps at the width the column gives it, so its height is known only after the width pass.";

class UiTextTest : public UiTest {
 protected:
  UiText* Label(Component* parent, const std::string& text, float size = 30) {
    auto* label = CreateUiObject("Label", parent)->gameObject()->AddComponent<UiText>();
    label->SetText(text);
    label->SetFontSize(size);
    return label;
  }
};

TEST_F(UiTextTest, AWrappedLabelsHeightFollowsTheWidthItIsGiven) {
  RectTransform* column = Box("Column", canvasRect, {400, 10});
  auto* group = column->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->SetPadding({10, 10, 10, 10});
  group->SetChildForceExpandHeight(false);
  column->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  UiText* label = Label(column, kLong);
  // A single step has to settle both passes: the label's width first, then the height that follows
  // from it.
  h.Step();

  const float narrow = label->rectTransform()->rect().height;
  // The column's 400 less 10 of padding on either side.
  EXPECT_FLOAT_EQ(label->rectTransform()->rect().width, 380);
  EXPECT_FLOAT_EQ(narrow, label->GetPreferredHeight(380));
  EXPECT_GT(narrow, 3 * 30);  // several lines
  // The fitter adds the top and bottom padding, 10 each, to the label's height.
  EXPECT_FLOAT_EQ(column->rect().height, narrow + 20);

  // Only the width is changed. The label then gets 1000 - 20 = 980, needs fewer lines, and the
  // fitter must shrink the column to match.
  column->SetSizeDelta({1000, column->sizeDelta().y});
  h.Step();
  const float wide = label->rectTransform()->rect().height;
  EXPECT_FLOAT_EQ(wide, label->GetPreferredHeight(980));
  EXPECT_LT(wide, narrow);
  EXPECT_FLOAT_EQ(column->rect().height, wide + 20);
}

TEST_F(UiTextTest, PreferredSizesMarginsAndSubstringWidths) {
  UiText* label = Label(canvasRect, "Hello world");
  const float unwrapped = Font::Default()->Measure("Hello world", FontStyle::Normal, 30);
  EXPECT_NEAR(label->preferredWidth(), unwrapped, 1e-3);
  label->SetMargins({5, 2, 7, 3});
  // Left 5 plus right 7 gives 12; the top and bottom margins do not count towards the width.
  EXPECT_NEAR(label->preferredWidth(), unwrapped + 12, 1e-3);
  // The margins are still set here, which shows that a substring's width leaves them out.
  EXPECT_NEAR(label->GetPreferredWidth("Hello"), Font::Default()->Measure("Hello", FontStyle::Normal, 30), 1e-3);
  label->SetFontStyle(FontStyle::Bold);
  EXPECT_GT(label->GetPreferredWidth("Hello"), Font::Default()->Measure("Hello", FontStyle::Normal, 30));

  // A caret stands further right after more characters, and exactly at the measured prefix.
  label->SetMargins({});
  label->SetFontStyle(FontStyle::Normal);
  label->rectTransform()->SetSizeDelta({600, 60});
  label->SetWordWrap(false);
  const UiText::Caret start = label->CaretAt(0), five = label->CaretAt(5);
  EXPECT_NEAR(start.x, -300, 1e-3);  // the rectangle's left edge (pivot in the middle)
  EXPECT_NEAR(five.x - start.x, label->GetPreferredWidth("Hello"), 0.5);
  EXPECT_GT(five.height, 0);
}

TEST_F(UiTextTest, RichTextOffShowsTagsAsWritten) {
  UiText* label = Label(canvasRect, "<b>bold</b>");
  const float rich = label->preferredWidth();
  label->SetRichText(false);
  // Parsed, only the four letters of the word take up width; unparsed, the seven characters of the
  // two tags are measured too.
  EXPECT_GT(label->preferredWidth(), rich);
  EXPECT_NEAR(label->preferredWidth(), Font::Default()->Measure("<b>bold</b>", FontStyle::Normal, 30), 1e-3);
}

TEST_F(UiTextTest, AutoSizeFitsTheBoxBetweenMinAndMax) {
  UiText* label = Label(canvasRect, kLong);
  label->rectTransform()->SetSizeDelta({300, 120});
  label->SetAutoSize(true);
  label->SetFontSizeMin(10);
  label->SetFontSizeMax(60);
  const float fitted = label->drawnFontSize();
  EXPECT_GT(fitted, 10);
  EXPECT_LT(fitted, 60);
  // The box is still 300 x 120, so the new result depends on SetText dropping the cached fit.
  label->SetText("Hi");
  EXPECT_FLOAT_EQ(label->drawnFontSize(), 60);
  // Measured at the largest size, whatever is drawn.
  EXPECT_NEAR(label->preferredWidth(), Font::Default()->Measure("Hi", FontStyle::Normal, 60), 1e-3);
  label->SetText(std::string(400, 'W'));
  EXPECT_FLOAT_EQ(label->drawnFontSize(), 10);  // nothing fits: the minimum
}

TEST_F(UiTextTest, LinksAreFoundAtScreenPoints) {
  UiText* label = Label(canvasRect, "<link=\"left\">LEFTLEFT</link>   <link=\"right\">RIGHTRIGHT</link>");
  RectTransform* rect = label->rectTransform();
  rect->SetSizeDelta({800, 60});  // centred on the canvas: x 140..940, y 930..990
  // 15 units below the top edge, which falls inside the first line of size 30 text.
  const float y = 990 - 15;
  const std::string* left = label->GetLinkAt({150, y});
  // The plain text before the second link is measured from the left edge at 140, and 20 more lands
  // inside that link's first letters.
  const std::string* right = label->GetLinkAt({140 + label->GetPreferredWidth("LEFTLEFT   ") + 20, y});
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(*left, "left");
  EXPECT_EQ(*right, "right");
  // 935 is 55 below the top edge, further down than a single line of size 30 reaches.
  EXPECT_EQ(label->GetLinkAt({150, 935}), nullptr);  // below the line
}

TEST_F(UiTextTest, DrawsOnlyWhenSomethingChanged) {
  UiText* label = Label(canvasRect, "Status");
  label->rectTransform()->SetSizeDelta({400, 60});
  h.Step();
  EXPECT_FALSE(canvas->quadsDirty());
  const size_t quads = h.engine().drawList().Quads().size();
  EXPECT_EQ(quads, 1u);
  // Setting equal values must not mark the canvas: SetText returns early when the text is the
  // same.
  label->SetText("Status");
  label->SetColor(label->color());
  EXPECT_FALSE(canvas->quadsDirty());
  label->SetText("Changed");
  EXPECT_TRUE(canvas->quadsDirty());
  h.Step();
  EXPECT_FALSE(canvas->quadsDirty());

  // Clip keeps the drawing inside the rectangle; overflow lets it run past.
  label->SetText(kLong);
  label->SetWordWrap(false);
  label->SetOverflowMode(UiText::OverflowMode::Clip);
  h.Step();
  // This refers into the draw list, so it is checked before the next step draws again.
  const DrawQuad& clipped = h.engine().drawList().Quads().back();
  EXPECT_TRUE(clipped.clip);
  // The label is centred at (540, 960), so half of 400 x 60 puts the corner at 540 - 200 = 340 and
  // 960 - 30 = 930.
  EXPECT_EQ(clipped.clipRect, (RectF{340, 930, 400, 60}));
  label->SetOverflowMode(UiText::OverflowMode::Overflow);
  h.Step();
  EXPECT_FALSE(h.engine().drawList().Quads().back().clip);
}

}  // namespace
}  // namespace eng::test
