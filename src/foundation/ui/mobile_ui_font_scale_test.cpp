/*
 * Checks font sizes against worked values for several screens, and that applying one to a label
 * fixes it there. The functions read the screen, the shared body-size source and the standard game
 * settings, so each test first sets what it relies on. The fixture then restores the screen and
 * the source.
 */
#include "src/foundation/ui/mobile_ui_font_scale.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"

namespace qm {
namespace {

class MobileUiFontScaleTest : public ::testing::Test {
 protected:
  // The screen is saved before a test body can change it, and the destructor puts it back even
  // after a failure. The null source brings body size 22 back.
  MobileUiFontScaleTest() : width_(eng::Screen::width()), height_(eng::Screen::height()), dpi_(eng::Screen::dpi()) {}
  ~MobileUiFontScaleTest() override {
    eng::Screen::Set(width_, height_, dpi_);
    MobileUiFontScale::SetStyleBodyFontSizeSource(nullptr);
  }

 private:
  int width_, height_;
  float dpi_;
};

TEST_F(MobileUiFontScaleTest, ScaledFontSize) {
  struct Case {
    float dpi, base, size;
  };
  // A size divided by its base shows the scale: 2 at 320 dpi, 1.5 at both 240 and 120 dpi, and 2
  // when the density is 0. The rows ending in 56 are capped.
  for (const Case& c : {
           Case{320, 22, 44}, Case{640, 22, 56},
           Case{480, 22, 56},  // the reference phone at 480 dpi: button font 56 (body 58, title 60)
           Case{240, 22, 33},  // at 240 dpi: button font 33 (body 35, title 37)
           Case{0, 10, 20},    Case{120, 10, 15},
           Case{320, 0, 44},   // no base size: the style's body size 22
           Case{320, -4, 44},
       }) {
    eng::Screen::Set(1080, 1920, c.dpi);
    EXPECT_FLOAT_EQ(MobileUiFontScale::ScaledTmpFontSize(c.base), c.size) << c.dpi << " " << c.base;
  }
}

TEST_F(MobileUiFontScaleTest, StyleBodySizeSource) {
  eng::Screen::Set(1080, 1920, 160);
  MobileUiFontScale::SetStyleBodyFontSizeSource([] { return 30.0f; });
  // At 160 dpi the scale is 1.5, so the source's 30 gives 45. The explicit base 10 bypasses the
  // source and gives 15.
  EXPECT_FLOAT_EQ(MobileUiFontScale::ScaledTmpFontSize(0), 45);
  EXPECT_FLOAT_EQ(MobileUiFontScale::ScaledTmpFontSize(10), 15);
  MobileUiFontScale::SetStyleBodyFontSizeSource(nullptr);
  EXPECT_FLOAT_EQ(MobileUiFontScale::ScaledTmpFontSize(0), 33);
}

TEST_F(MobileUiFontScaleTest, ButtonFontForTheColumn) {
  struct Case {
    float dpi, w, h, size;
  };
  // The screen stays 1080 x 1920, so the 300 x 600 row shows that the passed size decides. Its
  // scale of 1 gives 22, raised to 29.7; scales 1.5 and 2 give 33 and 44.
  for (const Case& c : {
           Case{640, 300, 600, 29.7f},      // column scale 1
           Case{420, 1080, 1920, 56},  // 22 x 2.625 capped
           Case{240, 1080, 1920, 33},
           Case{0, 1080, 1920, 44},
       }) {
    eng::Screen::Set(1080, 1920, c.dpi);
    EXPECT_FLOAT_EQ(MobileUiFontScale::ScaledTmpFontSizeForVirtualScreen(100, c.w, c.h), c.size)
        << c.dpi << " " << c.w << "x" << c.h;
  }
  // Without a size the current screen is used.
  eng::Screen::Set(300, 600, 640);
  // The width of 0 discards the valid height too, and the 300 x 600 screen gives 29.7 as in the
  // first row above.
  EXPECT_FLOAT_EQ(MobileUiFontScale::ScaledTmpFontSizeForVirtualScreen(100, 0, 1920), 29.7f);
}

TEST_F(MobileUiFontScaleTest, FontFromControlHeight) {
  // FontSizeFromControlHeight takes the ratio from the shared settings, not from a parameter, so
  // it is fixed there.
  GameSettings::Standard().MinimalYXRatioPercent = 100;
  eng::Screen::Set(1080, 1920, 0);  // button font for the column 44
  // 0.32 x 40 = 12.8 is raised to 16.5, 0.32 x 100 = 32 stays, and 0.32 x 200 = 64 is cut to 44.
  EXPECT_FLOAT_EQ(MobileUiFontScale::FontSizeFromControlHeight(40), 16.5f);
  EXPECT_FLOAT_EQ(MobileUiFontScale::FontSizeFromControlHeight(100), 32);
  EXPECT_FLOAT_EQ(MobileUiFontScale::FontSizeFromControlHeight(200), 44);
  eng::Screen::Set(300, 600, 640);  // button font for the column 29.7
  EXPECT_FLOAT_EQ(MobileUiFontScale::FontSizeFromControlHeight(100), 29.7f);
}

TEST_F(MobileUiFontScaleTest, FixesALabelsSize) {
  eng::Engine engine;
  eng::Screen::Set(1080, 1920, 240);
  auto* label = eng::CreateUiObject("Label", static_cast<eng::GameObject*>(nullptr))
                    ->gameObject()
                    ->AddComponent<eng::UiText>();
  // Automatic sizing and a red colour come first, so the checks can tell that the one is switched
  // off and the other is kept.
  label->SetAutoSize(true);
  label->SetColor({1, 0, 0, 1});
  MobileUiFontScale::ApplyTmpLabel(label, 22, std::nullopt);
  EXPECT_FALSE(label->autoSize());
  EXPECT_FLOAT_EQ(label->fontSize(), 33);
  EXPECT_FLOAT_EQ(label->fontSizeMin(), 33);
  EXPECT_FLOAT_EQ(label->fontSizeMax(), 33);
  EXPECT_EQ(label->color(), (eng::Color{1, 0, 0, 1}));
  MobileUiFontScale::ApplyTmpLabel(label, 10, eng::Color{0, 0, 1, 1});
  EXPECT_FLOAT_EQ(label->fontSize(), 15);
  EXPECT_EQ(label->color(), (eng::Color{0, 0, 1, 1}));
  MobileUiFontScale::ApplyTmpLabel(nullptr, 22, std::nullopt);
}

}  // namespace
}  // namespace qm
