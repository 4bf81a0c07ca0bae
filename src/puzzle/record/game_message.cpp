#include "src/puzzle/record/game_message.h"

#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/foundation/unicode_text.h"

namespace qm {

std::optional<std::string> GameMessage::Clamp(std::optional<std::string_view> text) {
  if (!text || IsBlank(*text)) return std::nullopt;
  const std::string_view trimmed = TrimWhiteSpace(*text);
  if (Utf16Length(trimmed) <= MaxLength) return std::string(trimmed);
  // Trimmed again: a cut just after white space would otherwise be trimmed by the next read.
  return std::string(TrimWhiteSpace(TruncateToUtf16Units(trimmed, MaxLength)));
}

namespace {

// The localised text of a key, or none when it is blank or only the key's missing-text marker.
std::optional<std::string> LocalizedText(std::string_view key) {
  try {
    const std::string text = HexLocalization::Get(key);
    const std::string_view trimmed = TrimWhiteSpace(text);
    if (trimmed.empty() || trimmed == key || trimmed == "[" + std::string(key) + "]") return std::nullopt;
    return std::string(trimmed);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return UnicodeText::CompareOrdinalIgnoreCase(a, b) == 0; }

}  // namespace

bool GameMessage::IsUnsetOrPlaceholder(std::optional<std::string_view> text) {
  if (!text || IsBlank(*text)) return true;
  const std::string_view trimmed = TrimWhiteSpace(*text);
  if (EqualsIgnoreCase(trimmed, PlaceholderLiteral) || EqualsIgnoreCase(trimmed, ListPlaceholderLiteral)) return true;
  for (const std::string_view key : {PlaceholderLocKey, ListPlaceholderLocKey}) {
    if (const auto localized = LocalizedText(key); localized && EqualsIgnoreCase(trimmed, *localized)) return true;
  }
  return false;
}

std::optional<std::string> GameMessage::ClampIgnoringPlaceholder(std::optional<std::string_view> text) {
  return IsUnsetOrPlaceholder(text) ? std::nullopt : Clamp(text);
}

std::string GameMessage::ResolveListPlaceholderText() {
  return LocalizedText(ListPlaceholderLocKey).value_or(std::string(ListPlaceholderLiteral));
}

}  // namespace qm
