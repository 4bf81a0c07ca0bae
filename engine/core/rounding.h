#pragma once

#include <cmath>

namespace eng {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4), whatever the
// floating-point rounding mode is.
inline double RoundHalfEven(double value) {
  const double rounded = std::round(value);
  if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
  return rounded;
}

}  // namespace eng
