#include "engine/world/shape_raster.h"

#include <algorithm>
#include <cmath>

#include "engine/world/texture.h"

namespace eng::shape_raster {
namespace {

// Opaque pixels of the circle of diameter d whose centre distance passes `inside`.
std::shared_ptr<Texture2D> CircleBand(int diameter, const std::function<bool(float distance, float radius)>& inside) {
  const int d = std::max(1, diameter);
  const float radius = static_cast<float>(d) / 2 - 0.5f;
  return Rasterize(d, d, [&](float dx, float dy) {
    // Pixel centres sit on whole offsets from ((d-1)/2, (d-1)/2) in this frame.
    return inside(std::hypot(dx, dy), radius) ? 1.0f : 0.0f;
  });
}

}  // namespace

std::shared_ptr<Texture2D> Paint(int width, int height, const std::function<Color(float, float)>& colour) {
  auto texture = std::make_shared<Texture2D>(width, height);
  const float cx = static_cast<float>(width) / 2, cy = static_cast<float>(height) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      texture->SetPixel(x, y, colour(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy));
    }
  }
  texture->Apply();
  return texture;
}

std::shared_ptr<Texture2D> Rasterize(int width, int height, const std::function<float(float, float)>& alpha) {
  return Paint(width, height,
               [&](float dx, float dy) { return Color{1, 1, 1, std::clamp(alpha(dx, dy), 0.0f, 1.0f)}; });
}

std::shared_ptr<Texture2D> Solid(int width, int height) {
  return Rasterize(width, height, [](float, float) { return 1.0f; });
}

std::shared_ptr<Texture2D> RoundedSquare(int side, float inset, float radius) {
  const float half = static_cast<float>(side) / 2 - inset;
  return Rasterize(side, side, [&](float dx, float dy) {
    // Signed distance from the pixel centre to the rounded square's edge.
    const float px = std::abs(dx) - (half - radius);
    const float py = std::abs(dy) - (half - radius);
    const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f));
    const float distance = outside + std::min(std::max(px, py), 0.0f) - radius;
    return 0.5f - distance;
  });
}

std::shared_ptr<Texture2D> StretchedHexagon(int side, float inset, float radius) {
  constexpr float kCos30 = 0.8660254f;
  const float circumradius = static_cast<float>(side) / 2 - inset / kCos30;
  // Distance from the centre to the edges, less the rounding that is added back below.
  const float apothem = circumradius * kCos30 - radius;
  return Rasterize(side, side, [&](float dx, float dy) {
    // In the regular hexagon's frame the picture's rows are cos 30 degrees apart.
    const float px = std::abs(dx);
    const float py = std::abs(dy) * kCos30;
    const float distance = std::max(py, px * kCos30 + py * 0.5f) - apothem - radius;
    return 0.5f - distance;
  });
}

std::shared_ptr<Texture2D> Disc(int diameter) {
  return CircleBand(diameter, [](float distance, float radius) { return distance <= radius; });
}

std::shared_ptr<Texture2D> Ring(int diameter, int thickness) {
  return CircleBand(diameter, [thickness](float distance, float radius) {
    if (thickness < 0) return false;
    if (thickness == 0) return std::abs(distance - radius) < 0.5f;
    return distance <= radius && distance >= radius - static_cast<float>(thickness);
  });
}

}  // namespace eng::shape_raster
