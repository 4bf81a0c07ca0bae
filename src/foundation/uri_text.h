#pragma once

// Percent escaping of URI data strings: RFC 3986 unreserved characters stay, every other byte of
// the UTF-8 text becomes %XX.

#include <string>
#include <string_view>

namespace qm {

class UriText {
 public:
  static std::string EscapeDataString(std::string_view text);
  // Every %XX run that spells valid UTF-8 is decoded; anything else (a lone "%", bad hex digits, a
  // byte run that is no UTF-8 character) stays as written. "+" stays "+".
  static std::string UnescapeDataString(std::string_view text);
};

}  // namespace qm
