#pragma once

// Fonts through SDL_ttf (shaped by HarfBuzz). A Font is a family: a regular and a bold face, with
// italic slanted by the renderer. Metrics and widths are in units of the font size (1 em = 1), read
// from the faces at a fixed reference size with hinting that keeps advances, so a measurement does
// not depend on the size a label is finally drawn at and layouts are the same in every mode.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/rich_text.h"

namespace eng {

// Coverage of rendered text, one byte per pixel, rows top first.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int ascent = 0;  // pixels from the top row to the baseline
  std::vector<uint8_t> alpha;
};

class Font {
 public:
  // Opens the faces; throws std::runtime_error when the regular face cannot be read. Without a bold
  // face, bold is emboldened by the renderer.
  static std::shared_ptr<Font> FromFiles(const std::filesystem::path& regular, const std::filesystem::path& bold = {});
  // Faces by resource path without extension ("fonts/DejaVuSans"); null (with a logged error) when
  // the regular face is missing or unreadable.
  static std::shared_ptr<Font> Load(std::string_view regularResource, std::string_view boldResource = {});
  // DejaVu Sans with its bold face, loaded once; null when the font files are missing.
  static const std::shared_ptr<Font>& Default();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }

  // Per unit of font size: baseline to the top of the line, baseline to its bottom (positive), and
  // the distance between baselines of consecutive lines.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineHeight() const { return lineHeight_; }

  // Advance width of `text` (one line, no tags) at size 1. Bold and Italic of `style` matter.
  float MeasureEm(std::string_view text, FontStyle style) const;
  float Measure(std::string_view text, FontStyle style, float size) const { return MeasureEm(text, style) * size; }

  // `text` rendered at `pixelSize` (rounded, 1..kMaxPixelSize); empty for text without ink.
  GlyphBitmap Render(std::string_view text, FontStyle style, float pixelSize) const;

  static constexpr int kMaxPixelSize = 1024;

 private:
  struct Face;
  Font() = default;

  std::string name_;
  std::unique_ptr<Face> faces_[4];  // regular, bold, italic, bold italic
  float ascent_ = 0;
  float descent_ = 0;
  float lineHeight_ = 0;

  Face& FaceFor(FontStyle style) const;
};

}  // namespace eng
