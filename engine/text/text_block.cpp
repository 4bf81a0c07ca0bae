/*
 * Keeps a label's settings and turns them, on demand, into runs, a layout, measurements and an
 * image. Setters drop the valid flags of the results that depend on the new value, and the getters
 * rebuild what is stale: Rasterize() and CaretAt() go through layout(), which goes through runs().
 * Preferred sizes and size fitting run layouts of their own on altered copies of the options, so
 * they leave the cached layout alone. The image has no flag cleared by setters; it is matched
 * against a layout generation, a scale and a colour.
 */
#include "engine/text/text_block.h"

#include <algorithm>
#include <cmath>

#include "engine/text/text_raster.h"

namespace eng {
namespace {

constexpr Color kWhite{1, 1, 1, 1};

}  // namespace

TextBlock::TextBlock() = default;

const Font* TextBlock::ActiveFont() const { return font_ ? font_.get() : Font::Default().get(); }

// The runs are input to every layout, so losing them also drops all that was measured from them.
void TextBlock::RunsChanged() {
  runsValid_ = false;
  ShapeChanged();
}

// Everything measured depends on what changed; only the colour is kept apart.
void TextBlock::ShapeChanged() {
  layoutValid_ = false;
  preferredWidthValid_ = false;
  preferredHeightValid_ = false;
}

void TextBlock::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text);
  RunsChanged();
}

// Fonts are compared by pointer, not by content. Passing null goes back to the default font, which
// ActiveFont() looks up at each use.
void TextBlock::SetFont(std::shared_ptr<Font> font) {
  if (font == font_) return;
  font_ = std::move(font);
  ShapeChanged();
}

void TextBlock::SetFontSize(float size) {
  if (size == options_.fontSize) return;
  options_.fontSize = size;
  ShapeChanged();
}

void TextBlock::SetFontStyle(FontStyle style) {
  if (style == options_.style) return;
  options_.style = style;
  ShapeChanged();
}

void TextBlock::SetRichText(bool on) {
  if (on == richText_) return;
  richText_ = on;
  RunsChanged();
}

// The preferred width survives because PreferredWidth() turns wrapping off in its own options.
void TextBlock::SetWordWrap(bool on) {
  if (on == options_.wordWrap) return;
  options_.wordWrap = on;
  layoutValid_ = false;
  preferredHeightValid_ = false;
}

// Preferred sizes stay valid, since Unbounded() replaces both alignments anyway.
void TextBlock::SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical) {
  if (horizontal == options_.horizontal && vertical == options_.vertical) return;
  options_.horizontal = horizontal;
  options_.vertical = vertical;
  layoutValid_ = false;
}

void TextBlock::SetOverflow(TextOverflow overflow) {
  if (overflow == options_.overflow) return;
  options_.overflow = overflow;
  layoutValid_ = false;
}

void TextBlock::SetColor(Color color) { color_ = color; }

// The preferred height is stored with the width it was measured for, so a new box leaves it
// usable.
void TextBlock::SetBoxSize(Vec2 size) {
  if (size.x == options_.boxWidth && size.y == options_.boxHeight) return;
  options_.boxWidth = size.x;
  options_.boxHeight = size.y;
  layoutValid_ = false;
}

const std::vector<TextRun>& TextBlock::runs() {
  if (!runsValid_) {
    runs_ = ParseRichText(text_, richText_);
    runsValid_ = true;
  }
  return runs_;
}

const TextLayout& TextBlock::layout() {
  if (!layoutValid_) {
    layout_ = LayoutText(ActiveFont(), runs(), options_);
    layoutValid_ = true;
    // Rasterize() compares this number with the one its image was made from, so each new layout
    // outdates the image.
    ++layoutGeneration_;
  }
  return layout_;
}

// Copies the options without what only places or cuts text. A box height of 0 means no limit, and
// a width of 0 means no wrapping.
TextLayoutOptions TextBlock::Unbounded(float width) const {
  TextLayoutOptions options = options_;
  options.boxWidth = width;
  options.boxHeight = 0;
  options.overflow = TextOverflow::Overflow;
  options.horizontal = HorizontalAlignment::Left;
  options.vertical = VerticalAlignment::Top;
  return options;
}

float TextBlock::PreferredWidth() {
  if (!preferredWidthValid_) {
    TextLayoutOptions options = Unbounded(0);
    options.wordWrap = false;
    preferredWidth_ = LayoutText(ActiveFont(), runs(), options).width;
    preferredWidthValid_ = true;
  }
  return preferredWidth_;
}

float TextBlock::PreferredHeight(float width) {
  // Only the last width is remembered, so asking for two widths in turn lays the text out every
  // time.
  if (!preferredHeightValid_ || preferredHeightWidth_ != width) {
    preferredHeight_ = LayoutText(ActiveFont(), runs(), Unbounded(width)).height;
    preferredHeightWidth_ = width;
    preferredHeightValid_ = true;
  }
  return preferredHeight_;
}

// Binary search over step numbers, one trial layout per probe. It relies on smaller sizes fitting
// wherever a larger one does. From 10 to 40 there are about 300 steps, so some nine probes follow
// the first.
float TextBlock::FitFontSize(float minSize, float maxSize) {
  // Written as a negation so that a NaN bound also ends here, before the step count is computed.
  if (!(maxSize > minSize)) return minSize;
  const Font* font = ActiveFont();
  auto sizeAt = [&](int step) { return std::min(maxSize, minSize + static_cast<float>(step) * kFitStep); };
  auto fits = [&](int step) {
    TextLayoutOptions options = Unbounded(options_.boxWidth);
    options.fontSize = sizeAt(step);
    const TextLayout trial = LayoutText(font, runs(), options);
    // With wrapping on, a line can still be too wide when a single character is wider than the
    // box, so width is checked in both modes.
    const bool fitsWidth = options_.boxWidth <= 0 || trial.width <= options_.boxWidth + 1e-3f;
    const bool fitsHeight = options_.boxHeight <= 0 || trial.height <= options_.boxHeight + 1e-3f;
    return fitsWidth && fitsHeight;
  };
  const int steps = static_cast<int>(std::ceil((maxSize - minSize) / kFitStep));
  if (fits(steps)) return maxSize;
  // Step 0 is taken as good without a trial, which is how minSize comes back when nothing fits.
  int good = 0, bad = steps;
  while (bad - good > 1) {
    const int mid = good + (bad - good) / 2;
    (fits(mid) ? good : bad) = mid;
  }
  return sizeAt(good);
}

float TextBlock::SubstringWidth(std::string_view text) {
  const Font* font = ActiveFont();
  return font ? font->Measure(text, options_.style, options_.fontSize) : 0;
}

CaretPlacement TextBlock::CaretAt(size_t offset) {
  const TextLayout& l = layout();
  const Font* font = ActiveFont();
  CaretPlacement caret;
  // A layout without lines has nothing to stand on, so the caret goes where an empty line would be
  // aligned. In a centred box 100 wide, x is 50.
  if (l.lines.empty()) {
    const float height = font ? options_.fontSize * font->lineHeight() : 0;
    const float hf = options_.horizontal == HorizontalAlignment::Left ? 0 : options_.horizontal == HorizontalAlignment::Center ? 0.5f : 1;
    const float vf = options_.vertical == VerticalAlignment::Top ? 0 : options_.vertical == VerticalAlignment::Middle ? 0.5f : 1;
    caret.x = std::max(options_.boxWidth, 0.0f) * hf;
    caret.top = (std::max(options_.boxHeight, 0.0f) - height) * vf;
    caret.height = height;
    return caret;
  }
  // A wrapped line's end is the next line's start (the caret goes to the next line); a line break
  // lies between them (the caret stays on its line).
  int index = 0;
  while (index + 1 < static_cast<int>(l.lines.size()) && offset >= l.lines[index + 1].sourceBegin) ++index;
  const TextLine& line = l.lines[index];
  caret.line = index;
  caret.top = line.top;
  caret.height = line.height;
  caret.x = line.x;
  // Walks the spans up to the offset. An offset inside a tag between two spans stops at the second
  // span's start and keeps the x reached at the end of the first.
  for (const TextSpan& span : line.spans) {
    if (offset <= span.sourceBegin) break;
    // Clamped to the span, so an offset past the text ends up after its last character.
    const size_t inside = std::min(offset, span.sourceEnd) - span.sourceBegin;
    caret.x = span.x + (inside >= span.text.size() ? span.width : font->Measure(std::string_view(span.text).substr(0, inside), span.style, span.size));
  }
  return caret;
}

const std::string* TextBlock::LinkAt(Vec2 point) { return layout().LinkAt(point); }

const TextDrawing& TextBlock::Rasterize(float pixelsPerUnit) {
  const TextLayout& l = layout();
  const Font* font = ActiveFont();
  // Whole pixels of font size, so a camera that moves by a hair does not redraw every label.
  const float pixelSize = std::clamp(std::round(options_.fontSize * pixelsPerUnit), 1.0f, static_cast<float>(Font::kMaxPixelSize));
  // The scale comes from the rounded size: a size of 36 at 1.001 pixels per unit gives 36 pixels
  // and a scale of exactly 1, matching the image made at 1.
  const float scale = options_.fontSize > 0 ? pixelSize / options_.fontSize : 0;
  // Texts with their own colours carry the label colour in the image; the rest is drawn white and
  // tinted, so a colour change costs nothing.
  const Color baked = l.hasExplicitColor ? color_ : kWhite;
  // layout() has already run above, so the generation compared here is up to date.
  const bool current = drawingValid_ && drawingGeneration_ == layoutGeneration_ && drawingScale_ == scale && drawingColor_ == baked;
  if (!current) {
    drawing_ = TextDrawing{};
    if (font && scale > 0) {
      TextRaster raster = RasterizeText(*font, l, scale, baked);
      drawing_.image = std::move(raster.image);
      drawing_.area = raster.area;
    }
    drawingValid_ = true;
    drawingGeneration_ = layoutGeneration_;
    drawingScale_ = scale;
    drawingColor_ = baked;
  }
  // Set outside the check, so a recoloured plain label gets its new tint on the existing image.
  // The returned reference is to a member that the next call overwrites.
  drawing_.tint = l.hasExplicitColor ? kWhite : color_;
  return drawing_;
}

}  // namespace eng
