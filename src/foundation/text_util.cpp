/*
 * Trims Unicode white space from both ends of UTF-8 text and forwards UTF-16 counting and
 * truncation to the engine. Trimming decodes code points forwards from the start, then backwards
 * from the end. Broken bytes decode one at a time as U+FFFD, which is not white space, so they
 * stop the trim and stay in the result.
 */
#include "src/foundation/text_util.h"

#include "engine/text/utf8.h"

namespace qm {
namespace {

// Decodes the code point at `pos`; `length` gets its byte count. An invalid sequence decodes as
// one byte of U+FFFD.
char32_t DecodeAt(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  // Set before any check, so each early return consumes one byte and the caller's loop moves on.
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return U'\uFFFD';
  }
  if (pos + extra >= text.size()) return U'\uFFFD';
  for (std::size_t i = 1; i <= extra; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    cp = (cp << 6) | (next & 0x3F);
  }
  // Refuses overlong forms, surrogates and values above the Unicode range. The bytes C0 A0 would
  // otherwise decode to 0x20 and be trimmed as a space.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return U'\uFFFD';
  length = extra + 1;
  return cp;
}

// Start of the code point that ends just before `end`.
std::size_t StartOfLast(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  for (std::size_t back = 0; back < 3 && start > 0 &&
                             (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
       ++back) {
    --start;
  }
  std::size_t length = 0;
  DecodeAt(text, start, length);
  // If the sequence found does not finish exactly at `end`, the last byte is broken and stands
  // alone.
  return start + length == end ? start : end - 1;
}

bool IsWhiteSpaceCodePoint(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

bool IsBlank(std::string_view text) { return TrimWhiteSpace(text).empty(); }

std::string_view TrimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    if (!IsWhiteSpaceCodePoint(DecodeAt(text, begin, length))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = StartOfLast(text, end);
    std::size_t length = 0;
    if (!IsWhiteSpaceCodePoint(DecodeAt(text, start, length))) break;
    end = start;
  }
  // The result is a view into the caller's text, so it must not outlive that text.
  return text.substr(begin, end - begin);
}

std::size_t Utf16Length(std::string_view text) { return eng::utf8::Utf16Units(text); }

std::string_view TruncateToUtf16Units(std::string_view text, std::size_t maxUnits) {
  return eng::utf8::TruncateToUtf16Units(text, maxUnits);
}

}  // namespace qm
