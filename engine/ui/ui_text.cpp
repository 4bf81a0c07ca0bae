/*
 * Points one text block at whatever is being asked of it and turns its raster into a single canvas
 * quad. Measuring and drawing share that block but can need different font sizes, so
 * UseMeasureSize or UseDrawSize runs before a query instead of trusting what the last call left
 * behind. Setters that can alter the text's extent go through Changed, which drops the cached
 * auto-size fit. Positions pass between the rectangle's space, where y goes up, and the block's,
 * where y counts down from the top of the text box.
 */
#include "engine/ui/ui_text.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace eng {

UiText::UiText() { block_.SetFontSize(fontSize_); }

// The fit must be dropped here because drawnFontSize compares only the box, and a new text, font
// or size limit leaves the box as it was.
void UiText::Changed() {
  fitValid_ = false;
  SetVerticesDirty();
  SetLayoutDirty();
}

void UiText::SetText(std::string_view text) {
  if (text == block_.text()) return;
  block_.SetText(text);
  Changed();
}

void UiText::SetFont(std::shared_ptr<Font> font) {
  if (font == block_.font()) return;
  block_.SetFont(std::move(font));
  Changed();
}

// Only the field changes here; the block gets the size from UseMeasureSize or UseDrawSize before
// its next query.
void UiText::SetFontSize(float size) { SetMeasured(fontSize_, size); }

void UiText::SetFontStyle(FontStyle style) {
  if (style == block_.fontStyle()) return;
  block_.SetFontStyle(style);
  Changed();
}

void UiText::SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical) {
  if (horizontal == block_.horizontalAlignment() && vertical == block_.verticalAlignment()) return;
  block_.SetAlignment(horizontal, vertical);
  SetVerticesDirty();
}

void UiText::SetWordWrap(bool on) {
  if (on == block_.wordWrap()) return;
  block_.SetWordWrap(on);
  Changed();
}

void UiText::SetOverflowMode(OverflowMode mode) {
  if (mode == overflow_) return;
  overflow_ = mode;
  // The block is told only about the ellipsis. Clip reaches it as plain overflow and is applied in
  // Populate through a clip rectangle.
  block_.SetOverflow(mode == OverflowMode::Ellipsis ? TextOverflow::Ellipsis : TextOverflow::Overflow);
  SetVerticesDirty();
}

void UiText::SetRichText(bool on) {
  if (on == block_.richText()) return;
  block_.SetRichText(on);
  Changed();
}

void UiText::SetAutoSize(bool on) { SetMeasured(autoSize_, on); }
void UiText::SetFontSizeMin(float size) { SetMeasured(fontSizeMin_, size); }
void UiText::SetFontSizeMax(float size) { SetMeasured(fontSizeMax_, size); }
void UiText::SetMargins(const Margins& margins) { SetMeasured(margins_, margins); }

// For example, a 300 x 120 rectangle with margins of 5 left, 7 right, 2 top and 3 bottom leaves a
// box of 288 x 115.
Vec2 UiText::BoxSize() const {
  const Rect r = rectTransform()->rect();
  return {r.width - margins_.left - margins_.right, r.height - margins_.top - margins_.bottom};
}

// Measuring at the maximum keeps the preferred size from depending on the fitted size, which
// itself depends on the rectangle that layout sets.
void UiText::UseMeasureSize() const { block_.SetFontSize(autoSize_ ? fontSizeMax_ : fontSize_); }

float UiText::drawnFontSize() {
  if (!autoSize_) return fontSize_;
  const Vec2 box = BoxSize();
  // A resized rectangle need not pass through Changed, so the box is compared as well as the flag.
  if (!fitValid_ || fitBox_ != box) {
    block_.SetBoxSize(box);
    fitSize_ = block_.FitFontSize(fontSizeMin_, fontSizeMax_);
    fitBox_ = box;
    fitValid_ = true;
  }
  return fitSize_;
}

// The size is resolved first and set last, because a fit works on the same block; the block thus
// ends at the drawn size and the current box.
void UiText::UseDrawSize() {
  const float size = drawnFontSize();
  block_.SetBoxSize(BoxSize());
  block_.SetFontSize(size);
}

float UiText::preferredWidth() const {
  UseMeasureSize();
  return block_.PreferredWidth() + margins_.left + margins_.right;
}

float UiText::preferredHeight() const {
  UseMeasureSize();
  const float width = rectTransform()->rect().width - margins_.left - margins_.right;
  return block_.PreferredHeight(width) + margins_.top + margins_.bottom;
}

float UiText::GetPreferredHeight(float width) {
  UseMeasureSize();
  return block_.PreferredHeight(width - margins_.left - margins_.right) + margins_.top + margins_.bottom;
}

// Uses the drawn size and adds no margins, unlike preferredWidth, which measures an auto-sized
// label at its maximum.
float UiText::GetPreferredWidth(std::string_view text) {
  UseDrawSize();
  return block_.SubstringWidth(text);
}

// With xMin -300, a left margin of 5, c.x 40 and a scroll of 10, the caret stands at -300 + 5 + 40
// - 10 = -265.
UiText::Caret UiText::CaretAt(size_t offset) {
  UseDrawSize();
  const CaretPlacement c = block_.CaretAt(offset);
  const Rect r = rectTransform()->rect();
  return {r.xMin() + margins_.left + c.x - horizontalScroll_, r.yMax() - margins_.top - c.top, c.height};
}

// Reverses the mapping of CaretAt: the scroll is added back and y is flipped. In the same example
// a local x of -265 becomes 40 again.
const std::string* UiText::GetLinkAt(Vec2 screenPoint) {
  UseDrawSize();
  const Vec2 local = rectTransform()->InverseTransformPoint(screenPoint);
  const Rect r = rectTransform()->rect();
  return block_.LinkAt({local.x + horizontalScroll_ - r.xMin() - margins_.left, r.yMax() - margins_.top - local.y});
}

void UiText::ForceMeshUpdate() {
  UseDrawSize();
  block_.layout();
  SetVerticesDirty();
}

void UiText::Populate(QuadSink& sink) {
  UseDrawSize();
  block_.SetColor(color());
  const RectTransform* rect = rectTransform();
  const Vec2 scale = rect->lossyScale();
  // One scale serves both axes, so the larger is taken: with scales of 2 and 1 the raster is made
  // for 2, and the more magnified axis stays sharp.
  const TextDrawing& drawing = block_.Rasterize(std::max(scale.x, scale.y));
  if (!drawing.image) return;
  const Rect r = rect->rect();
  const float left = r.xMin() + margins_.left + drawing.area.x - horizontalScroll_;
  const float top = r.yMax() - margins_.top - drawing.area.y;
  const Vec2 a = rect->TransformPoint({left, top - drawing.area.h});
  const Vec2 b = rect->TransformPoint({left + drawing.area.w, top});
  const RectF source{0, 0, static_cast<float>(drawing.image->width), static_cast<float>(drawing.image->height)};
  const Rect area = Rect::MinMax(a.x, a.y, b.x, b.y);
  const Color tint = drawing.tint * fadeColor();
  if (overflow_ == OverflowMode::Clip) {
    // The clip is the whole rectangle, margins included. It is a local passed by pointer, so the
    // sink may use it only during the call.
    const Rect bounds = rect->worldRect();
    sink.Add(drawing.image, source, area, tint, &bounds);
  } else {
    sink.Add(drawing.image, source, area, tint);
  }
}

}  // namespace eng
