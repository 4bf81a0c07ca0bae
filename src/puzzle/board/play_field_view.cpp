/*
 * Holds a scale and an offset for the play field and writes them to its object's transform. A
 * layout point p is drawn at offset + origin * (1 - scale) + p * scale, where origin is the
 * viewport's centre. WorldToLayout inverts that formula and ApplyPinch solves it for the offset.
 * ConfigureViewport has to come first: until then pinch, pan and Apply do nothing and
 * WorldToLayout returns its input.
 */
#include "src/puzzle/board/play_field_view.h"

#include <algorithm>
#include <cmath>

#include "engine/world/transform.h"

namespace qm {

eng::Vec2 PlayFieldViewMath::ClampOffset(eng::Vec2 offset, float scale, float halfWidth, float halfHeight) {
  if (!IsZoomed(scale)) return {0, 0};
  // Scale 2 with half width 5 allows a shift of 5 either way; any more would pull the board's edge
  // into the viewport.
  const float mx = std::max(0.0f, (scale - 1) * halfWidth);
  const float my = std::max(0.0f, (scale - 1) * halfHeight);
  return {std::clamp(offset.x, -mx, mx), std::clamp(offset.y, -my, my)};
}

void PlayFieldView::ConfigureViewport(float left, float bottom, float right, float top) {
  viewportHalfWidth = std::max(right - left, 0.01f) / 2;
  viewportHalfHeight = std::max(top - bottom, 0.01f) / 2;
  layoutOrigin = {(left + right) / 2, (bottom + top) / 2};
  // Apply writes this z back each time, so a depth set on the transform later is overwritten.
  posZ = eng::Transform::Of(*gameObject()).position().z;
  configured = true;
  Apply();
}

void PlayFieldView::ResetView() {
  scale = 1;
  offset = {0, 0};
  Apply();
}

void PlayFieldView::ApplyPinch(float scaleFactor, eng::Vec2 worldCentroid) {
  // The negated comparison rejects not-a-number as well as zero and negative factors.
  if (!allowUserGestures || !(scaleFactor > 0) || !configured) return;
  // Must be read before scale and offset change, as it needs the old mapping.
  const eng::Vec2 layout = WorldToLayout(worldCentroid);
  const float newScale = std::clamp(scale * scaleFactor, PlayFieldViewMath::MinScale, PlayFieldViewMath::MaxScale);
  // Uses the clamped scale, not the raw factor, so pinching on at MaxScale does not make the board
  // drift.
  const eng::Vec2 wanted{worldCentroid.x - layout.x * newScale - layoutOrigin.x * (1 - newScale),
                         worldCentroid.y - layout.y * newScale - layoutOrigin.y * (1 - newScale)};
  scale = newScale;
  offset = PlayFieldViewMath::ClampOffset(wanted, scale, viewportHalfWidth, viewportHalfHeight);
  Apply();
}

void PlayFieldView::ApplyPan(eng::Vec2 worldDelta) {
  if (!allowUserGestures || !configured || !PlayFieldViewMath::IsZoomed(scale)) return;
  offset = PlayFieldViewMath::ClampOffset({offset.x + worldDelta.x, offset.y + worldDelta.y}, scale, viewportHalfWidth,
                                          viewportHalfHeight);
  Apply();
}

eng::Vec2 PlayFieldView::WorldToLayout(eng::Vec2 worldPos) const {
  if (!configured || std::fabs(scale) < 0.0001f) return worldPos;
  return {(worldPos.x - offset.x - layoutOrigin.x * (1 - scale)) / scale,
          (worldPos.y - offset.y - layoutOrigin.y * (1 - scale)) / scale};
}

void PlayFieldView::Apply() {
  if (!configured) return;
  eng::Transform& transform = eng::Transform::Of(*gameObject());
  transform.SetPosition({offset.x + layoutOrigin.x * (1 - scale), offset.y + layoutOrigin.y * (1 - scale), posZ});
  transform.SetLocalScale({scale, scale, 1});
}

}  // namespace qm
