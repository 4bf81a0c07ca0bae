#pragma once

// The rich-text markup reader. Tags (names case-insensitive, nested, each kind closed on its own):
//   <b> <i> <u> <s>                 bold, italic, underline, strikethrough
//   <color=#RRGGBB[AA]>             text colour (#RGB and #RGBA too; the value may be quoted)
//   <mark=#RRGGBB[AA]>              highlight behind the text
//   <size=N> <size=N%>              absolute size in the label's units, or percent of the enclosing size
//   <link="id">                     a link span, found again by hit testing
//   <br>                            line break
// Anything else between '<' and '>' (an unknown tag, a bad value, a lone '<') is shown as written.
// A closing tag with nothing open is dropped. Past kMaxTagDepth open tags, opening tags show as text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/draw.h"

namespace eng {

enum class FontStyle : uint8_t {
  Normal = 0,
  Bold = 1,
  Italic = 2,
  Underline = 4,
  Strikethrough = 8,
};

constexpr FontStyle operator|(FontStyle a, FontStyle b) {
  return static_cast<FontStyle>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr FontStyle operator&(FontStyle a, FontStyle b) {
  return static_cast<FontStyle>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool HasStyle(FontStyle set, FontStyle flag) { return (set & flag) == flag; }

// One stretch of visible text with the same attributes. Line breaks are runs of "\n".
struct TextRun {
  std::string text;
  FontStyle style = FontStyle::Normal;  // from tags; the label's own style is added when laid out
  std::optional<Color> color;
  std::optional<Color> mark;
  float sizeAbsolute = 0;  // 0: the label's size
  float sizeScale = 1;     // applied to the absolute size, or to the label's
  std::optional<std::string> link;
  // Bytes of the source string the run was read from; `text` is exactly that substring except for
  // a <br> run, whose range covers the tag.
  size_t sourceBegin = 0;
  size_t sourceEnd = 0;

  float EffectiveSize(float labelSize) const { return (sizeAbsolute > 0 ? sizeAbsolute : labelSize) * sizeScale; }
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

inline constexpr int kMaxTagDepth = 32;
// <size> values are clamped to these: absolute in the label's units, percent as a factor.
inline constexpr float kMaxTagSize = 1000;
inline constexpr float kMinTagSize = 1;
inline constexpr float kMaxSizeScale = 10;
inline constexpr float kMinSizeScale = 0.01f;

// The runs of `text`; with `richText` off, one run holding the whole text as written.
std::vector<TextRun> ParseRichText(std::string_view text, bool richText = true);

// The visible characters of the runs, concatenated.
std::string VisibleText(const std::vector<TextRun>& runs);

// Markup that shows `text` exactly as written, so text from elsewhere cannot open tags: each '<'
// is followed by an empty tag pair, which makes it literal and adds nothing visible. Holds while
// fewer than kMaxTagDepth tags are open around it.
std::string EscapeRichText(std::string_view text);

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (hex digits in either case); none for anything else.
std::optional<Color> ParseHexColor(std::string_view text);

}  // namespace eng
