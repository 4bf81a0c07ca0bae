#pragma once

// Things drawn in the world. Every enabled renderer on an active object is drawn by the world
// renderer each frame, in ascending sorting order; equal orders draw the one farther from the
// camera first, then in creation order.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/world/camera.h"
#include "engine/world/sprite.h"
#include "engine/world/transform.h"

namespace eng {

class Renderer : public Component {
 public:
  ~Renderer() override;

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  // Every renderer alive, in no particular order.
  static const std::vector<Renderer*>& All();
  uint64_t creationSerial() const { return serial_; }

  // Appends this renderer's quads. Called only when it is enabled on an active object.
  virtual void Draw(const CameraView& view, DrawList& list) = 0;

  // The object's world matrix.
  const Matrix2D& worldMatrix() const { return transform_.WorldMatrix(gameObject()); }

 protected:
  Renderer();
  // The local rectangle [x0, x1] x [y0, y1] (y up) through the object's world matrix onto the
  // draw list, showing `source` of `image` (a solid colour without an image).
  void DrawRect(const CameraView& view, DrawList& list, float x0, float y0, float x1, float y1,
                std::shared_ptr<const Image> image, RectF source, Color tint) const;

 private:
  int sortingOrder_ = 0;
  uint64_t serial_;
  size_t index_;
  NearestTransform transform_;
};

class SpriteRenderer : public Renderer {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
  // Multiplies the sprite; channels are clamped to 0..1 when drawn.
  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }

  void Draw(const CameraView& view, DrawList& list) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_;
};

}  // namespace eng
