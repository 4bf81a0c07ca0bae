/*
 * Loads JSON dictionaries from the resources into one shared state and answers text lookups from
 * it. Initialize replaces both dictionaries; Get searches the primary, then the fallback, and
 * initialises first if that has not happened. Format and ResolveDisplayText build on Get, so they
 * follow the same fallback order.
 */
#include "src/foundation/hex_localization.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/resources.h"
#include "src/foundation/game_settings.h"

namespace qm {

namespace {

using Dictionary = std::map<std::string, std::string, std::less<>>;

// The pointers are never null: both start on one empty dictionary, and they share one again
// whenever the language is English.
struct State {
  std::shared_ptr<const Dictionary> primary = std::make_shared<Dictionary>();
  std::shared_ptr<const Dictionary> fallback = primary;
  std::string currentLanguageCode{HexLocalization::FallbackLanguageCode};
  bool initialized = false;
};

State& Current() {
  static State state;
  return state;
}

// The first candidate that loads wins and the two are never merged. The result is never null: a
// missing or broken file costs one warning and gives an empty dictionary, which sends lookups to
// the fallback.
std::shared_ptr<const Dictionary> LoadDictionary(std::string_view code) {
  auto dictionary = std::make_shared<Dictionary>();
  const auto candidates = HexLocalization::DictionaryResourceCandidates(code);
  std::optional<std::string> text;
  std::string path;
  for (const std::string& candidate : candidates) {
    if ((text = eng::Resources::LoadText(candidate))) {
      path = candidate;
      break;
    }
  }
  if (!text) {
    eng::Log::Warning("HexLocalization: missing dictionary at Resources/" + candidates[0] + " or Resources/" +
                      candidates[1]);
    return dictionary;
  }
  try {
    // The whole text is parsed before the first key is stored, so a syntax error at the end also
    // leaves the dictionary empty.
    const nlohmann::json json = nlohmann::json::parse(*text);
    if (!json.is_object()) {
      eng::Log::Warning("HexLocalization: invalid dictionary JSON at Resources/" + path);
      return dictionary;
    }
    for (const auto& [key, value] : json.items()) {
      if (value.is_string()) dictionary->emplace(key, value.get<std::string>());
    }
  } catch (const nlohmann::json::exception& ex) {
    eng::Log::Warning("HexLocalization: failed to parse Resources/" + path + ": " + ex.what());
  }
  return dictionary;
}

// The pointer refers into the dictionary, so it must be used before a reload can release it; Get
// copies the text at once.
const std::string* NonEmpty(const Dictionary& dictionary, std::string_view key) {
  const auto it = dictionary.find(key);
  return it != dictionary.end() && !it->second.empty() ? &it->second : nullptr;
}

std::string_view PurposeKey(std::string_view key) { return key == "choice.seed" ? "choice.source" : key; }

}  // namespace

void HexLocalization::Initialize(std::string_view languageCode) {
  State& state = Current();
  state.currentLanguageCode = GameSettings::NormalizeLanguageCode(languageCode);
  state.fallback = LoadDictionary(FallbackLanguageCode);
  // Sharing the English dictionary avoids a second read and a second warning when it is missing.
  state.primary = state.currentLanguageCode == FallbackLanguageCode ? state.fallback
                                                                    : LoadDictionary(state.currentLanguageCode);
  state.initialized = true;
}

const std::string& HexLocalization::CurrentLanguageCode() { return Current().currentLanguageCode; }

std::string HexLocalization::Get(std::string_view key) {
  if (!Current().initialized) Initialize(FallbackLanguageCode);
  const State& state = Current();
  key = PurposeKey(key);
  if (const std::string* text = NonEmpty(*state.primary, key)) return *text;
  if (const std::string* text = NonEmpty(*state.fallback, key)) return *text;
  return "[" + std::string(key) + "]";
}

std::string HexLocalization::Format(std::string_view key, std::initializer_list<std::string_view> nameValuePairs) {
  const std::string text = Get(key);
  const std::string_view* pairs = nameValuePairs.begin();
  const std::size_t pairCount = nameValuePairs.size() / 2;
  auto valueOf = [&](std::string_view name) -> const std::string_view* {
    for (std::size_t i = 0; i < pairCount; ++i) {
      if (pairs[2 * i] == name) return &pairs[2 * i + 1];
    }
    return nullptr;
  };

  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string::npos) break;
    // Looks for the next brace of either kind. In "{{a}}" the first brace is followed by another
    // opening one, so it is copied as text and scanning resumes at the second; with a = 1 the
    // result is "{1}".
    const std::size_t next = text.find_first_of("{}", open + 1);
    out.append(text, pos, open - pos);
    if (next != std::string::npos && text[next] == '}') {
      if (const std::string_view* value = valueOf(std::string_view(text).substr(open + 1, next - open - 1))) {
        out.append(*value);
        pos = next + 1;
        continue;
      }
    }
    // An unknown name or an unclosed brace: only the brace is copied, and the rest follows as
    // ordinary text.
    out += '{';
    pos = open + 1;
  }
  // Copies what follows the last placeholder; pos is at most the text size, so this may add
  // nothing.
  out.append(text, pos);
  return out;
}

std::string HexLocalization::ResolveDisplayText(std::string_view raw) {
  if (raw.empty()) return "";
  if (raw.starts_with(KeyPrefix)) return Get(raw.substr(KeyPrefix.size()));
  return std::string(raw);
}

std::string HexLocalization::ResolvePurpose(std::string_view rawToken) {
  if (rawToken.starts_with(KeyPrefix)) rawToken.remove_prefix(KeyPrefix.size());
  return std::string(PurposeKey(rawToken));
}

std::array<std::string, 2> HexLocalization::DictionaryResourceCandidates(std::string_view languageCode) {
  const std::string code = GameSettings::NormalizeLanguageCode(languageCode);
  return {std::string(ResourcePathPrefix) + code, std::string(ResourcePathPrefix) + "lang_" + code};
}

void HexLocalization::Reset() { Current() = State{}; }

}  // namespace qm
