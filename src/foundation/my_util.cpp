/*
 * Chooses opaque black or white text by comparing the summed colour channels with 1.5; exactly 1.5
 * gives white.
 */
#include "src/foundation/my_util.h"

namespace qm {

eng::Color MyUtil::getOppositeBlackWhiteColor(const eng::Color& background) {
  if (background.r + background.g + background.b > 1.5f) return eng::Color{0, 0, 0, 1};
  return eng::Color{1, 1, 1, 1};
}

}  // namespace qm
