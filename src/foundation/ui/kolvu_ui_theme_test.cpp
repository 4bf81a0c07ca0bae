/*
 * Checks how style codes select a palette, when the theme signal fires, and what the drawing
 * helpers produce for circle sprites, caret widths and action buttons. The provider's style is
 * shared static state, so its tests run in a fixture that puts the classic style back afterwards.
 * The button test builds its objects inside a harness, while the sprite and caret tests call the
 * helpers directly.
 */
#include "src/foundation/ui/kolvu_ui_theme.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "testing/harness.h"

namespace qm {
namespace {

class StyleProviderTest : public ::testing::Test {
 protected:
  // Runs after a failed test as well, so a style chosen by one test cannot leak into the next.
  ~StyleProviderTest() override { KolvuUiStyleProvider::ApplyStyleCode("classic"); }
};

TEST_F(StyleProviderTest, StyleCodesPickTheirPalette) {
  struct Case {
    const char* code;
    const char* expectedCode;
    KolvuUiPalette palette;
  };
  // Matching is exact and case-sensitive: "Dark" falls back to classic just as the unknown "neon"
  // does. The first classic row follows "dynamic", so it passes only if the fallback replaces the
  // previous style.
  for (const Case& c : {Case{"dark", "dark", KolvuUiPalette::Dark()}, Case{"dynamic", "dynamic", KolvuUiPalette::Dynamic()},
                        Case{"", "classic", KolvuUiPalette::Classic()}, Case{"Dark", "classic", KolvuUiPalette::Classic()},
                        Case{"neon", "classic", KolvuUiPalette::Classic()}}) {
    KolvuUiStyleProvider::ApplyStyleCode(c.code);
    EXPECT_EQ(KolvuUiStyleProvider::CurrentStyleCode(), c.expectedCode) << c.code;
    EXPECT_EQ(KolvuUiStyleProvider::Current(), c.palette) << c.code;
  }
  EXPECT_EQ(KolvuUiPalette::Dark().ButtonText, (eng::Color{0.95f, 0.95f, 0.95f, 1}));
  EXPECT_EQ(KolvuUiPalette::Dark().TitleText, KolvuUiTheme::TitleText);
  EXPECT_EQ(KolvuUiPalette::Dynamic().ButtonBorder, (eng::Color{0.35f, 0.55f, 0.15f, 1}));
}

TEST_F(StyleProviderTest, SettingsAlwaysGiveTheClassicStyle) {
  // Both the provider and the settings say dark, so the classic result can only come from
  // ApplyFromGameSettings.
  KolvuUiStyleProvider::ApplyStyleCode("dark");
  GameSettings settings;
  settings.UiStyleCode = "dark";
  KolvuUiStyleProvider::ApplyFromGameSettings(settings);
  EXPECT_EQ(KolvuUiStyleProvider::CurrentStyleCode(), "classic");
  EXPECT_EQ(KolvuUiStyleProvider::Current(), KolvuUiPalette::Classic());
  // Base 0 reads the current style's body size, which must scale to the same result as an explicit
  // 22.
  EXPECT_EQ(MobileUiFontScale::ScaledTmpFontSize(0), MobileUiFontScale::ScaledTmpFontSize(22));
}

TEST_F(StyleProviderTest, ThemeChangedIsRaisedOnlyByApplyAndRefresh) {
  KolvuUiStyleProvider::ApplyAndRefresh();  // no subscribers: nothing happens
  int raised = 0;
  eng::Subscription sub = KolvuUiStyleProvider::ThemeChanged().Connect([&] { ++raised; });
  // Selecting a style swaps the palette silently; listeners hear of it once ApplyAndRefresh runs.
  KolvuUiStyleProvider::ApplyStyleCode("dark");
  EXPECT_EQ(raised, 0);
  KolvuUiStyleProvider::ApplyAndRefresh();
  EXPECT_EQ(raised, 1);
}

TEST(KolvuUgUiStylesTest, CircleSpritesCoverTheRightPixels) {
  // At diameter 1 the centre and the rim fall on the same pixel, which still has to be opaque.
  const auto dot = KolvuUgUiStyles::GetFilledCircleSprite(1);
  ASSERT_EQ(dot->texture()->width(), 1);
  EXPECT_EQ(dot->texture()->GetPixel(0, 0).a, 1);
  EXPECT_EQ(KolvuUgUiStyles::GetFilledCircleSprite(1), dot);  // cached

  const auto ring = KolvuUgUiStyles::GetCircleRingSprite(64, 4);
  EXPECT_EQ(ring->pixelsPerUnit(), 64);
  int wrong = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The middle of a 64-pixel square lies between pixels, at 31.5, so a ring 4 thick runs from
      // distance 31.5 - 4 = 27.5 to 31.5. Pixel (4, 32) is about 27.505 away and drawn; pixel (5,
      // 32), at about 26.505, is not.
      const float dist = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f);
      const bool expected = dist >= 27.5f && dist <= 31.5f;
      // Counts mismatches both ways, a missing pixel as well as a stray one, and only a full alpha
      // of 1 counts as drawn.
      wrong += (ring->texture()->GetPixel(x, y).a == 1) != expected;
    }
  }
  EXPECT_EQ(wrong, 0);
  // Thickness 0 is a hairline on the rim, below 0 nothing: neither is a filled disc.
  EXPECT_EQ(KolvuUgUiStyles::GetCircleRingSprite(64, 0)->texture()->GetPixel(32, 32).a, 0);
  EXPECT_EQ(KolvuUgUiStyles::GetCircleRingSprite(64, 0)->texture()->GetPixel(32, 0).a, 1);
  EXPECT_EQ(KolvuUgUiStyles::GetCircleRingSprite(64, -1)->texture()->GetPixel(32, 0).a, 0);
}

TEST(KolvuUgUiStylesTest, CaretWidthFollowsTheDensity) {
  struct Case {
    float scale;
    int width;
  };
  // The width steps from 3 to 4 above scale 2.3 and at the latest at 7/3, about 2.333; scale 3
  // still gives 4.
  for (const Case& c : {Case{1.5f, 3}, Case{2.3f, 3}, Case{7.0f / 3.0f, 4}, Case{3, 4}}) {
    EXPECT_EQ(KolvuUgUiStyles::InputCaretWidth(c.scale), c.width) << c.scale;
  }
}

TEST(KolvuUgUiStylesTest, ActionButtonWithoutImageGetsStatesAndLabelOnly) {
  qm::testing::Harness h;
  eng::RectTransform* rect = eng::CreateUiObject("Button", static_cast<eng::GameObject*>(nullptr));
  auto* button = rect->gameObject()->AddComponent<eng::Button>();
  // The label sits on a child object, so ApplyActionButton has to find it from the button alone.
  auto* label = eng::CreateUiObject("Text", rect)->gameObject()->AddComponent<eng::UiText>();
  KolvuUgUiStyles::ApplyActionButton(button);
  EXPECT_EQ(button->colors().normalColor, KolvuUiTheme::ButtonBackground);
  EXPECT_EQ(button->colors().pressedColor, KolvuUiTheme::ButtonBackgroundPressed);
  EXPECT_EQ(button->colors().disabledColor, KolvuUiTheme::ButtonBackgroundDisabled);
  EXPECT_EQ(label->color(), KolvuUiTheme::ButtonText);
  KolvuUgUiStyles::SuppressKeyboardSelectionTint(button);
  // With the selected colour equal to the normal one, a button that keeps the focus looks idle;
  // the hover colour must survive this step.
  EXPECT_EQ(button->colors().selectedColor, button->colors().normalColor);
  EXPECT_EQ(button->colors().highlightedColor, KolvuUiTheme::ButtonBackgroundHover);
  KolvuUgUiStyles::ApplyActionButton(nullptr);
}

}  // namespace
}  // namespace qm
