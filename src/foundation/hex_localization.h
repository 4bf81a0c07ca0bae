#pragma once

// Localised texts by key. One dictionary per language comes from the resources; English is always
// loaded too and fills every gap of the current language; a key found in neither shows as
// "[key]", so a missing text is visible but never breaks a screen. Process-wide, main thread only.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qm {

class HexLocalization {
 public:
  static constexpr std::string_view ResourcePathPrefix = "Localization/Kolvu/";
  static constexpr std::string_view FallbackLanguageCode = "en";
  static constexpr std::string_view KeyPrefix = "@";

  // Sets the current language (normalised: an unsupported code is "en") and reloads both
  // dictionaries from the resources.
  static void Initialize(std::string_view languageCode);
  static const std::string& CurrentLanguageCode();

  // The text of a key; the first call initialises with English when nothing has yet.
  static std::string Get(std::string_view key);
  // The text of a key with every "{name}" replaced by its value. `nameValuePairs` alternates name,
  // value, ...; a trailing unpaired name is ignored. The text is scanned once, so a value that holds
  // braces or markup is inserted as it stands and never expanded again.
  static std::string Format(std::string_view key, std::initializer_list<std::string_view> nameValuePairs);

  // "@key" gives the key's text; any other text is returned unchanged; empty gives empty.
  static std::string ResolveDisplayText(std::string_view raw);
  // The key a keypad token stands for: the token without its "@", "choice.seed" read as
  // "choice.source".
  static std::string ResolvePurpose(std::string_view rawToken);

  // "Localization/Kolvu/<code>" and "Localization/Kolvu/lang_<code>", with the code normalised.
  static std::array<std::string, 2> DictionaryResourceCandidates(std::string_view languageCode);

  // Back to the state before the first initialisation (tests).
  static void Reset();
};

}  // namespace qm
