#pragma once

// A rich-text label on a canvas, drawn by engine/text. Sizes are canvas units; the label rasterises
// at the canvas scale so it stays sharp. Setters only record: measuring, fitting and drawing happen
// when the layout or the canvas asks, and an unchanged label reuses its image.
//
// Layout: preferred width is the text's width without wrapping; preferred height is the height
// wrapped at the rectangle's current width (the layout's width pass runs first, so a label in a
// group gets the height of its final width). Margins add to both. An auto-sized label is measured
// at fontSizeMax and drawn at the largest size in [fontSizeMin, fontSizeMax] that fits its box.

#include <memory>
#include <string>
#include <string_view>

#include "engine/text/text_block.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace eng {

class UiText final : public Graphic, public GraphicLayoutElement {
 public:
  // Overflow draws past the rectangle; Ellipsis cuts lines that do not fit and ends with "…";
  // Clip cuts the drawing at the rectangle.
  enum class OverflowMode { Overflow, Ellipsis, Clip };
  // Insets of the text box inside the rectangle, in canvas units.
  struct Margins {
    float left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Margins&, const Margins&) = default;
  };

  UiText();
  UiText(const UiText&) = default;
  Component* CloneTo(GameObject& target) const override { return target.AddComponent<UiText>(*this); }

  const std::string& text() const { return block_.text(); }
  void SetText(std::string_view text);
  // Null: the default font.
  const std::shared_ptr<Font>& font() const { return block_.font(); }
  void SetFont(std::shared_ptr<Font> font);
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size);
  FontStyle fontStyle() const { return block_.fontStyle(); }
  void SetFontStyle(FontStyle style);
  HorizontalAlignment horizontalAlignment() const { return block_.horizontalAlignment(); }
  VerticalAlignment verticalAlignment() const { return block_.verticalAlignment(); }
  void SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical);
  bool wordWrap() const { return block_.wordWrap(); }
  void SetWordWrap(bool on);
  OverflowMode overflowMode() const { return overflow_; }
  void SetOverflowMode(OverflowMode mode);
  // With rich text off, tags show as written (for untrusted text).
  bool richText() const { return block_.richText(); }
  void SetRichText(bool on);
  bool autoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  float fontSizeMin() const { return fontSizeMin_; }
  float fontSizeMax() const { return fontSizeMax_; }
  void SetFontSizeMin(float size);
  void SetFontSizeMax(float size);
  const Margins& margins() const { return margins_; }
  void SetMargins(const Margins& margins);

  // The size the text is drawn at now (the fitted one when auto-sized).
  float drawnFontSize();
  // Height of the text wrapped at `width` (canvas units, margins included) with no height limit.
  float GetPreferredHeight(float width);
  // Width of plain `text` in this label's font, size and style (a caret's x after it).
  float GetPreferredWidth(std::string_view text);
  // Where a caret before byte `offset` of text() stands, in this label's local space (x and the
  // top of the line, y up) with its height.
  struct Caret {
    float x = 0, top = 0, height = 0;
  };
  Caret CaretAt(size_t offset);
  // The id of the <link> under `screenPoint`; null when there is none.
  const std::string* GetLinkAt(Vec2 screenPoint);
  // Measures and lays the text out now, so everything read afterwards is current.
  void ForceMeshUpdate();
  // Shifts the drawn text (and carets and links) left by `offset` canvas units; an input field
  // keeps its caret in view this way.
  float horizontalScroll() const { return horizontalScroll_; }
  void SetHorizontalScroll(float offset) { SetVisual(horizontalScroll_, offset); }

  float preferredWidth() const override;
  float preferredHeight() const override;

 protected:
  void Populate(QuadSink& sink) override;

 private:
  // Settings changed: measure and draw again.
  void Changed();
  template <class T>
  void SetMeasured(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  // The text box of the current rectangle.
  Vec2 BoxSize() const;
  // Points the block at the measuring size or at the drawing size and box.
  void UseMeasureSize() const;
  void UseDrawSize();

  mutable TextBlock block_;
  float fontSize_ = 36;
  OverflowMode overflow_ = OverflowMode::Overflow;
  bool autoSize_ = false;
  float fontSizeMin_ = 18;
  float fontSizeMax_ = 72;
  Margins margins_;
  float horizontalScroll_ = 0;
  // The auto-size result and the box it was fitted in.
  bool fitValid_ = false;
  Vec2 fitBox_;
  float fitSize_ = 0;
};

}  // namespace eng
