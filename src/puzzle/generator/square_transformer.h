#pragma once

// Moves, quarter turns and mirrors of square-grid indices, applied as one cascade; the generator
// places its source patterns and centres finished games with it.

#include <array>
#include <cstdint>
#include <vector>

#include "src/puzzle/board/square_util.h"

namespace qm {

enum class SquareTransformType : int32_t {
  Rotate90AroundPoint = 0,
  MoveByVector = 1,
  FlipAroundHorizontalAxis = 2,
  FlipAroundVerticalAxis = 3,
};

class SquareTransformer {
 public:
  struct TransformElement {
    SquareTransformType type = SquareTransformType::MoveByVector;
    int32_t x = 0;
    int32_t y = 0;
  };

  // Rotate90AroundPoint: the centre; MoveByVector: the vector; FlipAroundHorizontalAxis: the row
  // in y; FlipAroundVerticalAxis: the column in x.
  void addTransformElement(SquareTransformType type, int32_t x, int32_t y);
  // The elements in the order they were added. A quarter turn is counter-clockwise with rows
  // counted upward. Results wrap instead of overflowing.
  GridIndex doTransform(int32_t x, int32_t y) const;
  GridIndex doTransform(const std::array<int32_t, 2>& point) const { return doTransform(point[0], point[1]); }

  const std::vector<TransformElement>& transformCascade() const { return cascade_; }

 private:
  std::vector<TransformElement> cascade_;
};

}  // namespace qm
