/*
 * Compares RoundHalfEven with a table of exact halves and near-halves.
 */
#include "engine/core/rounding.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    double in, out;
  } rows[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
              {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {11.5, 12}, {7, 7}};
  // The -0.5 row yields negative zero, which compares equal to 0.
  for (const auto& r : rows) EXPECT_EQ(RoundHalfEven(r.in), r.out) << r.in;
}

}  // namespace
}  // namespace eng
