#pragma once

// A rich-text label in the world, drawn with the sprites in sorting order. Its font size and box
// are in the object's local units; the box (rectSize, 0 x 0 by default: a point) sits on the
// object's origin at `pivot`. Setters only record; the text is laid out and drawn into an image
// when it is drawn and something changed.

#include <memory>
#include <string>
#include <string_view>

#include "engine/text/text_block.h"
#include "engine/world/renderer.h"

namespace eng {

class WorldText : public Renderer {
 public:
  WorldText();

  const std::string& text() const { return block_.text(); }
  void SetText(std::string_view text) { block_.SetText(text); }
  Color color() const { return block_.color(); }
  void SetColor(Color color) { block_.SetColor(color); }
  float fontSize() const { return block_.fontSize(); }
  void SetFontSize(float size) { block_.SetFontSize(size); }
  FontStyle fontStyle() const { return block_.fontStyle(); }
  void SetFontStyle(FontStyle style) { block_.SetFontStyle(style); }
  bool richText() const { return block_.richText(); }
  void SetRichText(bool on) { block_.SetRichText(on); }
  bool wordWrap() const { return block_.wordWrap(); }
  void SetWordWrap(bool on) { block_.SetWordWrap(on); }
  void SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical) { block_.SetAlignment(horizontal, vertical); }
  void SetFont(std::shared_ptr<Font> font) { block_.SetFont(std::move(font)); }

  Vec2 rectSize() const { return block_.boxSize(); }
  void SetRectSize(Vec2 size) { block_.SetBoxSize(size); }
  Vec2 pivot{0.5f, 0.5f};

  // The text model: measurements, layout, links.
  TextBlock& block() { return block_; }

  void Draw(const CameraView& view, DrawList& list) override;

 private:
  TextBlock block_;
};

}  // namespace eng
