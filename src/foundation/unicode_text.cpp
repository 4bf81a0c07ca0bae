/*
 * Decodes UTF-8 into code points and orders strings by them without regard to case. The comparison
 * decodes both strings in full first, so malformed bytes compare as U+FFFD and two different
 * malformed strings can be equal.
 */
#include "src/foundation/unicode_text.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <iterator>

#include "src/foundation/unicode_letter_digit_table.h"

namespace qm {

namespace {

locale_t Utf8Locale() {
  // Created once and kept for the life of the process. It is null when the system has no such
  // locale, in which case Upper leaves characters beyond ASCII unchanged.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

char32_t Upper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  const locale_t loc = Utf8Locale();
  return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

}  // namespace

std::u32string UnicodeText::CodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char lead = byteAt(pos);
    // Sequence length and the smallest code point it may encode (longer forms are overlong).
    std::size_t length = 1;
    char32_t c = lead, least = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so these and
    // stray continuation bytes end up with length 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, least = 0x10000;
    } else if (lead >= 0x80) {
      length = 0;
    }
    // Checked before the following bytes are read, so a sequence cut off at the end never reads
    // past the text.
    bool valid = length > 0 && pos + length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i) {
      valid = (byteAt(pos + i) & 0xC0) == 0x80;
      // Each following byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
      c = (c << 6) | (byteAt(pos + i) & 0x3F);
    }
    valid = valid && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    out.push_back(valid ? c : U'\uFFFD');
    // A failure skips one byte only, so E2 41 gives U+FFFD and then 'A'.
    pos += valid ? length : 1;
  }
  return out;
}

bool UnicodeText::IsLetterOrDigit(char32_t c) {
  // The replacement character stands for bytes that were not text.
  if (c == U'\uFFFD') return false;
  const auto& ranges = unicode_tables::kLetterOrDigitRanges;
  // Finds the first range starting after c; in a sorted table only the range before it can contain
  // c. At the beginning there is none, hence the test before std::prev.
  const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                    [](char32_t value, const auto& range) { return value < range.first; });
  return it != std::begin(ranges) && c <= std::prev(it)->second;
}

int UnicodeText::CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  const std::u32string x = CodePoints(a);
  const std::u32string y = CodePoints(b);
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t u = Upper(x[i]);
    const char32_t v = Upper(y[i]);
    // Upper-casing decides where marks fall: '_' (0x5F) sorts after 'a', which counts as 0x41.
    if (u != v) return u < v ? -1 : 1;
  }
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

}  // namespace qm
