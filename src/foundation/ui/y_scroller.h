#pragma once

// Drags a user-interface rectangle vertically with the primary pointer and moves it with the
// scroll wheel. Scene data decides which objects carry it.

#include "engine/core/object.h"
#include "engine/ui/ui_math.h"

namespace eng {
class RectTransform;
}

namespace qm {

class YScroller final : public eng::Component {
 public:
  static constexpr float MOVE_FACTOR = 1;
  static constexpr float SCROLL_FACTOR = 10;

  void Start() override;
  void Update() override;

 private:
  eng::RectTransform* rect = nullptr;
  eng::Vec2 pressPointer;
  float pressAnchoredY = 0;
};

}  // namespace qm
