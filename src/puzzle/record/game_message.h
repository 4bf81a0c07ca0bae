#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The rule every game and list message passes through.
class GameMessage {
 public:
  // In UTF-16 code units.
  static constexpr std::size_t MaxLength = 255;

  // None for a missing or blank text; otherwise the trimmed text, cut to MaxLength units and
  // trimmed again, so clamping a clamped text changes nothing.
  static std::optional<std::string> Clamp(std::optional<std::string_view> text);
};

}  // namespace qm
