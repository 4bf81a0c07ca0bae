#pragma once

// Drawing a laid-out text into an RGBA image.

#include <memory>

#include "engine/core/draw.h"
#include "engine/text/font.h"
#include "engine/text/text_layout.h"

namespace eng {

struct TextRaster {
  std::shared_ptr<Image> image;  // null when there is nothing to draw
  RectF area;                    // the box-coordinate rectangle the image covers
};

// Images are at most this many pixels on a side; a larger text is drawn at a lower resolution.
inline constexpr int kMaxTextImageSide = 4096;

// Draws `layout` at `pixelsPerUnit` image pixels per label unit. Spans without their own colour
// are drawn in `color`; the alpha of <color> and <mark> values is multiplied by color.a.
TextRaster RasterizeText(const Font& font, const TextLayout& layout, float pixelsPerUnit, Color color);

}  // namespace eng
