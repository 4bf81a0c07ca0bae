/*
 * Runs a table of cascades through SquareTransformer and compares the resulting point, covering
 * each element type, the order of elements and wrapping at the int limit.
 */
#include "src/puzzle/generator/square_transformer.h"

#include <climits>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(SquareTransformerTest, AppliesTheCascadeInOrder) {
  struct Case {
    const char* name;
    std::vector<SquareTransformer::TransformElement> cascade;
    GridIndex from;
    GridIndex to;
  };
  using T = SquareTransformType;
  // The last but one case fixes the order: (0,0) moves to (1,0) and then turns to (0,1), while
  // turning first would end at (1,0). The 99s stand in the coordinate a flip must not read.
  const std::vector<Case> cases = {
      {"empty", {}, {3, 1}, {3, 1}},
      {"quarter turn", {{T::Rotate90AroundPoint, 1, 1}}, {3, 1}, {1, 3}},
      {"two quarter turns", {{T::Rotate90AroundPoint, 1, 1}, {T::Rotate90AroundPoint, 1, 1}}, {3, 1}, {-1, 1}},
      {"four quarter turns",
       {{T::Rotate90AroundPoint, 1, 1}, {T::Rotate90AroundPoint, 1, 1}, {T::Rotate90AroundPoint, 1, 1},
        {T::Rotate90AroundPoint, 1, 1}},
       {3, 1},
       {3, 1}},
      {"horizontal flip ignores x", {{T::FlipAroundHorizontalAxis, 99, 1}}, {4, 0}, {4, 2}},
      {"flip then move", {{T::FlipAroundHorizontalAxis, 0, 1}, {T::MoveByVector, 5, 3}}, {4, 0}, {9, 5}},
      {"vertical flip ignores y", {{T::FlipAroundVerticalAxis, 2, 99}}, {0, 7}, {4, 7}},
      {"move then turn", {{T::MoveByVector, 1, 0}, {T::Rotate90AroundPoint, 0, 0}}, {0, 0}, {0, 1}},
      {"wraps instead of overflowing", {{T::MoveByVector, 1, 0}}, {INT_MAX, 0}, {INT_MIN, 0}},
  };
  for (const Case& c : cases) {
    SquareTransformer transformer;
    for (const auto& e : c.cascade) transformer.addTransformElement(e.type, e.x, e.y);
    EXPECT_EQ(transformer.doTransform(c.from.x, c.from.y), c.to) << c.name;
    // The braces form a single argument, which selects the std::array overload; it must agree with
    // the two-argument one.
    EXPECT_EQ(transformer.doTransform({c.from.x, c.from.y}), c.to) << c.name;
    EXPECT_EQ(transformer.transformCascade().size(), c.cascade.size());
  }
}

}  // namespace
}  // namespace qm
