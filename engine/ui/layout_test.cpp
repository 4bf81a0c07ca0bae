/*
 * Checks the rectangles and size totals that vertical and horizontal layout groups, layout
 * elements and content size fitters produce. The tests build a small tree of UI objects, run
 * layout through a forced rebuild, a forced canvas update or a harness step, then compare child
 * rectangles with hand-worked numbers. Expected rectangles are x, y, width and height, with y
 * growing downwards from the parent's top edge. Setters only record a change, so a layout run has
 * to come between a setter and the rectangle check that should see it.
 */
#include "engine/ui/layout.h"

#include <cmath>
#include <vector>

#include "testing/engine/ui_testing.h"

namespace eng::test {
namespace {

class LayoutTest : public UiTest {
 protected:
  // A height of -1 contributes nothing to the group's sums: the tree from ThreeRows has a minimum
  // of 48, which is B's 20 plus 20 of vertical padding and 8 of spacing.
  LayoutElement* Element(RectTransform* r, float minH, float prefH, float flexH = -1) {
    auto* e = r->gameObject()->AddComponent<LayoutElement>();
    e->SetMinHeight(minH);
    e->SetPreferredHeight(prefH);
    e->SetFlexibleHeight(flexH);
    return e;
  }
  // A 300 x 200 vertical group with three children: preferred heights 30, 40 (min 20), 10 (flexible 1).
  VerticalLayoutGroup* ThreeRows(std::vector<RectTransform*>& rows) {
    RectTransform* box = Box("Group", canvasRect, {300, 200});
    auto* group = box->gameObject()->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom, as the expected numbers show: inner width 300 - 10 -
    // 20 = 270, and the first row starts at y = 5.
    group->SetPadding({10, 20, 5, 15});
    group->SetSpacing(4);
    // With expansion off, only C, which has a flexible height of 1, takes surplus height. Turning
    // it on gives A and B a share too.
    group->SetChildForceExpandHeight(false);
    // The box sizes differ on purpose from the preferred heights set below, so a test can tell
    // whether the group used a child's own size (25, 35, 45) or its layout element (30, 40, 10).
    rows = {Box("A", box, {100, 25}), Box("B", box, {50, 35}), Box("C", box, {80, 45})};
    Element(rows[0], -1, 30)->SetPreferredWidth(50);
    Element(rows[1], 20, 40);
    Element(rows[2], -1, 10, 1);
    return group;
  }
};

TEST_F(LayoutTest, VerticalGroupWithPaddingSpacingAndAFlexibleChild) {
  std::vector<RectTransform*> rows;
  VerticalLayoutGroup* group = ThreeRows(rows);
  LayoutRebuilder::ForceRebuildLayoutImmediate(group->GetComponent<RectTransform>());
  // Widths: inner 270 from x 10. Heights: 30 and 40 preferred, the 92 left over to the flexible one.
  ExpectPlaced(rows[0], {10, 5, 270, 30});
  // A row starts where the one before ends plus the spacing: 5 + 30 + 4 = 39, then 39 + 40 + 4 =
  // 83. C ends at 83 + 102 = 185, which leaves the bottom padding of 15.
  ExpectPlaced(rows[1], {10, 39, 270, 40});
  ExpectPlaced(rows[2], {10, 83, 270, 102});
  EXPECT_FLOAT_EQ(group->minHeight(), 48);
  // Preferred heights 30 + 40 + 10, plus padding 20 and spacing 8, give 108. The 92 handed to C is
  // 200 - 108.
  EXPECT_FLOAT_EQ(group->preferredHeight(), 108);
  EXPECT_FLOAT_EQ(group->flexibleHeight(), 1);
  EXPECT_FLOAT_EQ(group->preferredWidth(), 80);  // 50 + padding 30
}

TEST_F(LayoutTest, ControlAndExpandCombinations) {
  struct Case {
    const char* name;
    bool controlW, controlH, expandW, expandH;
    TextAnchor alignment;
    Placed a, b, c;
  };
  // With height expansion on, A and B count as flexible beside C, so the surplus of 92 splits
  // three ways. A becomes 30 + 30.67 high, which pushes B down by one third and C by two.
  const float third = 92.0f / 3;
  // Where sizes are kept, the box sizes drive the result: upper left puts B at 5 + 25 + 4 = 34.
  // Lower right moves the block down by the whole slack of 67, to 5 + 67 = 72, and ends the rows
  // at x = 280, so A starts at 280 - 100 = 180. In the last case, centring a width of 50 gives 10
  // + (270 - 50) / 2 = 120, and a width of 0 lands on the midline at 145.
  const Case cases[] = {
      {"expand height shares the surplus", true, true, true, true, TextAnchor::UpperLeft,
       {10, 5, 270, 30 + third}, {10, 39 + third, 270, 40 + third}, {10, 83 + 2 * third, 270, 10 + third}},
      {"sizes kept, upper left", false, false, true, false, TextAnchor::UpperLeft,
       {10, 5, 100, 25}, {10, 34, 50, 35}, {10, 73, 80, 45}},
      // Preferred 133 of 200: the block is centred (start 5 + 67 / 2); each child centred in 270.
      {"sizes kept, middle centre", false, false, true, false, TextAnchor::MiddleCenter,
       {95, 38.5f, 100, 25}, {120, 67.5f, 50, 35}, {105, 106.5f, 80, 45}},
      {"sizes kept, no expand, lower right", false, false, false, false, TextAnchor::LowerRight,
       {180, 72, 100, 25}, {230, 101, 50, 35}, {200, 140, 80, 45}},
      // Controlled width without expansion: preferred widths (50, 0, 0), clamped into the inner 270.
      {"width to preferred", true, true, false, false, TextAnchor::UpperCenter,
       {120, 5, 50, 30}, {145, 39, 0, 40}, {145, 83, 0, 102}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RectTransform*> rows;
    VerticalLayoutGroup* group = ThreeRows(rows);
    group->SetChildControlWidth(c.controlW);
    group->SetChildControlHeight(c.controlH);
    group->SetChildForceExpandWidth(c.expandW);
    group->SetChildForceExpandHeight(c.expandH);
    group->SetChildAlignment(c.alignment);
    // The group was built and then reconfigured, so the new settings must be laid out before the
    // rectangles are read.
    Canvas::ForceUpdateCanvases();
    ExpectPlaced(rows[0], c.a);
    ExpectPlaced(rows[1], c.b);
    ExpectPlaced(rows[2], c.c);
    // The next case builds a new group under the same canvas, so this one is removed first.
    Destroy(group->gameObject());
  }
}

TEST_F(LayoutTest, HorizontalGroupReversedAndAlignedRight) {
  RectTransform* row = Box("Row", canvasRect, {300, 100});
  auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->SetSpacing(10);
  group->SetChildForceExpandWidth(false);
  group->SetChildForceExpandHeight(false);
  group->SetChildAlignment(TextAnchor::MiddleRight);
  // Reversal puts the last cell leftmost. The cells need 50 + 60 + 70 + 2 * 10 = 200 of 300, so
  // right alignment starts the block at x = 100: the 70 wide cell at 100, the 60 wide one at 180,
  // and the 50 wide one at 250, ending flush at 300.
  group->SetReverseArrangement(true);
  std::vector<RectTransform*> cells;
  for (float w : {50.0f, 60.0f, 70.0f}) {
    RectTransform* cell = Box("Cell", row, {1, 1});
    auto* e = cell->gameObject()->AddComponent<LayoutElement>();
    e->SetPreferredWidth(w);
    e->SetPreferredHeight(20);
    cells.push_back(cell);
  }
  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  // The middle part of the alignment centres a height of 20 in 100, which gives y = 40.
  ExpectPlaced(cells[2], {100, 40, 70, 20});
  ExpectPlaced(cells[1], {180, 40, 60, 20});
  ExpectPlaced(cells[0], {250, 40, 50, 20});
}

TEST_F(LayoutTest, ShortSpaceInterpolatesBetweenMinAndPreferred) {
  RectTransform* box = Box("Group", canvasRect, {100, 60});
  auto* group = box->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->SetChildForceExpandHeight(false);
  RectTransform* a = Box("A", box, {1, 1});
  RectTransform* b = Box("B", box, {1, 1});
  Element(a, 10, 40);
  Element(b, 10, 40);
  // The minimum sum is 20, the preferred sum 80 and the space 60, so children sit (60 - 20) / (80
  // - 20) = 2/3 of the way from minimum to preferred: 10 + 30 * 2/3 = 30.
  LayoutRebuilder::ForceRebuildLayoutImmediate(box);
  ExpectPlaced(a, {0, 0, 100, 30});
  ExpectPlaced(b, {0, 30, 100, 30});
  box->SetSizeDelta({100, 10});  // below the minimum: children keep their minimum
  LayoutRebuilder::ForceRebuildLayoutImmediate(box);
  // The two minimums need 20 but the box is 10 high, so b starts at the box's bottom edge and
  // overflows it instead of shrinking.
  ExpectPlaced(b, {0, 10, 100, 10});
}

TEST_F(LayoutTest, ContentSizeFitterGrowsWithItsRowsAndNestedGroupsReportUp) {
  RectTransform* viewport = Box("Viewport", canvasRect, {400, 500});
  RectTransform* content = CreateUiObject("Content", viewport);
  // Anchoring to the viewport's top edge with the pivot at the top makes the content grow
  // downwards. A zero sizeDelta on x keeps it as wide as the viewport, so the fitter drives only
  // the height.
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 0});
  auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  column->SetPadding({0, 0, 10, 10});
  column->SetSpacing(5);
  column->SetChildForceExpandHeight(false);
  content->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);

  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    RectTransform* row = CreateUiObject("Row", content);
    Element(row, -1, 50);
    rows.push_back(row);
  }
  // A nested row group: its height is its tallest child's, its children centred on the midline.
  RectTransform* nested = CreateUiObject("Nested", content);
  auto* line = nested->gameObject()->AddComponent<HorizontalLayoutGroup>();
  line->SetChildForceExpandWidth(false);
  line->SetChildForceExpandHeight(false);
  line->SetChildAlignment(TextAnchor::MiddleLeft);
  line->SetSpacing(8);
  RectTransform* left = CreateUiObject("Left", nested);
  RectTransform* right = CreateUiObject("Right", nested);
  Element(left, -1, 30)->SetPreferredWidth(100);
  Element(right, -1, 45)->SetPreferredWidth(60);

  h.Step();  // the frame's layout phase
  // The sum is 10 + 150 + 45 + 15 + 10 = 230. The 45 is the nested group's own preferred height,
  // so it must be known before the column can be sized.
  EXPECT_FLOAT_EQ(content->rect().height, 10 + 3 * 50 + 45 + 3 * 5 + 10);
  EXPECT_FLOAT_EQ(content->rect().width, 400);
  ExpectPlaced(rows[0], {0, 10, 400, 50});
  ExpectPlaced(rows[2], {0, 120, 400, 50});
  ExpectPlaced(nested, {0, 175, 400, 45});
  // The left child is centred on the nested row, (45 - 30) / 2 = 7.5. The right one starts after
  // it and the spacing: 100 + 8 = 108.
  ExpectPlaced(left, {0, 7.5f, 100, 30});
  ExpectPlaced(right, {108, 0, 60, 45});

  // Deactivating a row shrinks the content on the next layout pass.
  rows[1]->gameObject()->SetActive(false);
  h.Step();
  // An inactive row gives up its gap as well as its height: 230 - 50 - 5 = 175.
  EXPECT_FLOAT_EQ(content->rect().height, 10 + 2 * 50 + 45 + 2 * 5 + 10);
}

TEST_F(LayoutTest, UnsetIsNotZeroAndPriorityDecides) {
  // The child's own group reports min 0 and preferred 80 at priority 0; a layout element on the
  // child overrides a value only where it sets one.
  RectTransform* box = Box("Group", canvasRect, {100, 300});
  auto* group = box->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->SetChildForceExpandHeight(false);
  RectTransform* child = CreateUiObject("Child", box);
  child->gameObject()->AddComponent<VerticalLayoutGroup>()->SetChildForceExpandHeight(false);
  Element(CreateUiObject("Grandchild", child), -1, 80);
  // Nothing is set on this element yet, so it must not hide the 80 that the child's own group
  // reports.
  auto* element = child->gameObject()->AddComponent<LayoutElement>();

  LayoutRebuilder::ForceRebuildLayoutImmediate(box);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(child), 80);
  EXPECT_FLOAT_EQ(child->rect().height, 80);

  // Zero is a set value, unlike the untouched default, so it overrides the group's 80 and the
  // child collapses.
  element->SetPreferredHeight(0);
  LayoutRebuilder::ForceRebuildLayoutImmediate(box);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(child), 0);
  EXPECT_FLOAT_EQ(child->rect().height, 0);

  element->SetMinHeight(25);  // preferred is never below min
  // No rebuild comes between the setter and this check, so the query has to read the element's
  // current values and not the results of the last layout.
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(child), 25);
  element->SetFlexibleHeight(1);
  LayoutRebuilder::ForceRebuildLayoutImmediate(box);
  // The flexible height lets the child take the surplus although the group does not force
  // expansion: 25 preferred plus 275 left over fill the 300.
  EXPECT_FLOAT_EQ(child->rect().height, 300);
  EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleHeight(child), 1);
  EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleHeight(nullptr), 0);
}

TEST_F(LayoutTest, ChangesWaitForTheLayoutPhaseOrAForcedUpdate) {
  std::vector<RectTransform*> rows;
  VerticalLayoutGroup* group = ThreeRows(rows);
  Canvas::ForceUpdateCanvases();
  ExpectPlaced(rows[0], {10, 5, 270, 30});
  rows[0]->GetComponent<LayoutElement>()->SetPreferredHeight(50);
  // The setter alone must not move anything; the harness step below applies it. The spacing change
  // further down goes through the forced canvas update instead, so both routes are covered.
  ExpectPlaced(rows[0], {10, 5, 270, 30});  // not yet
  h.Step();
  ExpectPlaced(rows[0], {10, 5, 270, 50});
  group->SetSpacing(0);
  Canvas::ForceUpdateCanvases();
  // A is now 50 high and the spacing is gone, so B starts at 5 + 50 = 55.
  ExpectPlaced(rows[1], {10, 55, 270, 40});
}

// A resized parent re-runs a layout nested below a plain (non-layout) child in the same pass.
TEST_F(LayoutTest, ResizingAnAncestorReRunsNestedLayouts) {
  RectTransform* panel = Box("Panel", canvasRect, {200, 100});
  RectTransform* inner = Stretch(CreateUiObject("Inner", panel));
  inner->gameObject()->AddComponent<HorizontalLayoutGroup>();
  RectTransform* a = CreateUiObject("A", inner);
  RectTransform* b = CreateUiObject("B", inner);
  h.Step();
  ExpectPlaced(a, {0, 0, 100, 100});
  ExpectPlaced(b, {100, 0, 100, 100});
  // Only the panel's size changes here. The group sits on the stretched object inside it, so the
  // new size has to reach that group: b becomes half of 400 wide and 50 high.
  panel->SetSizeDelta({400, 50});
  h.Step();
  ExpectPlaced(b, {200, 0, 200, 50});
  h.SetScreen(540, 960, 0);  // the canvas shrinks; a stretched layout follows
  // The panel had a fixed size until now. Stretching it ties it to the 540 x 960 canvas, so b gets
  // the right half, 270 wide.
  Stretch(panel);
  h.Step();
  ExpectPlaced(b, {270, 0, 270, 960});
}

// Dialog metrics from the virtual-screen rules: heights in percent of the screen height turned
// into canvas units (scale sqrt((w/1080)(h/1920))), padding rounded half to even as the toolkit does.
struct DialogScreen {
  int width, height;
  float columnLeft, columnRight;  // the virtual column in pixels
  float buttonHeight, spacing;    // the expected metrics in canvas units
};

class DialogLayoutTest : public LayoutTest, public ::testing::WithParamInterface<DialogScreen> {};

TEST_P(DialogLayoutTest, ScrollContentRowsLandOnExactRectangles) {
  const DialogScreen screen = GetParam();
  h.SetScreen(screen.width, screen.height, 480);
  auto* scaler = canvasRect->gameObject()->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  scaler->SetMatchWidthOrHeight(0.5f);
  // A match of 0.5 blends the width and height ratios evenly as a geometric mean. For 2560 x 1600
  // this is sqrt(2.370 * 0.833), about 1.405 pixels per canvas unit.
  const float scale = static_cast<float>(std::sqrt((screen.width / 1080.0) * (screen.height / 1920.0)));
  auto heightUnits = [&](float percent) { return static_cast<float>(screen.height) * percent / 100 / scale; };
  const float buttonHeight = heightUnits(7), spacing = heightUnits(1), inputHeight = heightUnits(3.5f);
  const float paddingTop = heightUnits(4);
  const float columnWidth = screen.columnRight - screen.columnLeft;
  // The side padding is taken from the column's share of 1080 reference units and is not divided
  // by the scale. For the wide screen it is 1600 / 2560 * 1080 * 0.035 = 23.625, which rounds to
  // 24.
  const float paddingSide = columnWidth / static_cast<float>(screen.width) * 1080 * 0.035f;
  const int padSide = static_cast<int>(std::nearbyint(paddingSide)), padTop = static_cast<int>(std::nearbyint(paddingTop));

  // Panel across the column; content at its top, growing with its rows.
  RectTransform* panel = CreateUiObject("Panel", canvasRect);
  // Anchors are fractions of the canvas, so the pixel column 480 to 2080 of 2560 becomes 0.1875 to
  // 0.8125, whatever the scale. Zero offsets then put the edges exactly on the column.
  panel->SetAnchorMin({screen.columnLeft / static_cast<float>(screen.width), 0});
  panel->SetAnchorMax({screen.columnRight / static_cast<float>(screen.width), 1});
  panel->SetOffsetMin({0, 0});
  panel->SetOffsetMax({0, 0});
  RectTransform* content = CreateUiObject("Content", panel);
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 0});
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->SetPadding({padSide, padSide, padTop, padTop});
  group->SetSpacing(spacing);
  group->SetChildAlignment(TextAnchor::UpperCenter);
  // With height control off the group keeps the rows' own heights, so the sizeDelta set on a row
  // below decides its height; the group still sets the widths.
  group->SetChildControlHeight(false);
  group->SetChildForceExpandHeight(false);
  content->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  std::vector<RectTransform*> rows;
  for (float rowHeight : {buttonHeight, inputHeight, buttonHeight}) {
    RectTransform* row = CreateUiObject("Row", content);
    row->SetSizeDelta({0, rowHeight});
    auto* e = row->gameObject()->AddComponent<LayoutElement>();
    e->SetMinHeight(rowHeight);
    e->SetPreferredHeight(rowHeight);
    rows.push_back(row);
  }
  h.Step();

  const float width = columnWidth / scale - 2.0f * static_cast<float>(padSide);
  ExpectPlaced(rows[0], {static_cast<float>(padSide), static_cast<float>(padTop), width, buttonHeight});
  ExpectPlaced(rows[1], {static_cast<float>(padSide), padTop + buttonHeight + spacing, width, inputHeight});
  ExpectPlaced(rows[2], {static_cast<float>(padSide), padTop + buttonHeight + inputHeight + 2 * spacing, width, buttonHeight});
  EXPECT_NEAR(content->rect().height, 2.0f * static_cast<float>(padTop) + 2 * buttonHeight + inputHeight + 2 * spacing, 1e-3);
  // The checks above use metrics computed by this test, so these two compare them with literal
  // values from the parameter table. The tolerance allows for the two decimals given there.
  EXPECT_NEAR(buttonHeight, screen.buttonHeight, 5e-3);
  EXPECT_NEAR(spacing, screen.spacing, 5e-3);
  // In pixels a button is 7% of the screen height, whatever the screen.
  EXPECT_NEAR(rows[0]->worldRect().height, screen.height * 0.07f, 1e-3);
  EXPECT_NEAR(rows[0]->worldRect().x, screen.columnLeft + padSide * scale, 1e-3);
}

// The first screen equals the reference resolution, so its scale is 1 and 7% of 1920 is 134.4. On
// the second, 112 pixels / 1.405 gives 79.69 and 16 pixels / 1.405 gives 11.38.
INSTANTIATE_TEST_SUITE_P(Screens, DialogLayoutTest,
                         ::testing::Values(DialogScreen{1080, 1920, 0, 1080, 134.4f, 19.2f},
                                           DialogScreen{2560, 1600, 480, 2080, 79.69f, 11.38f}));

}  // namespace
}  // namespace eng::test
