#pragma once

// Fetches a tutorial program from the game server by name and language, falling back to English,
// and parses it. The server answers with the program itself (a JSON array) or wrapped in an object
// with "name", "lang", "dictionary" (translations for ${key}) and "content" (the array or its
// text). No account and no token.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/routine.h"
#include "src/tutorial/tutorial_program.h"

namespace qm {

struct TutorialLoadResult {
  bool Success = false;
  std::optional<TutorialProgram> Program;
  bool Unavailable = false;
  std::string ErrorDetail;
};

class TutorialClient {
 public:
  static constexpr std::string_view DefaultName = "START";
  static constexpr std::string_view FallbackLang = "en";
  static constexpr int ApiVersion = 3;

  // Reports exactly one result, then ends.
  static eng::Routine Load(std::string name, std::string languageCode,
                           std::function<void(TutorialLoadResult)> onComplete);

  static bool TryParseApiResponse(std::string_view body, const std::string& fallbackName,
                                  const std::string& fallbackLang, std::optional<TutorialProgram>& program,
                                  std::string& error);

  // "/tutorials/<name>?lang=<lang>&api_version=<v>&app=<code>", each part escaped.
  static std::string BuildPath(std::string_view name, std::string_view lang, int apiVersion);
  // Line breaks and tabs shown as escapes; longer than maxLen characters cut and ended with "…".
  static std::string Preview(std::string_view text, std::size_t maxLen);

 private:
  static eng::Routine FetchOnce(std::string name, std::string lang, std::function<void(TutorialLoadResult)> onComplete);
};

}  // namespace qm
