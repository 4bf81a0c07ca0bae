#pragma once

// Unicode character classes and case-insensitive ordering for UTF-8 text, from the C library's
// UTF-8 tables (the process locale is left alone). A byte that does not start a valid UTF-8
// sequence reads as one U+FFFD character.

#include <string>
#include <string_view>

namespace qm {

class UnicodeText {
 public:
  static std::u32string CodePoints(std::string_view text);

  // A letter or a decimal digit of any script.
  static bool IsLetterOrDigit(char32_t c);

  // Ordinal comparison after simple upper-case mapping of each character: <0, 0 or >0.
  static int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);
};

}  // namespace qm
