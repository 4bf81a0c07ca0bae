/*
 * Checks the dialog builders against exact sizes, colours and object names on a simulated 1080 x
 * 1920 screen. The first test pins the metrics themselves; the others build controls under one
 * canvas with those metrics and read the resulting components back. Controls are built with a null
 * keyboard scope, so focus registration plays no part here. Several expectations depend on object
 * names, because names decide which size rule a control gets, both at creation and when metrics
 * are applied again.
 */
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/object.h"
#include "engine/platform/screen.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "testing/harness.h"

namespace qm {
namespace {

using S = KolvuUgUiDialogScaffold;

// Covers three inputs: a dense portrait screen, the same size at half the density, and a wide size
// passed in by hand. Heights follow the percentages in KolvuUiTheme, for example 7 percent of 1920
// is 134.4 and 3.5 percent of the width 1080 is 37.8.
TEST(DialogLayoutMetricsTest, ComputedFromTheVirtualScreen) {
  qm::testing::Harness h({.width = 1080, .height = 1920, .dpi = 480});
  const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(100, 1080, 1920);
  // The two arrays are matched by position, so a new field has to go into the same place in both.
  // The last five numbers are font sizes: button 56, body 2 more, title 2 more again.
  const float expected[] = {134.4f, 19.2f, 768, 76.8f, 76.8f, 37.8f, 76.8f, 96, 67.2f, 96, 67.2f, 76.8f, 56, 58, 60, 58, 58};
  const float got[] = {m.ButtonHeight,   m.Spacing,        m.TreeViewportHeight, m.PanelPaddingTop, m.PanelPaddingBottom,
                       m.PanelPaddingHorizontal, m.LabelRowHeight, m.TitleRowHeight, m.InputFieldHeight, m.MessageHeight,
                       m.TreeRowHeight,  m.RadioButtonSize, m.ButtonFontSize, m.BodyFontSize, m.TitleFontSize,
                       m.TreeFontSize,   m.RadioFontSize};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(got[i], expected[i], 1e-3) << "field " << i;
  EXPECT_EQ(m.VirtualScreenWidth, 1080);
  EXPECT_EQ(m.VirtualScreenHeight, 1920);

  // Halving the density changes the fonts but not the rows: the button font drops from 56 to 33
  // while the button height stays 134.4. The steps of 2 between button, body and title remain.
  h.SetScreen(1080, 1920, 240);
  h.Step();
  const DialogLayoutMetrics low = DialogLayoutMetrics::Compute(100, 1080, 1920);
  EXPECT_EQ(low.ButtonFontSize, 33);
  EXPECT_EQ(low.BodyFontSize, 35);
  EXPECT_EQ(low.TitleFontSize, 37);
  EXPECT_NEAR(low.ButtonHeight, 134.4f, 1e-3);

  // The wide size does not use 2560 as the base for its padding: 23.625 is 3.5 percent of 675, and
  // the reported virtual width is 1600.
  const DialogLayoutMetrics wide = DialogLayoutMetrics::Compute(100, 2560, 1600);
  EXPECT_NEAR(wide.ButtonHeight, 79.69f, 0.01);
  EXPECT_NEAR(wide.Spacing, 11.38f, 0.01);
  EXPECT_NEAR(wide.TreeViewportHeight, 455.37f, 0.01);
  EXPECT_NEAR(wide.PanelPaddingHorizontal, 23.625f, 1e-3);
  EXPECT_EQ(wide.VirtualScreenWidth, 1600);
}

// Members are initialised in declaration order, so the harness exists before the metrics are
// computed, and both are ready when the constructor body builds the canvas. Moving `h` below `m`
// would compute the metrics without the simulated screen. Destruction runs the other way, which
// keeps the harness until last.
class ScaffoldTest : public ::testing::Test {
 protected:
  ScaffoldTest() {
    root = eng::CreateUiObject("Canvas", static_cast<eng::GameObject*>(nullptr));
    S::EnsureOverlayCanvas(root, 100);
  }
  qm::testing::Harness h{{.width = 1080, .height = 1920, .dpi = 480}};
  eng::RectTransform* root;
  DialogLayoutMetrics m = DialogLayoutMetrics::Compute(100);
};

// The row height follows the object's name, not the builder or the font style. CreateTitle with
// the name "Heading" gets the ordinary label row (76.8), while a plain label named "Title" gets
// the title row (96).
TEST_F(ScaffoldTest, LabelsAndButtons) {
  eng::UiText* title = S::CreateTitle(root, "Heading", "Hello", m);
  auto* layout = title->GetComponent<eng::LayoutElement>();
  EXPECT_EQ(layout->preferredHeight(), m.LabelRowHeight);
  EXPECT_EQ(title->fontSize(), m.TitleFontSize);
  EXPECT_EQ(title->color(), KolvuUiTheme::TitleText);
  EXPECT_EQ(S::CreateLabel(root, "Title", m, eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft)
                ->GetComponent<eng::LayoutElement>()
                ->preferredHeight(),
            m.TitleRowHeight);

  int clicks = 0;
  // This overload has no label argument, so the name "Retry" has to turn up as the button's text.
  eng::Button* button = S::CreateActionButton(root, "Retry", [&] { ++clicks; }, m, nullptr);
  auto* label = button->GetComponentInChildren<eng::UiText>();
  EXPECT_EQ(label->text(), "Retry");
  EXPECT_EQ(label->fontSize(), m.ButtonFontSize);
  EXPECT_EQ(button->GetComponent<eng::LayoutElement>()->minHeight(), m.ButtonHeight);
  button->onClick.Emit();
  EXPECT_EQ(clicks, 1);
  S::SetButtonLabel(button, "Again");
  EXPECT_EQ(label->text(), "Again");
  S::CreateActionButton(root, "Idle", nullptr, m, nullptr)->onClick.Emit();  // a null action does nothing
}

// The two cases differ only in field height. The caption inset is half the space left around the
// body text, (67.2 - 35) / 2 = 16.1, but not below 6: a field of 40 would give 2.5 and gets 6. The
// item height stays 55 in both.
TEST_F(ScaffoldTest, DropdownLayoutSizes) {
  struct Case {
    float body, spacing, inputHeight, itemHeight, captionInset;
  };
  for (const Case& c : {Case{35, 19.2f, 67.2f, 55, 16.1f}, Case{35, 19.2f, 40, 55, 6}}) {
    DialogLayoutMetrics metrics = m;
    metrics.BodyFontSize = c.body;
    metrics.Spacing = c.spacing;
    metrics.InputFieldHeight = c.inputHeight;
    eng::RectTransform* templ = nullptr;
    eng::Dropdown* dropdown = S::CreateDropdown(root, "Choice", metrics, nullptr, templ, nullptr);
    ASSERT_NE(templ, nullptr);
    // The template has to start inactive, otherwise the option list would show before the dropdown
    // is opened.
    EXPECT_FALSE(templ->gameObject()->activeSelf());
    S::ApplyDropdownLayout(dropdown, templ, 4, metrics);
    // Four options of 55 make a template 220 high.
    EXPECT_NEAR(templ->rect().height, 4 * c.itemHeight, 1e-3);
    EXPECT_NEAR(eng::RectTransform::Of(templ->gameObject()->Find("Viewport/Content/Item"))->rect().height, c.itemHeight, 1e-3);
    EXPECT_NEAR(dropdown->captionText()->rectTransform()->offsetMin().y, c.captionInset, 1e-3);
    // Item text is slightly smaller than the body text: 0.92 x 35 = 32.2.
    EXPECT_NEAR(dropdown->itemText()->fontSize(), 0.92f * c.body, 1e-3);
  }
}

// The button size is set to 50 so that it differs from the label row height of 76.8. The row keeps
// the label height, while the inner dot follows the button: 0.42 x 50 = 21.
TEST_F(ScaffoldTest, RadioRowsSizeAndGreyOut) {
  DialogLayoutMetrics metrics = m;
  metrics.RadioButtonSize = 50;
  S::RadioRowResult row = S::CreateRadioRow(root, "Choice", "Option", nullptr, metrics, nullptr);
  EXPECT_EQ(row.Row->GetComponent<eng::LayoutElement>()->preferredHeight(), m.LabelRowHeight);
  EXPECT_NEAR(row.Toggle->graphic()->rectTransform()->sizeDelta().x, 0.42f * 50, 1e-3);
  EXPECT_EQ(row.Label->text(), "Option");

  S::ApplyRadioInteractable(row, false);
  EXPECT_FALSE(row.Toggle->interactable());
  // Disabling greys all three graphics of the row, not just the toggle, and enabling has to bring
  // the label back to the body colour.
  for (const eng::Graphic* g : {row.Toggle->targetGraphic(), row.Toggle->graphic(), static_cast<eng::Graphic*>(row.Label)}) {
    EXPECT_EQ(g->color(), KolvuUiTheme::RadioOptionDisabled);
  }
  S::ApplyRadioInteractable(row, true);
  EXPECT_TRUE(row.Toggle->interactable());
  EXPECT_EQ(row.Label->color(), KolvuUiTheme::BodyText);
}

// The row name is a prefix for its parts, hence "MusicLabel". The value runs in whole steps up to
// 100, and its text stays empty until the caller fills it in.
TEST_F(ScaffoldTest, SliderValueLabelStartsEmpty) {
  auto [label, slider, value] = S::CreatePercentSlider(root, "Music", m, nullptr, nullptr);
  EXPECT_EQ(label->gameObject()->name(), "MusicLabel");
  EXPECT_EQ(slider->maxValue(), 100);
  EXPECT_TRUE(slider->wholeNumbers());
  EXPECT_EQ(value->text(), "");
}

// Sets up one object for each special rule, then applies metrics of another size. The simulated
// screen itself is unchanged, so the new sizes can only come from the `fresh` argument.
TEST_F(ScaffoldTest, MetricsReapplyByName) {
  S::ScrollAreaResult area = S::CreateScrollArea(root, m, "Scroll", false, nullptr);
  eng::RectTransform* title = S::CreateLabel(area.Content, "Title", m, eng::FontStyle::Bold, eng::TextAnchor::MiddleCenter)
                                  ->rectTransform();
  // A flexible title with its own preferred height of 500 must keep that height; just its minimum
  // height and font follow the new metrics.
  title->GetComponent<eng::LayoutElement>()->SetFlexibleHeight(1);
  title->GetComponent<eng::LayoutElement>()->SetPreferredHeight(500);
  eng::UiText* message = S::CreateLabel(area.Content, "Message", m, eng::FontStyle::Normal, eng::TextAnchor::MiddleCenter);
  eng::RectTransform* saveKind = eng::CreateUiObject("SaveKindRow", area.Content);
  saveKind->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  eng::UiText* inner = S::CreateLabel(saveKind, "Inner", m, eng::FontStyle::Normal, eng::TextAnchor::MiddleLeft);
  // This area's padding is cleared by hand. Zero padding has to survive the update instead of
  // being replaced by the standard padding.
  eng::RectTransform* zeroPad = S::CreateScrollArea(root, m, "Zero", false, nullptr).Content;
  zeroPad->GetComponent<eng::VerticalLayoutGroup>()->SetPadding({});

  DialogLayoutMetrics fresh = DialogLayoutMetrics::Compute(100, 2560, 1600);
  S::ApplyDialogMetrics(area.Content, fresh);
  S::ApplyDialogMetrics(zeroPad, fresh);
  const eng::RectOffset pad = area.Content->GetComponent<eng::VerticalLayoutGroup>()->padding();
  EXPECT_EQ(pad.left, 24);  // 23.625
  EXPECT_EQ(pad.top, KolvuUiTheme::RoundHalfEven(fresh.PanelPaddingTop));
  EXPECT_EQ(zeroPad->GetComponent<eng::VerticalLayoutGroup>()->padding(), eng::RectOffset{});
  auto* titleLayout = title->GetComponent<eng::LayoutElement>();
  EXPECT_EQ(titleLayout->preferredHeight(), 500);
  EXPECT_EQ(titleLayout->minHeight(), fresh.TitleRowHeight);
  EXPECT_EQ(title->GetComponent<eng::UiText>()->fontSize(), fresh.TitleFontSize);
  // "Message" gets the message height on its rectangle, then the label rule's row height.
  EXPECT_NEAR(message->rectTransform()->rect().height, fresh.MessageHeight, 1e-3);
  EXPECT_EQ(message->GetComponent<eng::LayoutElement>()->preferredHeight(), fresh.LabelRowHeight);
  // A "SaveKind" row with a horizontal group is not descended into.
  EXPECT_EQ(inner->fontSize(), m.BodyFontSize);
  EXPECT_EQ(saveKind->GetComponent<eng::LayoutElement>()->preferredHeight(),
            std::max(fresh.RadioButtonSize, fresh.LabelRowHeight));
}

}  // namespace
}  // namespace qm
