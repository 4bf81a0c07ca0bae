/*
 * Drives the scroller with scripted input and checks how far the rectangle moves from its start at
 * (5, 100).
 */
#include "src/foundation/ui/y_scroller.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "testing/harness.h"

namespace qm {
namespace {

class YScrollerTest : public ::testing::Test {
 protected:
  YScrollerTest() {
    rect = eng::CreateUiObject("List", static_cast<eng::GameObject*>(nullptr));
    rect->SetAnchoredPosition({5, 100});
    rect->gameObject()->AddComponent<YScroller>();
    // One frame lets Start run before the scripted input begins.
    h.Step();
  }
  qm::testing::Harness h{{.width = 540, .height = 960}};
  // Declared after the harness because it is built from the harness's engine.
  eng::InputSystem input{h.engine()};
  eng::RectTransform* rect = nullptr;
};

TEST_F(YScrollerTest, DragMovesOnlyVerticallyByThePointerTravel) {
  input.script().Drag({200, 300}, {260, 380}, 4);
  h.StepFrames(input.script().frames() + 1);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 5);
  // The pointer rises by 80, so 100 becomes 180; its 60 sideways are ignored.
  EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 180);
}

TEST_F(YScrollerTest, WheelMovesByTenTimesTheDeltaAgainstItsDirection) {
  input.script().Scroll({1, 2});
  h.StepFrames(2);
  // 5 - 10 x 1 = -5, and 100 - 10 x 2 = 80.
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -5);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 80);
}

}  // namespace
}  // namespace qm
