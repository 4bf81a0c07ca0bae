#pragma once

// Line breaking and placement of rich-text runs in a box. Coordinates are in the label's units
// (the units of its font size: pixels for UI labels, local units for world text), with the origin
// at the top-left corner of the box, x to the right and y down.
//
// A box side of 0 or less is a point: lines are aligned about x = 0 (left edges at 0, centres at 0
// or right edges at 0) and the block about y = 0; words are wrapped only within a positive width.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/text/font.h"
#include "engine/text/rich_text.h"

namespace eng {

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };
// Overflow: lines run past the box. Ellipsis: lines that do not fit the box height are dropped and
// the last shown line (or, unwrapped, any line too wide) ends in "…".
enum class TextOverflow { Overflow, Ellipsis };

struct TextLayoutOptions {
  float fontSize = 36;
  FontStyle style = FontStyle::Normal;  // added to every run's own style
  bool wordWrap = true;
  float boxWidth = 0;
  float boxHeight = 0;
  HorizontalAlignment horizontal = HorizontalAlignment::Left;
  VerticalAlignment vertical = VerticalAlignment::Top;
  TextOverflow overflow = TextOverflow::Overflow;
  friend bool operator==(const TextLayoutOptions&, const TextLayoutOptions&) = default;
};

// A piece of one line in one set of attributes.
struct TextSpan {
  std::string text;
  float x = 0;  // left edge
  float width = 0;
  float size = 0;  // font size
  FontStyle style = FontStyle::Normal;
  std::optional<Color> color;
  std::optional<Color> mark;
  int link = -1;  // index into TextLayout::links
  size_t sourceBegin = 0;  // bytes of the source text this span shows
  size_t sourceEnd = 0;
};

struct TextLine {
  float top = 0;
  float height = 0;
  float baseline = 0;  // y of the baseline
  float x = 0;         // left edge of the first span
  float width = 0;     // without trailing spaces
  std::vector<TextSpan> spans;
  size_t sourceBegin = 0;
  size_t sourceEnd = 0;
};

struct TextLinkBox {
  int link = 0;
  RectF box;
};

struct TextLayout {
  std::vector<TextLine> lines;
  std::vector<std::string> links;  // link ids in order of first appearance
  std::vector<TextLinkBox> linkBoxes;
  float width = 0;   // widest line
  float height = 0;  // sum of line heights
  RectF bounds;      // the lines' extent in box coordinates (empty text: a point at the aligned origin)
  bool truncated = false;         // the ellipsis cut something
  bool hasExplicitColor = false;  // a span carries <color> or <mark>

  // The id of the link under `point` (box coordinates); null when there is none.
  const std::string* LinkAt(Vec2 point) const;
};

// Process-wide counters, for benchmarks and tests that check work is skipped.
struct TextStats {
  uint64_t layouts = 0;
  uint64_t rasterizations = 0;
  static TextStats& Get();
};

// Lays out `runs` with `font`. No runs, no font or a size that is not positive give no lines.
TextLayout LayoutText(const Font* font, const std::vector<TextRun>& runs, const TextLayoutOptions& options);

}  // namespace eng
