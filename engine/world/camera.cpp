/*
 * Converts points between world units and screen pixels, and lists living cameras so that main can
 * pick one. The conversions read the object's position and the screen size on each call, so a move
 * or a resize needs no refresh. ScreenToWorldPoint and WorldToScreenPoint are inverses and must
 * change together.
 */
#include "engine/world/camera.h"

#include <algorithm>

#include "engine/platform/screen.h"

namespace eng {
namespace {

std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

Camera::Camera() { Cameras().push_back(this); }

Camera::~Camera() { std::erase(Cameras(), this); }

Camera* Camera::main() {
  for (Camera* camera : Cameras()) {
    // A camera is listed from its constructor on, so one without an object is skipped before its
    // state is asked.
    if (camera->gameObject() && camera->isActiveAndEnabled()) return camera;
  }
  return nullptr;
}

void Camera::SetOrthographicSize(float size) {
  // pixelsPerUnit divides by this size, so zero must never be stored.
  if (size > 0) orthographicSize_ = size;
}

// At least 1, which keeps the divisions in aspect and WorldToViewportPoint valid.
int Camera::pixelWidth() const { return std::max(Screen::width(), 1); }
int Camera::pixelHeight() const { return std::max(Screen::height(), 1); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }
// The size covers half the height: 1600 pixels at size 8 give 100.
float Camera::pixelsPerUnit() const { return static_cast<float>(pixelHeight()) / (2 * orthographicSize_); }

Vec3 Camera::Position() const {
  const Matrix2D m = Transform::WorldMatrixOf(gameObject());
  return {m.tx, m.ty, m.tz};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec3 eye = Position();
  const float ppu = pixelsPerUnit();
  return {eye.x + (screen.x - pixelWidth() / 2.0f) / ppu, eye.y + (screen.y - pixelHeight() / 2.0f) / ppu, eye.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 eye = Position();
  const float ppu = pixelsPerUnit();
  return {(world.x - eye.x) * ppu + pixelWidth() / 2.0f, (world.y - eye.y) * ppu + pixelHeight() / 2.0f, world.z - eye.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec3 screen = WorldToScreenPoint(world);
  return {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z};
}

CameraView Camera::View() const {
  const Vec3 eye = Position();
  return CameraView{eye.x, eye.y, pixelsPerUnit(), pixelWidth() / 2.0f, pixelHeight() / 2.0f};
}

}  // namespace eng
