#pragma once

// Sizes of the focus lens (the ring over the cell being edited) and of the target bullseye: both
// are scaled so that their ring runs through the corners of the cell.

#include <memory>

#include "engine/core/draw.h"
#include "engine/world/transform.h"

namespace eng {
class GameObject;
class Sprite;
}  // namespace eng

namespace qm {

class FocusLensGeometry {
 public:
  static constexpr float HexSpriteCircumradius = 0.5f;
  static constexpr float RingSpriteCircumradius = 0.35f;
  static constexpr float RingStrokeExtentFactor = 0.7f;
  static constexpr float TargetRingStrokeExtentFactor = 0.9f;
  static constexpr float RingOpacity = 0.5f;
  static constexpr int SortingOrder = 1000;
  static constexpr float TowardCameraLocalZ = -3.0f;
  static constexpr float FlatTopVertexStartAngleDeg = 0.0f;

  // The largest centre distance of the six vertices of a hexagon of circumradius 0.5 scaled by
  // (cellScale.x * f, cellScale.y * f).
  static float ComputeHexVertexRadiusWorld(float focusScaleFactor, eng::Vec3 cellScale);
  // The vertex radius over the ring's stroke radius (0.35 when it is not positive).
  static float ComputeFocusLensScale(float focusScaleFactor, eng::Vec3 cellScale,
                                     float ringStrokeRadius = RingSpriteCircumradius);
  // The larger half side of the picture times the factor; 0.35 without a picture or for a factor
  // that is not positive.
  static float ResolveRingStrokeRadius(const eng::Sprite* ringPicture, float extentFactor = RingStrokeExtentFactor);
  static float ResolveTargetRingStrokeRadius(const eng::Sprite* ringPicture) {
    return ResolveRingStrokeRadius(ringPicture, TargetRingStrokeExtentFactor);
  }
  static eng::Color WithRingOpacity(eng::Color color) {
    color.a = RingOpacity;
    return color;
  }
  // Shows the lens at local (0, 0, -3) with the colour at ring opacity and drawing order 1000.
  static void ShowForPlay(eng::GameObject* lens, eng::Color color);
  static void SetVisible(eng::GameObject* lens, bool visible);
};

}  // namespace qm
