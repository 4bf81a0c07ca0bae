#pragma once

#include "engine/core/draw.h"

namespace qm {

class MyUtil {
 public:
  // Black text on light backgrounds, white on dark ones; the background's alpha is ignored.
  static eng::Color getOppositeBlackWhiteColor(const eng::Color& background);
};

}  // namespace qm
