#pragma once

// gzip streams (RFC 1952) through zlib.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace eng {

class GzipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Gzip {
 public:
  static std::vector<uint8_t> Compress(std::string_view bytes);
  // The bytes of a whole gzip stream. Throws GzipError for a damaged or truncated stream, bytes
  // after its end, and output beyond `maxOutputBytes`, before more than that is ever held.
  static std::vector<uint8_t> Decompress(const std::vector<uint8_t>& stream, std::size_t maxOutputBytes);
  // The two magic bytes a gzip stream starts with.
  static bool HasMagic(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
  }
};

}  // namespace eng
