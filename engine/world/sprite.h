#pragma once

// Sprites: a rectangle of a texture with a pivot, a scale (pixels per world unit) and a nine-slice
// border. Rectangles are in texture pixels with the origin at the bottom-left, like Texture2D.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/draw.h"
#include "engine/world/texture.h"

namespace eng {

// Nine-slice insets in texture pixels.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const SpriteBorder&, const SpriteBorder&) = default;
};

class Sprite {
 public:
  // `rect` is clamped to the texture; `pivot` is a fraction of the rect (0.5, 0.5 the centre);
  // a non-positive `pixelsPerUnit` counts as 100. Throws std::invalid_argument without a texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, RectF rect, Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100, SpriteBorder border = {});
  // The whole texture, pivot at the centre.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit = 100);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  RectF rect() const { return rect_; }
  Vec2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  SpriteBorder border() const { return border_; }
  std::string name;

  // Size in world units: the rect divided by pixels per unit.
  Vec2 size() const { return {rect_.w / pixelsPerUnit_, rect_.h / pixelsPerUnit_}; }
  // The rect in image coordinates (top row first), as a draw quad's source.
  RectF ImageSource() const;

 private:
  Sprite() = default;
  std::shared_ptr<Texture2D> texture_;
  RectF rect_;
  Vec2 pivot_;
  float pixelsPerUnit_ = 100;
  SpriteBorder border_;
};

// The sprite of the PNG resource at `path` (whole picture, pivot at the centre, 100 pixels per
// unit), loaded once and kept for the process; null when there is none.
std::shared_ptr<Sprite> LoadSprite(std::string_view path);
// Every sprite stored at `path`. A picture holds one sprite (sheets are not cut), so this is
// LoadSprite's sprite or nothing, and "the first of all sprites at a path" is LoadSprite itself.
std::vector<std::shared_ptr<Sprite>> LoadAllSprites(std::string_view path);

}  // namespace eng
