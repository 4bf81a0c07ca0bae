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
  static constexpr std::string_view PlaceholderLiteral = "<game message>";
  static constexpr std::string_view PlaceholderLocKey = "gamelist.game_message_placeholder";
  static constexpr std::string_view ListPlaceholderLiteral = "<list message>";
  static constexpr std::string_view ListPlaceholderLocKey = "gamelist.list_message_placeholder";

  // None for a missing or blank text; otherwise the trimmed text, cut to MaxLength units and
  // trimmed again, so clamping a clamped text changes nothing.
  static std::optional<std::string> Clamp(std::optional<std::string_view> text);
  // Blank, or (trimmed, ignoring case) one of the placeholder literals or their localised texts.
  static bool IsUnsetOrPlaceholder(std::optional<std::string_view> text);
  static std::optional<std::string> ClampIgnoringPlaceholder(std::optional<std::string_view> text);
  // The localised list placeholder, or its literal when the text is missing.
  static std::string ResolveListPlaceholderText();
};

}  // namespace qm
