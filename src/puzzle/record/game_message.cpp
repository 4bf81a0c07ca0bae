#include "src/puzzle/record/game_message.h"

#include "src/foundation/text_util.h"

namespace qm {

std::optional<std::string> GameMessage::Clamp(std::optional<std::string_view> text) {
  if (!text || IsBlank(*text)) return std::nullopt;
  const std::string_view trimmed = TrimWhiteSpace(*text);
  if (Utf16Length(trimmed) <= MaxLength) return std::string(trimmed);
  // Trimmed again: a cut just after white space would otherwise be trimmed by the next read.
  return std::string(TrimWhiteSpace(TruncateToUtf16Units(trimmed, MaxLength)));
}

}  // namespace qm
