#pragma once

// Text helpers for number codes and digits, which are ASCII.

#include <optional>
#include <string>
#include <string_view>

namespace qm::code_text {

std::string ToUpperAscii(std::string_view text);
char ToLowerAscii(char ch);
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// 0-15 for '0'-'9', 'a'-'f', 'A'-'F'; -1 otherwise.
int HexDigitValue(char ch);
// '0'-'9', 'a'-'f' for 0-15; std::out_of_range("digit") otherwise.
char HexDigitChar(int digit);

// Plain decimal digits ('0'-'9' only, at least one) as a non-negative int; none on overflow.
std::optional<int> ParseDecimalDigits(std::string_view text);
// Invariant integer text: optional blanks (tab to carriage return, space) around an optional sign
// and decimal digits; none when malformed or beyond 32 bits.
std::optional<int> ParseInvariantInt(std::string_view text);

}  // namespace qm::code_text
