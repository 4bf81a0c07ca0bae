#pragma once

#include <cctype>
#include <string_view>

namespace qm {

// Whether `text` begins with `lowerPrefix` (lower-case ASCII), letters compared ignoring case.
inline bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
  }
  return true;
}

// An http or https link.
inline bool IsWebLink(std::string_view text) {
  return StartsWithIgnoringCase(text, "http://") || StartsWithIgnoringCase(text, "https://");
}

}  // namespace qm
