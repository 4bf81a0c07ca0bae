/*
 * Draws a finished layout into an RGBA image. RasterizeText first finds the rectangle the spans
 * cover, adds a margin and settles the resolution; then it paints each line's marks, glyphs and
 * rules through Canvas. Positions are box coordinates scaled to pixels minus the area's origin, so
 * the returned area tells where the image belongs in the box.
 */
#include "engine/text/text_raster.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Glyphs reach outside the advance box (slant, overhangs, accents); the image leaves room for them.
constexpr float kInkMargin = 0.25f;
// Rule positions and thickness, per unit of font size.
constexpr float kUnderlineOffset = 0.09f;
constexpr float kStrikeOffset = -0.26f;
constexpr float kRuleThickness = 0.05f;

class Canvas {
 public:
  Canvas(Image& image) : image_(image) {}

  // Straight-alpha "over" of `c` at `coverage` (0..1).
  void Blend(int x, int y, const Color& c, float coverage) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    const float a = std::clamp(c.a, 0.0f, 1.0f) * coverage;
    if (a <= 0) return;
    uint8_t* p = &image_.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image_.width) + static_cast<size_t>(x)) * 4];
    const float da = p[3] / 255.0f;
    // outA is at least a, which is above 0 here, so the division below is defined. White at
    // coverage 0.5 over opaque black gives outA 1 and a channel of 127.5, stored as 128.
    const float outA = a + da * (1 - a);
    const float channels[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
      const float src = std::clamp(channels[i], 0.0f, 1.0f);
      const float dst = p[i] / 255.0f;
      p[i] = static_cast<uint8_t>(std::lround((src * a + dst * da * (1 - a)) / outA * 255.0f));
    }
    p[3] = static_cast<uint8_t>(std::lround(outA * 255.0f));
  }

  // Pixels whose centres fall in [x0, x1) x [y0, y1).
  void Fill(float x0, float y0, float x1, float y1, const Color& c) {
    const int ix0 = static_cast<int>(std::lround(x0)), ix1 = static_cast<int>(std::lround(x1));
    // At least one row is filled, so a rule thinner than a pixel does not round away to nothing.
    const int iy0 = static_cast<int>(std::lround(y0)), iy1 = std::max(static_cast<int>(std::lround(y1)), iy0 + 1);
    for (int y = iy0; y < iy1; ++y) {
      for (int x = ix0; x < ix1; ++x) Blend(x, y, c, 1);
    }
  }

  void Draw(const GlyphBitmap& glyphs, int left, int top, const Color& c) {
    for (int y = 0; y < glyphs.height; ++y) {
      for (int x = 0; x < glyphs.width; ++x) {
        const uint8_t coverage = glyphs.alpha[static_cast<size_t>(y) * static_cast<size_t>(glyphs.width) + static_cast<size_t>(x)];
        if (coverage) Blend(left + x, top + y, c, coverage / 255.0f);
      }
    }
  }

 private:
  Image& image_;
};

Color WithAlpha(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

}  // namespace

TextRaster RasterizeText(const Font& font, const TextLayout& layout, float pixelsPerUnit, Color color) {
  TextRaster raster;
  float minX = 0, maxX = 0, maxSize = 0;
  bool any = false;
  for (const TextLine& line : layout.lines) {
    for (const TextSpan& span : line.spans) {
      // The first span sets both ends in place of the initial 0, which would stretch the area to
      // the origin for text lying wholly to one side.
      minX = any ? std::min(minX, span.x) : span.x;
      maxX = any ? std::max(maxX, span.x + span.width) : span.x + span.width;
      maxSize = std::max(maxSize, span.size);
      any = true;
    }
  }
  // The negated test also rejects NaN. The result then has a null image and no rasterization is
  // counted.
  if (!any || !(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return raster;
  const float margin = kInkMargin * maxSize;
  raster.area = RectF{minX - margin, layout.bounds.y - margin, maxX - minX + 2 * margin, layout.bounds.h + 2 * margin};
  const float longest = std::max(raster.area.w, raster.area.h) * pixelsPerUnit;
  // Lowering pixelsPerUnit itself keeps all later positions and glyph sizes in step: 8192 pixels
  // at 2 per unit become 4096 at 1.
  if (longest > kMaxTextImageSide) pixelsPerUnit *= kMaxTextImageSide / longest;
  const int width = std::max(1, static_cast<int>(std::ceil(raster.area.w * pixelsPerUnit)));
  const int height = std::max(1, static_cast<int>(std::ceil(raster.area.h * pixelsPerUnit)));
  // The image's pixels cover the area exactly.
  raster.area.w = static_cast<float>(width) / pixelsPerUnit;
  raster.area.h = static_cast<float>(height) / pixelsPerUnit;

  ++TextStats::Get().rasterizations;
  raster.image = std::make_shared<Image>(width, height);
  Canvas canvas(*raster.image);
  // The area's origin in pixels. With a left edge at 0, a margin of 10 and 2 pixels per unit, ox
  // is -20, so the text starts at column 20.
  const float ox = raster.area.x * pixelsPerUnit, oy = raster.area.y * pixelsPerUnit;
  auto colorOf = [&](const std::optional<Color>& own) { return own ? WithAlpha(*own, color.a) : color; };
  for (const TextLine& line : layout.lines) {
    // Marks go first for the whole line, so that no highlight covers a neighbouring span's glyphs.
    for (const TextSpan& span : line.spans) {
      if (!span.mark) continue;
      // The highlight spans the run's own ascent and descent, not a taller neighbour's.
      const float top = (line.baseline - span.size * font.ascent()) * pixelsPerUnit - oy;
      const float bottom = (line.baseline + span.size * font.descent()) * pixelsPerUnit - oy;
      canvas.Fill(span.x * pixelsPerUnit - ox, top, (span.x + span.width) * pixelsPerUnit - ox, bottom, WithAlpha(*span.mark, color.a));
    }
    const float baseline = line.baseline * pixelsPerUnit - oy;
    for (const TextSpan& span : line.spans) {
      const GlyphBitmap glyphs = font.Render(span.text, span.style, span.size * pixelsPerUnit);
      if (glyphs.width == 0) continue;
      // The baseline is rounded before the ascent is taken off, so spans of different sizes on a
      // line sit on the same pixel row.
      canvas.Draw(glyphs, static_cast<int>(std::lround(span.x * pixelsPerUnit - ox)),
                  static_cast<int>(std::lround(baseline)) - glyphs.ascent, colorOf(span.color));
    }
    for (const TextSpan& span : line.spans) {
      const float px = span.size * pixelsPerUnit;
      // At 36 pixels an underline starts 3.24 below the baseline and is 1.8 thick; with the
      // baseline at 40 it fills rows 43 and 44.
      const float thickness = std::max(1.0f, kRuleThickness * px);
      const float x0 = span.x * pixelsPerUnit - ox, x1 = (span.x + span.width) * pixelsPerUnit - ox;
      for (const auto& [flag, offset] : {std::pair{FontStyle::Underline, kUnderlineOffset}, std::pair{FontStyle::Strikethrough, kStrikeOffset}}) {
        if (!HasStyle(span.style, flag)) continue;
        const float y = baseline + offset * px;
        canvas.Fill(x0, y, x1, y + thickness, colorOf(span.color));
      }
    }
  }
  return raster;
}

}  // namespace eng
