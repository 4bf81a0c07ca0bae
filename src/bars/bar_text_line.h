#pragma once

// The one-line text parts the awards bar's list band and the game message bar share: a read-only
// line in a horizontal scroll view with two edge zones that step it, and a one-line text input.
// The line is fitted by its owner; these parts only build, anchor and step.

#include <functional>
#include <string>

#include "engine/core/draw.h"
#include "engine/ui/rect_transform.h"

namespace eng {
class InputField;
class ScrollRect;
class UiText;
}  // namespace eng

namespace qm {

struct BarScrollLine {
  eng::RectTransform* leftZone = nullptr;
  eng::RectTransform* rightZone = nullptr;
  eng::ScrollRect* scroll = nullptr;
  eng::RectTransform* scrollRt = nullptr;
  eng::RectTransform* viewport = nullptr;
  eng::RectTransform* content = nullptr;
  eng::RectTransform* labelRt = nullptr;
  eng::UiText* label = nullptr;

  struct Style {
    eng::Color glyphColor;
    bool viewportCatchesPointer = false;
    // Horizontal inset of the scroll view while the edge zones are hidden.
    float insetWithoutEdges = 0;
    // What a tap on an edge zone does (true: forward).
    std::function<void(bool)> step;
  };

  // "ScrollLeftZone", "ReadOnlyScroll" (with "Viewport"/"Content"/"ReadOnlyLabel") and
  // "ScrollRightZone" under `parent`; the label has rich text off. The zones start hidden.
  static BarScrollLine Build(eng::RectTransform* parent, const Style& style);

  bool Complete() const { return scroll && viewport && content && labelRt && label && scrollRt; }
  // Edge zones shown and the scroll view between them, or hidden and the view over the band.
  void ShowEdges(bool show, float insetWithoutEdges);
  // Label and content widths, the start of the text in view, horizontal scrolling as asked.
  void SetLineWidths(float labelWidth, float contentWidth, bool scrolling);
  // One step of a quarter of the viewport width, clamped to the text; false when nothing moved.
  bool Step(bool forward);
};

struct BarTextInput {
  eng::RectTransform* root = nullptr;
  eng::RectTransform* textArea = nullptr;
  eng::InputField* input = nullptr;
  eng::UiText* text = nullptr;
  eng::UiText* placeholder = nullptr;

  struct Names {
    std::string root;
    std::string textArea;
  };
  // An input of at most 255 characters on one line, stretched over `parent` with horizontal
  // insets `rootInset`, its "Text" and "Placeholder" inset by `textInset`; rich text off.
  static BarTextInput Build(eng::RectTransform* parent, const Names& names, float rootInset, float textInset,
                            eng::Color caretColor);
};

// A short information box that hangs below what it explains: a background with a 1-unit outline
// and its "Label" inset 8 and 6, in the theme's button text at the tooltip size.
struct BarInfoTooltip {
  eng::RectTransform* root = nullptr;
  eng::UiText* label = nullptr;

  // Built hidden under `parent`, 280 x 40 until fitted; the caller anchors it.
  static BarInfoTooltip Build(eng::RectTransform* parent, const std::string& name, eng::Color background, bool wordWrap);
  // Width from the text plus 24, between min(160, maxWidth) and maxWidth; height from the text
  // at that width plus 12, at least 32.
  static void FitToText(eng::RectTransform* root, eng::UiText* label, float maxWidth);
};

// Stretches `rect` between the anchors with the given insets (left, bottom, right, top).
eng::RectTransform* PlaceStretched(eng::RectTransform* rect, eng::Vec2 anchorMin, eng::Vec2 anchorMax,
                                   float left = 0, float bottom = 0, float right = 0, float top = 0);

}  // namespace qm
