/*
 * Builds sprites over shared textures and loads them by resource path. Both Create overloads end
 * in the longer one, which checks the texture, trims the rectangle and fills in the fields.
 * LoadSprite runs Texture2D::Load and Create once per path and answers from its cache afterwards;
 * LoadAllSprites wraps that answer in a list.
 */
#include "engine/world/sprite.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace eng {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, RectF rect, Vec2 pivot, float pixelsPerUnit,
                                       SpriteBorder border) {
  if (!texture) throw std::invalid_argument("texture");
  std::shared_ptr<Sprite> sprite(new Sprite);
  const auto w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  const float x0 = std::clamp(rect.x, 0.0f, w), y0 = std::clamp(rect.y, 0.0f, h);
  // Clamping the far corner between the near one and the texture size keeps width and height from
  // going negative. On a 200 x 100 texture, {150, 50, 100, 100} ends at (200, 100) and becomes 50
  // x 50.
  const float x1 = std::clamp(rect.x + rect.w, x0, w), y1 = std::clamp(rect.y + rect.h, y0, h);
  sprite->rect_ = RectF{x0, y0, x1 - x0, y1 - y0};
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  sprite->border_ = border;
  // The name has to be read before the texture is moved into the sprite.
  sprite->name = texture->name;
  sprite->texture_ = std::move(texture);
  return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
  if (!texture) throw std::invalid_argument("texture");
  const RectF whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return Create(std::move(texture), whole, {0.5f, 0.5f}, pixelsPerUnit);
}

// Only y changes: the distance from the bottom becomes the distance from the top to the rect's
// upper edge.
RectF Sprite::ImageSource() const {
  return RectF{rect_.x, static_cast<float>(texture_->height()) - rect_.y - rect_.h, rect_.w, rect_.h};
}

std::shared_ptr<Sprite> LoadSprite(std::string_view path) {
  // Misses are remembered too, so a missing picture costs one file lookup per process.
  static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> cache;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::shared_ptr<Texture2D> texture = Texture2D::Load(path);
  std::shared_ptr<Sprite> sprite = texture ? Sprite::Create(std::move(texture)) : nullptr;
  cache.emplace(std::string(path), sprite);
  return sprite;
}

std::vector<std::shared_ptr<Sprite>> LoadAllSprites(std::string_view path) {
  std::vector<std::shared_ptr<Sprite>> sprites;
  if (auto sprite = LoadSprite(path)) sprites.push_back(std::move(sprite));
  return sprites;
}

}  // namespace eng
