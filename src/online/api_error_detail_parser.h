#pragma once

// The server's error body as one sentence for the player: a plain {"detail":"..."} or the first
// usable entry of a validation list {"detail":[{"type":...,"loc":[...],"msg":...}]}. A small
// scanner, linear in the text, over a body cut to MaxBodyBytes; the answer is at most
// MaxDetailBytes long.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class ApiErrorDetailParser {
 public:
  static constexpr std::string_view PasswordTooShortMessage = "Password must be at least 8 characters.";
  static constexpr std::string_view UsernameTooShortMessage = "Username must be at least 3 characters.";
  static constexpr std::size_t MaxBodyBytes = 16 * 1024;
  static constexpr std::size_t MaxDetailBytes = 300;

  // None for a blank body or one without a usable detail.
  static std::optional<std::string> Parse(std::string_view responseBody);
  // The five replacements (\" \\ \n \r \t), each over the whole text, in that order.
  static std::string UnescapeJsonString(std::string_view value);
  // At most MaxDetailBytes, cut at a character boundary.
  static std::string CapDetail(std::string_view text);
};

}  // namespace qm
