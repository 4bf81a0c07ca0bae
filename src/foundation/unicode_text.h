#pragma once

// Unicode character classes and case-insensitive ordering for UTF-8 text. Decoding and the
// letter/digit classes are our own (a table generated from the Unicode data), so no locale of the
// C library changes them; upper-case mapping uses the C library's UTF-8 tables. A byte that does
// not start a valid UTF-8 sequence reads as one U+FFFD character.

#include <string>
#include <string_view>

namespace qm {

class UnicodeText {
 public:
  static std::u32string CodePoints(std::string_view text);

  // A letter (general category L) or a decimal digit (Nd) of any script; not letter numbers such
  // as Roman numerals (Nl) or other numbers (No).
  static bool IsLetterOrDigit(char32_t c);

  // Ordinal comparison after simple upper-case mapping of each character: <0, 0 or >0.
  static int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);
};

}  // namespace qm
