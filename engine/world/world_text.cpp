#include "engine/world/world_text.h"

#include <cmath>

namespace eng {

WorldText::WorldText() { block_.SetAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle); }

void WorldText::Draw(const CameraView& view, DrawList& list) {
  const Matrix2D m = worldMatrix();
  // Drawn at the pixel size the text has on screen vertically.
  const float pixelsPerUnit = view.pixelsPerUnit * std::hypot(m.b, m.d);
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return;
  const TextDrawing& drawing = block_.Rasterize(pixelsPerUnit);
  if (!drawing.image) return;
  // Box coordinates (top-left origin, y down) to local ones (y up) about the pivot.
  const Vec2 box = block_.boxSize();
  const float left = -pivot.x * std::max(box.x, 0.0f);
  const float top = (1 - pivot.y) * std::max(box.y, 0.0f);
  const RectF& a = drawing.area;
  const RectF source{0, 0, static_cast<float>(drawing.image->width), static_cast<float>(drawing.image->height)};
  DrawRect(view, list, left + a.x, top - a.y - a.h, left + a.x + a.w, top - a.y, drawing.image, source, drawing.tint);
}

}  // namespace eng
