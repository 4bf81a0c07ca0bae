#pragma once

// The contract between what draws (world, text, UI) and the backend that rasterises. Producers
// append quads in painter's order; the backend draws them, uploading each image once per version.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;  // screen pixels, origin top-left, y down
  friend bool operator==(const RectF&, const RectF&) = default;
};

// CPU-side RGBA8 pixels (row-major, top row first, straight alpha). Bump `version` after editing
// pixels so the backend re-uploads; `id` is unique per image for the backend's texture cache.
struct Image {
  Image(int w, int h);
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint64_t id = 0;
  uint64_t version = 0;
  bool linearFilter = true;
  void Touch() { ++version; }
};

struct DrawQuad {
  std::shared_ptr<const Image> image;  // null draws a solid colour
  RectF source;                        // pixels in the image; ignored without an image
  // Destination corners in screen pixels: top-left, top-right, bottom-right, bottom-left.
  std::array<Vec2, 4> corners;
  Color tint;
  bool clip = false;
  RectF clipRect;  // screen pixels
};

class DrawList {
 public:
  void Clear() { quads_.clear(); }
  void Add(DrawQuad quad) { quads_.push_back(std::move(quad)); }
  const std::vector<DrawQuad>& Quads() const { return quads_; }
  Color clearColor{0.1f, 0.1f, 0.12f, 1.0f};

 private:
  std::vector<DrawQuad> quads_;
};

}  // namespace eng
