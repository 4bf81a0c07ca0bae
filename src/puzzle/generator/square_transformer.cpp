/*
 * Passes a point through the cascade, each element working on the result of the one before. Sums
 * are formed in 64 bits and cut to 32 by Wrap after each element, so INT_MAX moved by 1 becomes
 * INT_MIN.
 */
#include "src/puzzle/generator/square_transformer.h"

namespace qm {
namespace {

// C++20 makes the narrowing conversion wrap.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(v); }

}  // namespace

void SquareTransformer::addTransformElement(SquareTransformType type, int32_t x, int32_t y) {
  cascade_.push_back({type, x, y});
}

GridIndex SquareTransformer::doTransform(int32_t x, int32_t y) const {
  int64_t px = x;
  int64_t py = y;
  for (const TransformElement& e : cascade_) {
    switch (e.type) {
      case SquareTransformType::Rotate90AroundPoint: {
        // Both new coordinates need both old ones, so px is replaced last. About (1,1), (3,1)
        // gives x = 1 + 1 - 1 = 1 and y = 1 + 3 - 1 = 3.
        const int64_t turnedX = int64_t{e.x} + e.y - py;
        py = Wrap(int64_t{e.y} + px - e.x);
        px = Wrap(turnedX);
        break;
      }
      case SquareTransformType::MoveByVector:
        px = Wrap(px + e.x);
        py = Wrap(py + e.y);
        break;
      case SquareTransformType::FlipAroundHorizontalAxis:
        py = Wrap(2 * int64_t{e.y} - py);
        break;
      case SquareTransformType::FlipAroundVerticalAxis:
        px = Wrap(2 * int64_t{e.x} - px);
        break;
    }
  }
  return {static_cast<int>(px), static_cast<int>(py)};
}

}  // namespace qm
