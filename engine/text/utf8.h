#pragma once

// Minimal UTF-8 stepping for line breaking and caret placement. Malformed bytes count as one
// character each, so every byte belongs to exactly one step and no input can stall a loop.

#include <cstddef>
#include <string_view>

namespace eng::utf8 {

// Byte length of the character starting at `text[offset]` (1 for a malformed or truncated one).
inline size_t StepLength(std::string_view text, size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC2) {
    length = 2;
  }
  if (offset + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[offset + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// Offset of the character boundary after `count` characters from `offset` (clamped to the end).
inline size_t Advance(std::string_view text, size_t offset, size_t count) {
  while (count > 0 && offset < text.size()) {
    offset += StepLength(text, offset);
    --count;
  }
  return offset;
}

inline size_t Count(std::string_view text) {
  size_t count = 0;
  for (size_t offset = 0; offset < text.size(); offset += StepLength(text, offset)) ++count;
  return count;
}

// UTF-16 code units, the unit text limits are counted in: a 4-byte character takes two.
inline size_t Utf16Units(std::string_view text) {
  size_t units = 0;
  for (size_t offset = 0; offset < text.size();) {
    const size_t step = StepLength(text, offset);
    units += step == 4 ? 2 : 1;
    offset += step;
  }
  return units;
}

// The longest prefix of whole characters that fits in `maxUnits` UTF-16 units.
inline std::string_view TruncateToUtf16Units(std::string_view text, size_t maxUnits) {
  size_t units = 0;
  size_t offset = 0;
  while (offset < text.size()) {
    const size_t step = StepLength(text, offset);
    const size_t needed = step == 4 ? 2 : 1;
    if (units + needed > maxUnits) break;
    units += needed;
    offset += step;
  }
  return text.substr(0, offset);
}

}  // namespace eng::utf8
