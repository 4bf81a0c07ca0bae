#pragma once

// Zoom and pan of the play field. The grid is laid out once, unzoomed, in layout coordinates; the
// view scales the play-field object about the centre of its cell area and shifts it, and maps tap
// positions back to layout coordinates for the grid's hit test.

#include "engine/core/draw.h"
#include "engine/core/object.h"

namespace qm {

class PlayFieldViewMath {
 public:
  static constexpr float MinScale = 1;
  static constexpr float MaxScale = 3;
  static constexpr float ZoomEpsilon = 0.001f;

  // The board counts as zoomed above 1 + ZoomEpsilon.
  static bool IsZoomed(float scale) { return scale > MinScale + ZoomEpsilon; }
  // Keeps the zoomed board covering its viewport: (0, 0) when not zoomed, else each axis within
  // +-(scale - 1) x the viewport's half extent.
  static eng::Vec2 ClampOffset(eng::Vec2 offset, float scale, float halfWidth, float halfHeight);
};

class PlayFieldView : public eng::Component {
 public:
  // The viewport is the cell area of the play field in world units (its grid borders).
  void ConfigureViewport(float left, float bottom, float right, float top);
  void ResetView();
  // Zooms by scaleFactor about worldCentroid, keeping the layout point under it in place.
  void ApplyPinch(float scaleFactor, eng::Vec2 worldCentroid);
  // Moves the zoomed board; nothing while it is not zoomed.
  void ApplyPan(eng::Vec2 worldDelta);
  // The layout point shown at worldPos.
  eng::Vec2 WorldToLayout(eng::Vec2 worldPos) const;

  float Scale() const { return scale; }
  eng::Vec2 Offset() const { return offset; }
  bool AllowUserGestures() const { return allowUserGestures; }
  void SetAllowUserGestures(bool allowed) { allowUserGestures = allowed; }

 private:
  void Apply();

  float scale = 1;
  eng::Vec2 offset;
  float viewportHalfWidth = 1;
  float viewportHalfHeight = 1;
  eng::Vec2 layoutOrigin;
  float posZ = 0;
  bool configured = false;
  bool allowUserGestures = true;
};

}  // namespace qm
