#pragma once

// Base64 (RFC 4648) through OpenSSL, and its URL form: "-" and "_" for "+" and "/", no padding.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Base64 {
 public:
  static std::string Encode(const std::vector<uint8_t>& bytes);
  static std::string EncodeUrl(const std::vector<uint8_t>& bytes);
  // The bytes of a padded standard text; none for any other character, a length that is not a
  // multiple of four or padding anywhere but at the end.
  static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
  // The URL form with its padding left out (as EncodeUrl writes it) or kept; none as for Decode,
  // and for a length that leaves one character over.
  static std::optional<std::vector<uint8_t>> DecodeUrl(std::string_view text);
};

}  // namespace eng
