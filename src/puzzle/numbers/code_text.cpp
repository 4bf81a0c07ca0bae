/*
 * Changes letter case, maps characters to digit values and reads integers, using explicit
 * character ranges so that the C locale has no influence. Bytes outside ASCII pass through the
 * case functions unchanged and count as no digit. Both integer readers accumulate in 64 bits and
 * give up at the first digit that leaves the range, so a long text cannot overflow the
 * accumulator.
 */
#include "src/puzzle/numbers/code_text.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace qm::code_text {

namespace {

bool IsAsciiSpace(unsigned char b) { return (b >= 0x09 && b <= 0x0D) || b == 0x20; }

}  // namespace

std::string ToUpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return upper;
}

char ToLowerAscii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

char HexDigitChar(int digit) {
  if (digit < 0 || digit > 15) throw std::out_of_range("digit");
  return kLowerHexDigits[digit];
}

std::optional<int> ParseDecimalDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    // Before each step value is at most 2^31 - 1, so multiplying by ten and adding a digit stays
    // far below 2^63.
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
  }
  return static_cast<int>(value);
}

std::optional<int> ParseInvariantInt(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Catches blank text and a lone sign, which the loop below would otherwise turn into 0.
  if (text.empty()) return std::nullopt;
  // Accumulate the magnitude so that the most negative int still fits.
  int64_t magnitude = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    magnitude = magnitude * 10 + (ch - '0');
    // This lets 2147483648 through with either sign; without a minus it is rejected after the sign
    // has been applied.
    if (magnitude > int64_t{std::numeric_limits<int>::max()} + 1) return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace qm::code_text
