#pragma once

namespace eng {
class GameObject;
}

namespace qm {

class VirtualScreenWorldLayout {
 public:
  // Centres a world object of unit size on the current column and stretches it over the column's
  // world width and height; its z stays. Nothing without a target or a main camera.
  static void FitSpriteToVirtualScreen(eng::GameObject* target, float minimalYXRatioPercent);
};

}  // namespace qm
