#pragma once

// The orthographic camera. It looks along +z from its position; the view is orthographicSize
// world units from the centre to the top edge, and as wide as the screen's aspect makes it.
// Screen points are pixels with the origin at the bottom-left and y up (as Input reports them);
// their z is the distance in front of the camera. Rotation of the camera object is not applied.

#include <vector>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/world/transform.h"

namespace eng {

// A camera's mapping from world x, y to draw-list pixels, fixed for one frame's drawing.
struct CameraView {
  float eyeX = 0, eyeY = 0;
  float pixelsPerUnit = 1;
  float halfWidth = 0, halfHeight = 0;  // pixels
  Vec2 ToDraw(float x, float y) const {
    return {(x - eyeX) * pixelsPerUnit + halfWidth, halfHeight - (y - eyeY) * pixelsPerUnit};
  }
};

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  // The first enabled camera on an active object, in creation order; null when there is none.
  static Camera* main();

  float orthographicSize() const { return orthographicSize_; }
  // Values that are not positive are ignored.
  void SetOrthographicSize(float size);
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

  // Width over height of the screen.
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  // Screen pixels per world unit.
  float pixelsPerUnit() const;

  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // (0, 0) bottom-left of the view, (1, 1) top-right; z as for screen points.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  // The draw list's pixel for a world point (origin top-left, y down).
  Vec2 WorldToDrawPoint(Vec3 world) const { return View().ToDraw(world.x, world.y); }
  CameraView View() const;
  // Distance along the view axis from the camera to `world`.
  float Depth(Vec3 world) const { return world.z - Position().z; }

 private:
  Vec3 Position() const;
  float orthographicSize_ = 5;
};

}  // namespace eng
