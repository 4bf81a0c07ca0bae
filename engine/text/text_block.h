#pragma once

// A label's text model, shared by world-space text and UI labels: the settings, and the parsed
// runs, layout, measurements and image computed from them on demand and kept until a setting they
// depend on changes. Setters only record (a value equal to the current one changes nothing), so a
// label can be written thousands of times a frame; drawing an unchanged label reuses its image.
//
// Units are those of the font size (canvas units for UI, local units for world text); the box and
// every coordinate are as in text_layout.h (top-left origin, y down).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/draw.h"
#include "engine/text/font.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_layout.h"

namespace eng {

// What to draw for a label: `image` stretched over `area` (box coordinates), multiplied by `tint`.
struct TextDrawing {
  std::shared_ptr<const Image> image;  // null: nothing visible
  RectF area;
  Color tint;
};

struct CaretPlacement {
  float x = 0;
  float top = 0;
  float height = 0;
  int line = 0;
};

class TextBlock {
 public:
  TextBlock();

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);
  // Null means the default font.
  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(std::shared_ptr<Font> font);
  float fontSize() const { return options_.fontSize; }
  void SetFontSize(float size);
  FontStyle fontStyle() const { return options_.style; }
  void SetFontStyle(FontStyle style);
  bool richText() const { return richText_; }
  void SetRichText(bool on);
  bool wordWrap() const { return options_.wordWrap; }
  void SetWordWrap(bool on);
  HorizontalAlignment horizontalAlignment() const { return options_.horizontal; }
  VerticalAlignment verticalAlignment() const { return options_.vertical; }
  void SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical);
  TextOverflow overflow() const { return options_.overflow; }
  void SetOverflow(TextOverflow overflow);
  Color color() const { return color_; }
  void SetColor(Color color);
  Vec2 boxSize() const { return {options_.boxWidth, options_.boxHeight}; }
  void SetBoxSize(Vec2 size);

  const std::vector<TextRun>& runs();
  // The layout in the current box.
  const TextLayout& layout();

  // Width of the text with no wrapping (lines end only at line breaks).
  float PreferredWidth();
  // Height of the text wrapped (when word wrap is on) at `width`, with no limit on the height.
  float PreferredHeight(float width);
  float PreferredHeight() { return PreferredHeight(options_.boxWidth); }
  // The largest size in [minSize, maxSize], in steps of kFitStep from minSize, at which the text
  // fits the box (height, and width where the box has one); minSize when none fits.
  float FitFontSize(float minSize, float maxSize);
  static constexpr float kFitStep = 0.1f;

  // Width of plain `text` (no tags) in the label's font, size and style.
  float SubstringWidth(std::string_view text);
  // Where a caret before source byte `offset` stands.
  CaretPlacement CaretAt(size_t offset);
  // The id of the link at `point` (box coordinates), or null.
  const std::string* LinkAt(Vec2 point);

  // The label drawn at `pixelsPerUnit`; the image is made again only when the text, its settings,
  // the pixel size (rounded to whole pixels of font size) or a baked-in colour changed.
  const TextDrawing& Rasterize(float pixelsPerUnit);

 private:
  const Font* ActiveFont() const;
  void RunsChanged();
  void ShapeChanged();
  TextLayoutOptions Unbounded(float width) const;

  std::string text_;
  std::shared_ptr<Font> font_;
  bool richText_ = true;
  TextLayoutOptions options_;
  Color color_;

  std::vector<TextRun> runs_;
  bool runsValid_ = false;
  TextLayout layout_;
  bool layoutValid_ = false;
  uint64_t layoutGeneration_ = 0;
  float preferredWidth_ = 0;
  bool preferredWidthValid_ = false;
  float preferredHeightWidth_ = 0;
  float preferredHeight_ = 0;
  bool preferredHeightValid_ = false;

  TextDrawing drawing_;
  bool drawingValid_ = false;
  uint64_t drawingGeneration_ = 0;
  float drawingScale_ = 0;
  Color drawingColor_;
};

}  // namespace eng
