/*
 * Checks the bar's geometry and user text as plain arithmetic, with no scene built. Expected
 * fractions are mostly written in bar heights over bar width, so a changed constant in the layout
 * shows up as a changed factor here. Degenerate sizes, such as zero width or negative height, are
 * covered beside the ordinary ones.
 */
#include "src/bars/upper_menu_layout.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/world/sprite.h"

namespace qm {
namespace {

// The slots come from chains of float subtractions, so they are compared within 1e-5 instead of
// exactly; `what` names the failing slot.
void ExpectSlot(UpperMenuSlot got, float from, float to, const char* what) {
  EXPECT_NEAR(got.from, from, 1e-5f) << what;
  EXPECT_NEAR(got.to, to, 1e-5f) << what;
}

TEST(UpperMenuActionLayout, FiveSlotsFromTheRightEdge) {
  // Neighbours are 0.06 + 0.025 = 0.085 apart. The mailbox has index 4, so its right edge is 1 - 4
  // * 0.085 = 0.66 and its left edge 0.60.
  ExpectSlot(UpperMenuActionLayout::MenuSlot, 0.94f, 1.0f, "menu");
  ExpectSlot(UpperMenuActionLayout::GameManagerSlot, 0.855f, 0.915f, "games");
  ExpectSlot(UpperMenuActionLayout::SettingsSlot, 0.77f, 0.83f, "settings");
  ExpectSlot(UpperMenuActionLayout::LoginSlot, 0.685f, 0.745f, "account");
  ExpectSlot(UpperMenuActionLayout::MailboxSlot, 0.60f, 0.66f, "mailbox");
}

TEST(UpperMenuLevelLayout, TheLeftSideIsMeasuredInBarHeights) {
  // A 540 x 48 bar: one bar height is 48 / 540 of its width.
  const float w = 540, h = 48, unit = h / w;
  EXPECT_FLOAT_EQ(UpperMenuLevelLayout::HeightToWidth(w, h, 2), 2 * unit);
  // A negative height counts as 0 and does not give a negative length.
  EXPECT_FLOAT_EQ(UpperMenuLevelLayout::HeightToWidth(w, -5, 2), 0);
  EXPECT_FLOAT_EQ(UpperMenuLevelLayout::HeightToWidth(0, 10, 1), 10);  // width at least 1
  ExpectSlot(UpperMenuLevelLayout::OnlineSlot(w, h), 1.12f * unit, 1.70f * unit, "online");

  struct Case {
    const char* what;
    float width, height;
    bool portrait;
    float from, to;
  };
  const float wide = 1600, low = 45;
  // In portrait the left items end at 1.82 * 48 / 540 = 0.162, so the 0.55 bound decides. In
  // landscape 45 / 1600 is 0.028, and the label runs from 0.051 to 0.595.
  for (const Case& c : {
           // Clear of a camera cut-out, and 0.18 bar heights left of the toggle.
           Case{"portrait", w, h, true, 0.55f, 1 - unit - 0.18f * unit},
           // 0.18 bar heights left of the mailbox slot.
           Case{"landscape", wide, low, false, 1.82f * low / wide, 0.60f - 0.18f * low / wide},
           // A bar too short for the left side: the label shrinks to nothing at its left edge.
           Case{"cramped", 100, 40, false, 1.82f * 0.4f, 1.82f * 0.4f},
       }) {
    ExpectSlot(UpperMenuLevelLayout::UserSlot(c.width, c.height, c.portrait), c.from, c.to, c.what);
  }
  EXPECT_FLOAT_EQ(UpperMenuLevelLayout::RightControlLeftFraction(false, w, h), 0.60f);
  EXPECT_FLOAT_EQ(UpperMenuLevelLayout::RightControlLeftFraction(true, w, h), 1 - unit);
  EXPECT_FLOAT_EQ(UpperMenuLevelLayout::PortraitUserFontSizeMax(96), 76.8f);
  // 0.8 * 2 = 1.6 is raised to the smallest label size.
  EXPECT_FLOAT_EQ(UpperMenuLevelLayout::PortraitUserFontSizeMax(2), 5);
}

TEST(UpperMenuPortraitLayout, TheDropdownHoldsFiveDoubleHeightButtons) {
  // The width is 0.12 of the bar, 129.6 of 1080, and the height is two bar heights; five such
  // buttons make 960.
  const UpperMenuPortraitLayout::Size button = UpperMenuPortraitLayout::ButtonSize(1080, 96);
  EXPECT_FLOAT_EQ(button.width, 129.6f);
  EXPECT_FLOAT_EQ(button.height, 192);
  EXPECT_FLOAT_EQ(UpperMenuPortraitLayout::DropdownHeight(button.height), 960);
  EXPECT_FLOAT_EQ(UpperMenuPortraitLayout::ToggleButtonSize(96).width, 96);
  EXPECT_FLOAT_EQ(UpperMenuPortraitLayout::ToggleButtonSize(0).height, 1);
  EXPECT_TRUE(UpperMenuPortraitLayout::ShouldUsePortraitDropdownNow(540, 960));
  EXPECT_FALSE(UpperMenuPortraitLayout::ShouldUsePortraitDropdownNow(800, 800));  // square is landscape
  EXPECT_FALSE(UpperMenuPortraitLayout::ShouldUsePortraitDropdownNow(1600, 900));
}

TEST(UpperMenuGameLogoLayout, ASquareAtTheLeftAndThePictureOfTheEdition) {
  ExpectSlot(UpperMenuGameLogoLayout::Slot(540, 48), 0, 48.0f / 540, "logo");
  // Width 0 is divided as 1 and height -1 counts as 0, so the slot is empty at the left edge.
  ExpectSlot(UpperMenuGameLogoLayout::Slot(0, -1), 0, 0, "degenerate");
  const auto zintola = eng::LoadSprite("UpperMenu/logo_zintola_256x256");
  const auto pombrel = eng::LoadSprite("UpperMenu/logo_pombrel_256x256");
  const auto quelmira = eng::LoadSprite("UpperMenu/logo_quelmira_256x256");
  // Without this check three missing pictures would all be null, and the comparisons below would
  // hold without proving anything.
  ASSERT_TRUE(zintola && pombrel && quelmira);
  EXPECT_EQ(UpperMenuGameLogoLayout::SelectSprite("quelmira", zintola, pombrel, quelmira), quelmira);
  EXPECT_EQ(UpperMenuGameLogoLayout::SelectSprite("pombrel", zintola, pombrel, quelmira), pombrel);
  EXPECT_EQ(UpperMenuGameLogoLayout::SelectSprite("zintola", zintola, pombrel, quelmira), zintola);
  EXPECT_EQ(UpperMenuGameLogoLayout::SelectSprite("", zintola, pombrel, quelmira), zintola);
}

TEST(UpperMenuUserDisplay, AccountNameAnonymousNameInItalicsOrADash) {
  using eng::FontStyle;
  struct Case {
    bool loggedIn;
    const char* username;
    bool anonymous;
    const char *longName, *shortName;
    const char* text;
    FontStyle style;
  };
  // The rows follow the order of the choice: account first, then the dash for a player who is
  // neither logged in nor anonymous, then long name before short name. The last row keeps italics
  // even for the dash, because the style follows the anonymous branch and not the text.
  for (const Case& c : {
           Case{true, "mira", false, "", "", "mira", FontStyle::Normal},
           Case{true, "", false, "", "", "-", FontStyle::Normal},
           Case{true, "mira", true, "Mira#1", "Mira", "mira", FontStyle::Normal},  // the account wins
           Case{false, "", false, "Mira#1", "Mira", "-", FontStyle::Normal},
           Case{false, "", true, "Mira#1", "Mira", "Mira#1", FontStyle::Italic},
           Case{false, "", true, "", "Mira", "Mira", FontStyle::Italic},
           Case{false, "", true, "", "", "-", FontStyle::Italic},
       }) {
    const UpperMenuUserDisplay::Shown shown =
        UpperMenuUserDisplay::Resolve(c.loggedIn, c.username, c.anonymous, c.longName, c.shortName);
    EXPECT_EQ(shown.text, c.text) << c.username << "/" << c.longName << "/" << c.shortName;
    EXPECT_EQ(shown.style, c.style) << c.text;
  }
}

}  // namespace
}  // namespace qm
