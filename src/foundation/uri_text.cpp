/*
 * Percent-encodes text byte by byte and decodes it again. Decoding collects as many escapes as the
 * first one's lead byte calls for and replaces them only if they form one valid UTF-8 character.
 * Other text, including '+' and broken escapes, stays as written, so decoding has no failure
 * result.
 */
#include "src/foundation/uri_text.h"

#include <cstddef>
#include <optional>

namespace qm {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of a %XX escape at `i`, else none.
std::optional<unsigned char> EscapedByte(std::string_view text, std::size_t i) {
  // Also covers an index past the end, which the look-ahead in UnescapeDataString can pass in. A
  // trailing "%4" is too short to be an escape.
  if (i + 2 >= text.size()) return std::nullopt;
  if (text[i] != '%') return std::nullopt;
  const int high = HexValue(text[i + 1]);
  const int low = HexValue(text[i + 2]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<unsigned char>(high * 16 + low);
}

// Length of the UTF-8 character a lead byte starts (0 for a byte that starts none).
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

bool IsValidSequence(const unsigned char* bytes, std::size_t length) {
  for (std::size_t k = 1; k < length; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return false;
  }
  if (length == 3) {
    // The last byte is left out because its six bits cannot carry the value across these limits,
    // all multiples of 64. E0 80 gives 0, an overlong form; ED A0 gives 0xD800, a surrogate.
    const unsigned cp = ((bytes[0] & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6);
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  }
  if (length == 4) {
    // F0 80 gives 0 and is overlong; F4 90 gives 0x110000, beyond the last code point.
    const unsigned cp = ((bytes[0] & 0x07u) << 18) | ((bytes[1] & 0x3Fu) << 12);
    if (cp < 0x10000 || cp > 0x10FFFF) return false;
  }
  return true;
}

}  // namespace

std::string UriText::EscapeDataString(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes from 0x80 too. The
    // two bytes C3 A9 become %C3%A9.
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string UriText::UnescapeDataString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::optional<unsigned char> lead = EscapedByte(text, i);
    if (!lead) {
      out += text[i++];
      continue;
    }
    const std::size_t length = SequenceLength(*lead);
    unsigned char bytes[4] = {*lead, 0, 0, 0};
    bool complete = length > 0;
    for (std::size_t k = 1; complete && k < length; ++k) {
      // Escapes are three characters long, so the followers start at i + 3, i + 6 and i + 9; a
      // plain character there ends the attempt.
      const std::optional<unsigned char> next = EscapedByte(text, i + 3 * k);
      complete = next.has_value();
      if (next) bytes[k] = *next;
    }
    if (complete && IsValidSequence(bytes, length)) {
      out.append(reinterpret_cast<const char*>(bytes), length);
      i += 3 * length;
    } else {
      // Only the first escape is copied unchanged; those after it are examined afresh, as they may
      // be valid alone. "%E2%41" becomes "%E2A".
      out.append(text, i, 3);
      i += 3;
    }
  }
  return out;
}

}  // namespace qm
