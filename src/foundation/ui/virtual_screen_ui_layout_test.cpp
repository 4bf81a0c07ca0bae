/*
 * Checks the anchors on a landscape screen, where the column is narrower than the screen, and on a
 * portrait one, where it fills the width.
 */
#include "src/foundation/ui/virtual_screen_ui_layout.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/screen.h"
#include "engine/ui/rect_transform.h"

namespace qm {
namespace {

TEST(VirtualScreenUiLayout, SpansTheColumn) {
  eng::Engine engine;
  eng::Screen::Set(1920, 1080, 0);
  eng::RectTransform* rect = eng::CreateUiObject("Bar", static_cast<eng::GameObject*>(nullptr));
  // Non-zero offsets first, so the zeros below must come from the call.
  rect->SetOffsetMin({5, 6});
  rect->SetOffsetMax({7, 8});
  VirtualScreenUiLayout::ApplyHorizontalBounds(rect, 0.83f, 0.875f, 100);
  // The column is 1080 wide here: (1920 - 1080) / 2 = 420 on the left and 420 + 1080 = 1500 on the
  // right.
  EXPECT_FLOAT_EQ(rect->anchorMin().x, 420.0f / 1920);
  EXPECT_FLOAT_EQ(rect->anchorMax().x, 1500.0f / 1920);
  EXPECT_FLOAT_EQ(rect->anchorMin().y, 0.83f);
  EXPECT_FLOAT_EQ(rect->anchorMax().y, 0.875f);
  EXPECT_EQ(rect->offsetMin(), (eng::Vec2{0, 0}));
  EXPECT_EQ(rect->offsetMax(), (eng::Vec2{0, 0}));

  eng::Screen::Set(1080, 1920, 0);
  VirtualScreenUiLayout::ApplyHorizontalBounds(rect, 0, 1, 100);
  EXPECT_FLOAT_EQ(rect->anchorMin().x, 0);
  EXPECT_FLOAT_EQ(rect->anchorMax().x, 1);
  VirtualScreenUiLayout::ApplyHorizontalBounds(nullptr, 0, 1, 100);  // ignored
}

}  // namespace
}  // namespace qm
