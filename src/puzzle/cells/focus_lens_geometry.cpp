/*
 * Works out how far a ring must be scaled to pass through the corners of a cell, and shows or
 * hides the lens object. The stroke radius comes from the ring picture, the vertex radius from the
 * cell, and their quotient is the scale.
 */
#include "src/puzzle/cells/focus_lens_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/world/renderer.h"
#include "engine/world/sprite.h"

namespace qm {

float FocusLensGeometry::ComputeHexVertexRadiusWorld(float focusScaleFactor, eng::Vec3 cellScale) {
  double radius = 0;
  for (int k = 0; k < 6; ++k) {
    const double angle = (FlatTopVertexStartAngleDeg + 60.0 * k) * std::numbers::pi / 180.0;
    // Each axis is scaled separately, so with unequal scales the vertices differ in distance and
    // the farthest one counts.
    const double x = HexSpriteCircumradius * focusScaleFactor * cellScale.x * std::cos(angle);
    const double y = HexSpriteCircumradius * focusScaleFactor * cellScale.y * std::sin(angle);
    radius = std::max(radius, std::sqrt(x * x + y * y));
  }
  return static_cast<float>(radius);
}

float FocusLensGeometry::ComputeFocusLensScale(float focusScaleFactor, eng::Vec3 cellScale, float ringStrokeRadius) {
  // Keeps the divisor above zero. For example, 0.5225 / 0.35 gives about 1.493.
  const float stroke = ringStrokeRadius > 0 ? ringStrokeRadius : RingSpriteCircumradius;
  return ComputeHexVertexRadiusWorld(focusScaleFactor, cellScale) / stroke;
}

float FocusLensGeometry::ResolveRingStrokeRadius(const eng::Sprite* ringPicture, float extentFactor) {
  if (!ringPicture || extentFactor <= 0) return RingSpriteCircumradius;
  const eng::Vec2 size = ringPicture->size();
  // A picture of 1 by 0.6 units with factor 0.7 gives 0.5 * 0.7 = 0.35.
  return std::max(size.x, size.y) / 2 * extentFactor;
}

void FocusLensGeometry::ShowForPlay(eng::GameObject* lens, eng::Color color) {
  SetVisible(lens, true);
  if (!lens) return;
  eng::Transform::Of(*lens).SetLocalPosition({0, 0, TowardCameraLocalZ});
  if (auto* renderer = lens->GetComponent<eng::SpriteRenderer>()) {
    // The caller's alpha is replaced, not multiplied.
    renderer->SetColor(WithRingOpacity(color));
    renderer->SetSortingOrder(SortingOrder);
  }
}

void FocusLensGeometry::SetVisible(eng::GameObject* lens, bool visible) {
  if (lens) lens->SetActive(visible);
}

}  // namespace qm
