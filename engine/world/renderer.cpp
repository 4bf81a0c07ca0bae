/*
 * Keeps a registry of living renderers and turns their local rectangles into draw-list quads. Each
 * renderer remembers its slot in the registry, so removal needs no search, while the serial
 * preserves creation order that the registry loses.
 */
#include "engine/world/renderer.h"

#include <algorithm>

namespace eng {
namespace {

std::vector<Renderer*>& Registry() {
  static std::vector<Renderer*> renderers;
  return renderers;
}

uint64_t nextSerial = 0;

float Channel(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

Renderer::Renderer() : serial_(++nextSerial), index_(Registry().size()) { Registry().push_back(this); }

// The last entry fills the freed slot and must learn its new index before the pop. Of three,
// removing slot 0 moves slot 2 there; removing the last one assigns it to itself.
Renderer::~Renderer() {
  auto& all = Registry();
  all[index_] = all.back();
  all[index_]->index_ = index_;
  all.pop_back();
}

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

void Renderer::DrawRect(const CameraView& view, DrawList& list, float x0, float y0, float x1, float y1,
                        std::shared_ptr<const Image> image, RectF source, Color tint) const {
  const Matrix2D& m = worldMatrix();
  auto corner = [&](float x, float y) { return view.ToDraw(m.a * x + m.b * y + m.tx, m.c * x + m.d * y + m.ty); };
  DrawQuad quad;
  quad.image = std::move(image);
  quad.source = source;
  // Top-left, top-right, bottom-right, bottom-left, since local y goes up.
  quad.corners = {corner(x0, y1), corner(x1, y1), corner(x1, y0), corner(x0, y0)};
  quad.tint = Color{Channel(tint.r), Channel(tint.g), Channel(tint.b), Channel(tint.a)};
  list.Add(std::move(quad));
}

void SpriteRenderer::Draw(const CameraView& view, DrawList& list) {
  if (!sprite_ || sprite_->rect().w <= 0 || sprite_->rect().h <= 0) return;
  const Vec2 size = sprite_->size();
  const Vec2 pivot = sprite_->pivot();
  // The pivot is a fraction of the size: 0.5 of a width of 2 spans -1 to 1.
  const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
  DrawRect(view, list, x0, y0, x0 + size.x, y0 + size.y, sprite_->texture()->image(), sprite_->ImageSource(), color_);
}

}  // namespace eng
