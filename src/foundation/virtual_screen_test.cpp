/*
 * Checks the column geometry, the canvas conversions and the density scales against tables of
 * worked values. Tests that pass sizes straight to the functions are plain, while those that
 * depend on the current screen change it through eng::Screen::Set and use a fixture that puts it
 * back.
 */
#include "src/foundation/virtual_screen.h"

#include <gtest/gtest.h>

#include "engine/platform/screen.h"
#include "src/foundation/mobile_ui_dpi_scale.h"

namespace qm {
namespace {

// The screen is shared state, so its size and density are saved before the test body and restored
// in the destructor, which also runs after a failed assertion. Otherwise a size set here would
// reach later tests.
class CurrentScreenTest : public ::testing::Test {
 protected:
  CurrentScreenTest() : width_(eng::Screen::width()), height_(eng::Screen::height()), dpi_(eng::Screen::dpi()) {}
  ~CurrentScreenTest() override { eng::Screen::Set(width_, height_, dpi_); }

 private:
  int width_, height_;
  float dpi_;
};

TEST(VirtualScreen, ColumnTable) {
  struct Case {
    float w, h, ratio;
    float left, right;
    bool margins;
  };
  // In the row with ratio 200, 1080 x 1920 gives a height of 178 percent of the width, which is
  // too little, so the column shrinks to 1920 * 100 / 200 = 960 and leaves 60 on both sides.
  for (const Case& c : {
           Case{1080, 1920, 100, 0, 1080, false},
           Case{1920, 1080, 100, 420, 1500, true},
           Case{2400, 1080, 100, 660, 1740, true},
           Case{2560, 1600, 100, 480, 2080, true},
           Case{1000, 1000, 100, 0, 1000, false},  // exactly as high as wide
           Case{0, 0, 0, 0, 1, false},              // everything raised to 1
           Case{1080, 1920, 200, 60, 1020, true},   // a taller design ratio narrows a phone too
           Case{1080, 1920, -5, 0, 1080, false},
       }) {
    const VirtualScreenRect vs = VirtualScreen::Compute(c.w, c.h, c.ratio);
    // Names the failing row, since the expectations below share their line numbers across the
    // whole table.
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " r" << c.ratio);
    EXPECT_FLOAT_EQ(vs.Left(), c.left);
    EXPECT_FLOAT_EQ(vs.Right(), c.right);
    EXPECT_EQ(vs.Bottom(), 0);
    EXPECT_FLOAT_EQ(vs.Top(), std::max(c.h, 1.0f));
    EXPECT_FLOAT_EQ(vs.PhysicalWidth(), std::max(c.w, 1.0f));
    EXPECT_FLOAT_EQ(vs.PhysicalHeight(), std::max(c.h, 1.0f));
    EXPECT_EQ(vs.UsesSideMargins(), c.margins);
  }
}

TEST(VirtualScreen, DerivedValues) {
  const VirtualScreenRect vs = VirtualScreen::Compute(1920, 1080, 100);
  EXPECT_FLOAT_EQ(vs.Width(), 1080);
  EXPECT_FLOAT_EQ(vs.Height(), 1080);
  EXPECT_FLOAT_EQ(vs.LeftMarginWidth(), 420);
  EXPECT_FLOAT_EQ(vs.RightMarginWidth(), 420);
  EXPECT_FLOAT_EQ(vs.NormalizedLeft(), 420.0f / 1920);
  EXPECT_FLOAT_EQ(vs.NormalizedRight(), 1500.0f / 1920);
  // The column is centred, so its middle is also the middle of the screen.
  EXPECT_FLOAT_EQ(vs.NormalizedX(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(vs.NormalizedX(0), vs.NormalizedLeft());
  EXPECT_FLOAT_EQ(vs.NormalizedX(1), vs.NormalizedRight());
}

TEST_F(CurrentScreenTest, ComputeCurrentUsesTheScreenSize) {
  eng::Screen::Set(2400, 1080, 0);
  const VirtualScreenRect vs = VirtualScreen::ComputeCurrent(100);
  EXPECT_FLOAT_EQ(vs.Left(), 660);
  EXPECT_FLOAT_EQ(vs.Right(), 1740);
}

TEST(VirtualScreenMetrics, CanvasScaleFactor) {
  EXPECT_FLOAT_EQ(VirtualScreenMetrics::ComputeCanvasScaleFactor(1080, 1920), 1);
  EXPECT_FLOAT_EQ(VirtualScreenMetrics::ComputeCanvasScaleFactor(2160, 3840), 2);
  // The width ratio is 2560 / 1080 = 2.370 and the height ratio 1600 / 1920 = 0.833; with match
  // 0.5 the factor is the square root of their product, 1.4055.
  EXPECT_NEAR(VirtualScreenMetrics::ComputeCanvasScaleFactor(2560, 1600), 1.4055, 1e-4);
  EXPECT_FLOAT_EQ(VirtualScreenMetrics::ComputeCanvasScaleFactor(0, -3),
                  VirtualScreenMetrics::ComputeCanvasScaleFactor(1, 1));
}

// The dialog metrics' heights and paddings on the reference phone (at 480 and 240 dpi alike) and on
// a wide tablet.
TEST_F(CurrentScreenTest, DialogMetricExamples) {
  struct Case {
    float w, h, percent, height;
  };
  // On the tablet, 7 percent of 1600 pixels is 112, and 112 / 1.4055 gives 79.69 canvas units.
  for (const Case& c : {
           Case{1080, 1920, 7, 134.4f}, Case{1080, 1920, 1, 19.2f},   Case{1080, 1920, 40, 768},
           Case{1080, 1920, 4, 76.8f},  Case{1080, 1920, 5, 96},      Case{1080, 1920, 3.5f, 67.2f},
           Case{2560, 1600, 7, 79.69f}, Case{2560, 1600, 1, 11.38f},  Case{2560, 1600, 40, 455.37f},
       }) {
    // The same height is expected at both densities, so a dependence on dpi would show up here.
    for (float dpi : {480.0f, 240.0f}) {
      eng::Screen::Set(static_cast<int>(c.w), static_cast<int>(c.h), dpi);
      const VirtualScreenRect vs = VirtualScreen::ComputeCurrent(100);
      EXPECT_NEAR(VirtualScreenMetrics::HeightLayoutUnits(c.percent, vs, c.w, c.h), c.height, 0.01)
          << c.w << "x" << c.h << " " << c.percent << "% at " << dpi;
    }
  }
  EXPECT_NEAR(VirtualScreenMetrics::WidthCanvasUnits(3.5f, VirtualScreen::Compute(1080, 1920, 100)), 37.8, 1e-4);
  // The column takes 1600 of 2560 pixels, so 3.5 percent of it is 0.625 * 1080 * 0.035 = 23.625.
  EXPECT_NEAR(VirtualScreenMetrics::WidthCanvasUnits(3.5f, VirtualScreen::Compute(2560, 1600, 100)), 23.625, 1e-4);
}

TEST_F(CurrentScreenTest, DensityScale) {
  struct Case {
    float dpi, scale;
  };
  // The positive densities follow dpi / 160 held between 1.5 and 3: 420 gives 2.625, 120 is raised
  // to 1.5 and 640 lowered to 3. Zero and negative densities are expected to give 2.
  for (const Case& c : {Case{0, 2}, Case{-10, 2}, Case{120, 1.5f}, Case{240, 1.5f}, Case{320, 2}, Case{420, 2.625f},
                        Case{480, 3}, Case{640, 3}}) {
    eng::Screen::Set(1080, 1920, c.dpi);
    EXPECT_FLOAT_EQ(MobileUiDpiScale::ComputeScale(), c.scale) << c.dpi;
  }
}

TEST_F(CurrentScreenTest, ColumnScale) {
  struct Case {
    float dpi, w, h, scale;
  };
  for (const Case& c : {
           Case{420, 1080, 1920, 2.625f},  // density is the smaller
           Case{640, 1080, 1920, 2.7f},    // column width over 400 is the smaller
           Case{640, 300, 600, 1},         // raised to the lower bound
           Case{640, 2560, 1600, 3},       // 1600-pixel column, capped
       }) {
    // Just the density matters here: the size under test goes in as arguments and differs from the
    // screen's in the last two rows.
    eng::Screen::Set(1080, 1920, c.dpi);
    EXPECT_FLOAT_EQ(MobileUiDpiScale::ComputeScaleForVirtualScreen(c.w, c.h, 100), c.scale)
        << c.dpi << " " << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace qm
