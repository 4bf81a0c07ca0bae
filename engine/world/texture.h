#pragma once

// Textures: RGBA pixels in memory that sprites and renderers draw from. Pixel rows count from the
// bottom (y = 0 is the bottom row), like sprite rectangles; the image underneath is stored top row
// first, as the draw list expects.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/draw.h"

namespace eng {

enum class FilterMode { Point, Bilinear };

class Texture2D {
 public:
  // Transparent black. Throws std::invalid_argument for a side outside 1..kMaxSide.
  Texture2D(int width, int height);
  // Takes the image as it is (its rows top first).
  explicit Texture2D(std::shared_ptr<Image> image);

  static constexpr int kMaxSide = 8192;

  // The PNG resource "<path>.png"; null when missing or undecodable.
  static std::shared_ptr<Texture2D> Load(std::string_view resourcePath);
  // PNG file bytes; null (with a warning) when they are not a PNG, are damaged, or either side
  // exceeds `maxSide` (checked before decoding).
  static std::shared_ptr<Texture2D> DecodePNG(std::span<const uint8_t> bytes, int maxSide = 4096);

  int width() const { return image_->width; }
  int height() const { return image_->height; }
  std::string name;
  FilterMode filterMode() const { return image_->linearFilter ? FilterMode::Bilinear : FilterMode::Point; }
  void SetFilterMode(FilterMode mode) { image_->linearFilter = mode == FilterMode::Bilinear; }

  // Coordinates outside the texture are clamped to its edge.
  Color GetPixel(int x, int y) const;
  // Ignored outside the texture. Call Apply() when done so the change is drawn.
  void SetPixel(int x, int y, Color color);
  void Fill(Color color);
  void Apply() { image_->Touch(); }

  const std::shared_ptr<Image>& image() const { return image_; }
  std::vector<uint8_t> EncodeToPNG() const;

 private:
  uint8_t* At(int x, int y) const;
  std::shared_ptr<Image> image_;
};

// An offscreen target for draw lists, rasterised by the backend's renderer.
class RenderTexture {
 public:
  // Draws `list` (in the target's pixels) over `target` after clearing it to the list's colour.
  using Rasterizer = std::function<bool(const DrawList& list, Image& target)>;
  // Installed by the backend; without one, Render draws nothing.
  static void SetRasterizer(Rasterizer rasterizer);

  // Throws std::invalid_argument for a side outside 1..Texture2D::kMaxSide.
  RenderTexture(int width, int height);
  int width() const { return image_->width; }
  int height() const { return image_->height; }
  // False when no rasteriser is installed or it failed.
  bool Render(const DrawList& list);
  // A texture holding a copy of the current pixels.
  std::shared_ptr<Texture2D> ReadPixels() const;
  const std::shared_ptr<Image>& image() const { return image_; }

 private:
  std::shared_ptr<Image> image_;
};

}  // namespace eng
