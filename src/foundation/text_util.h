#pragma once

// Text helpers for UTF-8 strings where the rules count UTF-16 code units or trim the full Unicode
// white-space set (NBSP, U+2000..U+200A and the line separators included).

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// True when the text is empty or holds only white space.
bool IsBlank(std::string_view text);

// The text without leading and trailing white space.
std::string_view TrimWhiteSpace(std::string_view text);

// Number of UTF-16 code units the text takes; a byte that is not valid UTF-8 counts as one unit.
std::size_t Utf16Length(std::string_view text);

// The longest prefix of at most `maxUnits` UTF-16 code units. A character is never split: one that
// would straddle the limit (a surrogate pair) is dropped whole.
std::string_view TruncateToUtf16Units(std::string_view text, std::size_t maxUnits);

}  // namespace qm
