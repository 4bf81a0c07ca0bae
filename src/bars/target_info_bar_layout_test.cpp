/*
 * Pins the layout rules by worked numbers, mostly by calling the static functions directly. The
 * chip's texts are checked against small games read from JSON, the sizes against a bar 40 high.
 * The root's placement is the one case that needs the harness, because it works on a real
 * transform.
 */
#include "src/bars/target_info_bar_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/rect_transform.h"
#include "src/puzzle/record/game.h"
#include "testing/harness.h"

namespace qm {
namespace {

using Layout = TargetInfoBarLayout;

TEST(TargetChipSides, NeighboursCarryTheBlankInsideAndTheEllipsisOutside) {
  const Game one = Game::FromJson(R"({"tm":2,"t":[[4]],"s":[[0,0,1]]})");
  const Game two = Game::FromJson(R"({"tm":2,"t":[[4],[8]],"s":[[0,0,1]]})");
  const Game five = Game::FromJson(R"({"tm":2,"t":[[1],[2],[3],[4],[5]],"s":[[0,0,1]]})");
  // Its targets have no required value, so all three strings are expected to be empty.
  const Game positions = Game::FromJson(R"({"tm":1,"t":[[1,1],[2,2]],"s":[[0,0,1]]})");
  struct Case {
    const Game* game;
    int index;
    const char *left, *current, *right;
  };
  // The rows with index 9 and -3 check the clamping to the last and first target; the null row
  // checks that a missing game gives empty strings.
  for (const Case& c : {Case{nullptr, 0, "", "", ""}, Case{&one, 0, "", "4", ""}, Case{&two, 0, "", "4", " 8"},
                        Case{&two, 1, "4 ", "8", ""}, Case{&five, 2, "...2", "3", "4..."},
                        Case{&five, 9, "...4", "5", ""}, Case{&five, -3, "", "1", "2..."},
                        Case{&positions, 0, "", "", ""}}) {
    const Layout::TargetChipSides sides = Layout::BuildTargetChipSides(c.game, c.index);
    EXPECT_EQ(sides.Left, c.left) << c.index;
    EXPECT_EQ(sides.Current, c.current) << c.index;
    EXPECT_EQ(sides.Right, c.right) << c.index;
  }
}

TEST(TargetChipSizes, SlotAndFontsFollowTheBarHeight) {
  const float h = 40;
  EXPECT_FLOAT_EQ(Layout::TargetChipCurrentSlotSize(h), 46);
  // 46 is 40 * 1.15, the slot's height.
  EXPECT_FLOAT_EQ(Layout::TargetChipFontSize(h), 46 * 0.76f);
  EXPECT_FLOAT_EQ(Layout::TargetChipNeighborFontSize(h), 46 * 0.76f * 0.32f);
  EXPECT_FLOAT_EQ(Layout::TargetChipNeighborFontSize(10), 8);  // never below 8
  // An empty value (position-only targets) keeps a square slot; two characters widen it.
  EXPECT_FLOAT_EQ(Layout::TargetChipCurrentSlotWidth(h, std::string_view("")), 46);
  EXPECT_FLOAT_EQ(Layout::TargetChipCurrentSlotWidth(h, std::string_view("7")), 46);
  // Two characters at 0.62 each: 2 * 0.62 = 1.24 slot heights.
  EXPECT_NEAR(Layout::TargetChipCurrentSlotWidth(h, std::string_view("12")) / 46, 1.24f, 1e-4f);
  EXPECT_FLOAT_EQ(Layout::EstimateChipTextWidth("", 20), 0);
  EXPECT_FLOAT_EQ(Layout::EstimateChipTextWidth("...12", 20), 5 * 0.62f * 20);
  // The negative side counts as zero: 8 + 10 + 46 + 0 + 8.
  EXPECT_FLOAT_EQ(Layout::TargetChipGroupContentWidth(10, 46, -5, 8), 72);
  // 10 * 0.12 is 1.2, under the horizontal floor of 4; the next line meets the vertical floor of
  // 2.
  EXPECT_FLOAT_EQ(Layout::TargetChipLabelPadding(10, 10).x, 4);
  EXPECT_FLOAT_EQ(Layout::TargetChipLabelPadding(100, 10).y, 2);
  // 43.2 is 4.5 percent of 960, so this line changes with the bar's settings.
  EXPECT_FLOAT_EQ(Layout::BarHeightFromVirtualScreen(960), 43.2f);
  EXPECT_FLOAT_EQ(Layout::BarHeightFromVirtualScreen(0), 1);
}

TEST(TargetChipSizes, TheRootIsCentredAndNeverWiderThanItsShare) {
  // Set up before the object is created, since the transform belongs to a game object of the
  // engine.
  testing::Harness harness;
  auto* rt = eng::GameObject::Create("Chip")->AddComponent<eng::RectTransform>();
  Layout::ApplyCenteredChipRoot(rt, 500, 540, 40, 46);
  // The wanted 500 exceeds the cap of 199.8.
  EXPECT_FLOAT_EQ(rt->sizeDelta().x, 0.37f * 540);
  EXPECT_FLOAT_EQ(rt->sizeDelta().y, 46);
  EXPECT_EQ(rt->anchorMin(), (eng::Vec2{0.5f, 0.5f}));
  // Empty content and a zero height both fall back to 1.
  Layout::ApplyCenteredChipRoot(rt, 0, 540, 40, 0);
  EXPECT_FLOAT_EQ(rt->sizeDelta().x, 1);
  EXPECT_FLOAT_EQ(rt->sizeDelta().y, 1);
}

TEST(TargetChipVisibility, HiddenWhileCreatingOrLearningOrWithoutTargets) {
  // The same mode is tried with and without a target, so that each half of the condition is seen
  // to count.
  EXPECT_TRUE(Layout::ShouldShowTargetChip(GameModeType::Vezuzazuv, true));
  EXPECT_FALSE(Layout::ShouldShowTargetChip(GameModeType::Vezuzazuv, false));
  EXPECT_FALSE(Layout::ShouldShowTargetChip(GameModeType::Hexcreator, true));
  EXPECT_FALSE(Layout::ShouldShowTargetChip(GameModeType::Tutorial, true));
  EXPECT_TRUE(Layout::ShouldShowLevelExpression(FieldSessionMode::GeneratedPlay));
  EXPECT_FALSE(Layout::ShouldShowLevelExpression(FieldSessionMode::OwnPlay));
  EXPECT_EQ(Layout::FormatLevelExpression(10), "L10");
}

}  // namespace
}  // namespace qm
