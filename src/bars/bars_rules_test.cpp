// The bars' pure rules: the shared font rules, the awards display list and the collectibles cache.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/ui/ui_text.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/game_message_bar_text_fit.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "testing/harness.h"

namespace qm {
namespace {

using Fit = GameMessageBarTextFit;

TEST(BarTextFit, SizesAndLimits) {
  // Four cases of the caption rule: a control height of 20 brings a size of 30 down to 17 and
  // leaves 12 alone, a height of 0.5 sets no limit, and a size of 4 is raised to 8.
  EXPECT_FLOAT_EQ(Fit::CaptionFontSizeForControlHeight(30, 20), 17);
  EXPECT_FLOAT_EQ(Fit::CaptionFontSizeForControlHeight(12, 20), 12);
  EXPECT_FLOAT_EQ(Fit::CaptionFontSizeForControlHeight(30, 0.5f), 30);
  EXPECT_FLOAT_EQ(Fit::CaptionFontSizeForControlHeight(4, 20), 8);
  // The tolerance belongs to the fitting side: 101 against 100 plus 1 still fits, and the
  // slightest excess scrolls.
  EXPECT_FALSE(Fit::NeedsHorizontalScroll(101, 100, 1));
  EXPECT_TRUE(Fit::NeedsHorizontalScroll(101.01f, 100, 1));
  EXPECT_FLOAT_EQ(Fit::RepresentationTooltipMaxWidth(300), 280);
  // 594 is 55 percent of 1080. The same share of 300 would be 165, so narrow and negative widths
  // end at 280.
  EXPECT_FLOAT_EQ(Fit::RepresentationTooltipMaxWidth(1080), 594);
  EXPECT_FLOAT_EQ(Fit::RepresentationTooltipMaxWidth(-5), 280);
  EXPECT_FLOAT_EQ(Fit::ScaledFontSizeMax(), MobileUiFontScale::ScaledTmpFontSize(22));
  EXPECT_FLOAT_EQ(Fit::RepresentationDropdownItemHeight(2), Fit::ScaledFontSizeMin() + 4);
}

TEST(BarTextFit, StylesSetTheirSizesAndIgnoreAMissingLabel) {
  // These calls have no expectations; the test fails here if one of them touches the null label.
  Fit::ApplyBaseTextStyle(nullptr);
  Fit::ApplyAutoSizeRange(nullptr);
  Fit::LockToMinFontSize(nullptr);
  Fit::ApplyRepresentationCaptionStyle(nullptr, {}, 20);
  Fit::ApplyLevelExpressionStyle(nullptr, {}, 20);
  Fit::ApplyRepresentationCodeStyle(nullptr, {}, 20, eng::UiText::OverflowMode::Overflow);
  Fit::ApplyRepresentationDropdownItemStyle(nullptr, {}, 20);

  testing::Harness harness;
  eng::GameObject* object = eng::GameObject::Create("Label");
  auto* label = object->AddComponent<eng::UiText>();
  Fit::ApplyAutoSizeRange(label);
  EXPECT_TRUE(label->autoSize());
  EXPECT_FLOAT_EQ(label->fontSizeMin(), Fit::ScaledFontSizeMin());
  EXPECT_FLOAT_EQ(label->fontSizeMax(), Fit::ScaledFontSizeMax());
  EXPECT_FALSE(label->wordWrap());
  EXPECT_TRUE(label->font());
  // Follows the auto-size call on the same label on purpose, to show that locking switches
  // auto-size off again.
  Fit::LockToMinFontSize(label);
  EXPECT_FALSE(label->autoSize());
  EXPECT_FLOAT_EQ(label->fontSize(), Fit::ScaledFontSizeMin());
  Fit::ApplyRepresentationCaptionStyle(label, {eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle}, 5);
  EXPECT_EQ(label->overflowMode(), eng::UiText::OverflowMode::Ellipsis);
  // A height of 5 still ends at 8, the lower limit checked for the caption rule above.
  EXPECT_FLOAT_EQ(label->fontSizeMax(), 8);
  Fit::ApplyRepresentationCodeStyle(label, {}, 6, eng::UiText::OverflowMode::Clip);
  EXPECT_FLOAT_EQ(label->fontSize(), 10);
  EXPECT_FALSE(label->raycastTarget());
  eng::Destroy(object);
}

// The name repeats the code, and fields not set here keep their defaults.
CollectibleEntry Entry(const std::string& code, int rating, int quantity) {
  CollectibleEntry e;
  e.code = code;
  e.name = code;
  e.rating = rating;
  e.quantity = quantity;
  return e;
}

// Keeps the order, so one comparison checks both which entries remain and how they are sorted.
std::vector<std::string> Codes(const std::vector<CollectibleEntry>& entries) {
  std::vector<std::string> codes;
  for (const auto& e : entries) codes.push_back(e.code);
  return codes;
}

TEST(AwardsDisplay, CoinsComeFirstClampedAndNoCoinOrEmptyEntryFollows) {
  // The two spellings of coins check that the match ignores case, and the quantities 0 and -1
  // check that such entries are dropped. That leaves ruby and laurel behind the coin row.
  const std::vector<CollectibleEntry> earned = {Entry("ruby", 1, 2), Entry("Coins", 2, 5), Entry("COINS", 3, 1),
                                                Entry("emerald", 4, 0), Entry("crown", 5, -1), Entry("laurel", 6, 1)};
  const struct {
    int64_t score;
    int32_t shown;
  } scores[] = {{0, 0}, {-40, 0}, {1234, 1234}, {int64_t{3} << 32, std::numeric_limits<int32_t>::max()}};
  for (const auto& s : scores) {
    const auto list = AwardsDisplayList::Build(earned, s.score);
    EXPECT_EQ(Codes(list), (std::vector<std::string>{"coins", "ruby", "laurel"}));
    EXPECT_EQ(list.front().quantity, s.shown) << s.score;
    // The lowest possible rating puts the coin row at the front of an ascending order.
    EXPECT_EQ(list.front().rating, std::numeric_limits<int32_t>::min());
  }
  EXPECT_EQ(Codes(AwardsDisplayList::Build({}, 5)), (std::vector<std::string>{"coins"}));
}

TEST(AwardsDisplay, CountWidthGrowsWithTheDigits) {
  // One digit would need 20 * 0.62 = 12.4, so the size itself is the smallest width.
  EXPECT_FLOAT_EQ(AwardsBarLayout::CountWidth(20, 0), 20);
  EXPECT_FLOAT_EQ(AwardsBarLayout::CountWidth(20, 123), 20 * 0.62f * 3);
  // The minus sign takes no room: -123 is as wide as 123, 37.2 at size 20.
  EXPECT_FLOAT_EQ(AwardsBarLayout::CountWidth(20, -123), 20 * 0.62f * 3);
  EXPECT_FLOAT_EQ(AwardsBarLayout::CountWidth(0.5f, 7), 1);
  // A bright background gets black digits and a dark one white digits.
  EXPECT_EQ(AwardsBarLayout::CountTextColor({0.9f, 0.9f, 0.2f, 1}), (eng::Color{0, 0, 0, 1}));
  EXPECT_EQ(AwardsBarLayout::CountTextColor({0.1f, 0.2f, 0.3f, 1}), (eng::Color{1, 1, 1, 1}));
}

TEST(AwardsCache, GrantedAwardsAddUpOrJoinAtRatingZero) {
  // The cache is static and shared between tests, so it is emptied before and after.
  AwardsBarController::ResetCacheForTests();
  AwardsBarController::ApplyGrantedAward("ruby", 0);
  AwardsBarController::ApplyGrantedAward("", 3);
  EXPECT_TRUE(AwardsBarController::CachedEntries().empty());
  AwardsBarController::ApplyGrantedAward("ruby", 2);
  AwardsBarController::ApplyGrantedAward("ruby", 1);
  ASSERT_EQ(AwardsBarController::CachedEntries().size(), 1u);
  EXPECT_EQ(AwardsBarController::CachedEntries()[0].quantity, 3);
  EXPECT_EQ(AwardsBarController::CachedEntries()[0].name, "ruby");
  EXPECT_EQ(AwardsBarController::CachedEntries()[0].rating, 0);
  // Codes in the cache are matched with their case, unlike the coin check in the display list, so
  // this adds a second entry.
  AwardsBarController::ApplyGrantedAward("Ruby", 1);
  EXPECT_EQ(AwardsBarController::CachedEntries().size(), 2u);
  // The entry already holds 3, so a plain addition would overflow; the sum has to stop at the
  // maximum.
  AwardsBarController::ApplyGrantedAward("ruby", std::numeric_limits<int32_t>::max());
  for (const auto& e : AwardsBarController::CachedEntries()) {
    if (e.code == "ruby") {
      EXPECT_EQ(e.quantity, std::numeric_limits<int32_t>::max());
    }
  }
  AwardsBarController::ResetCacheForTests();
}

}  // namespace
}  // namespace qm
