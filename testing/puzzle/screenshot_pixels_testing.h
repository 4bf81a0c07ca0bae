#pragma once

// Tests only: reading a headless capture back at world points, for the field screenshots.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/draw.h"
#include "engine/world/camera.h"

namespace qm::test_support {

struct Rgb {
  int r, g, b;
  auto operator<=>(const Rgb&) const = default;
};

// A colour as it lands in a capture: each channel 0 to 255, rounded.
inline Rgb Channels(eng::Color c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

// The captured pixel where the camera shows the world point.
inline Rgb PixelAtWorld(const eng::Image& shot, const eng::Camera& camera, double worldX, double worldY) {
  const eng::Vec2 p = camera.WorldToDrawPoint({static_cast<float>(worldX), static_cast<float>(worldY), 0});
  const size_t i = (static_cast<size_t>(p.y) * static_cast<size_t>(shot.width) + static_cast<size_t>(p.x)) * 4;
  return {shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
}

}  // namespace qm::test_support
