/*
 * Asks the game server for a tutorial program and reports the outcome through a callback. Load
 * makes one pass through FetchOnce in the wanted language and, if that fails, a second in English;
 * each pass builds a path, awaits the request and hands the body to TryParseApiResponse. Failures
 * to fetch or parse travel as fields of the result. The routines share their answers with the
 * callbacks through shared pointers, so either side may outlast the other.
 */
#include "src/tutorial/tutorial_client.h"

#include <memory>

#include "engine/core/log.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/text_util.h"
#include "src/online/vestro_api_client.h"
#include "src/tutorial/tutorial_json.h"
#include "src/tutorial/tutorial_program_parser.h"

namespace qm {

namespace {

// RFC 3986 data-string escaping: everything but the unreserved characters, as UTF-8 bytes.
std::string EscapeDataString(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // The cast keeps bytes above 0x7F from turning into negative indexes where char is signed:
    // 0xC3 must give "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += Hex[c >> 4];
      out += Hex[c & 0xF];
    }
  }
  return out;
}

// Touches only A to Z, so UTF-8 bytes pass unchanged and the locale plays no part.
std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A text of white space alone counts as empty and yields the fallback.
std::string TrimmedOr(std::string_view text, std::string_view fallback) {
  const std::string_view trimmed = TrimWhiteSpace(text);
  return std::string(trimmed.empty() ? fallback : trimmed);
}

}  // namespace

// Only the language is lowered; the name keeps its case. " EN " becomes "en", while "START" stays
// as it is.
std::string TutorialClient::BuildPath(std::string_view name, std::string_view lang, int apiVersion) {
  return "/tutorials/" + EscapeDataString(TrimmedOr(name, DefaultName)) +
         "?lang=" + EscapeDataString(AsciiLower(TrimmedOr(lang, FallbackLang))) +
         "&api_version=" + std::to_string(apiVersion) + "&app=" + EscapeDataString(ApplicationSettings::AppCode);
}

// Escapes are expanded before the length is taken, so a line break uses two of the maxLen
// characters. The ellipsis comes on top: "abcdefgh" cut at 3 shows four characters.
std::string TutorialClient::Preview(std::string_view text, std::size_t maxLen) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else {
      shown += c;
    }
  }
  if (Utf16Length(shown) <= maxLen) return shown;
  return std::string(TruncateToUtf16Units(shown, maxLen)) + "\xE2\x80\xA6";
}

bool TutorialClient::TryParseApiResponse(std::string_view body, const std::string& fallbackName,
                                         const std::string& fallbackLang, std::optional<TutorialProgram>& program,
                                         std::string& error) {
  // Cleared first, so that nothing from an earlier call survives a failure.
  program.reset();
  error.clear();
  try {
    const JsonValue root = TutorialJsonReader::Decode(body);
    std::string name = fallbackName;
    std::string lang = fallbackLang;
    std::optional<TutorialDictionary> dictionary;
    // The whole body is the program text unless a string "content" replaces it. An object without
    // usable content therefore reaches the parser as an object and is refused there with a proper
    // error.
    std::string programText(body);
    if (root.is_object()) {
      if (const auto it = root.find("name"); it != root.end() && it->is_string()) name = it->get<std::string>();
      if (const auto it = root.find("lang"); it != root.end() && it->is_string()) lang = it->get<std::string>();
      if (const auto it = root.find("dictionary"); it != root.end() && it->is_object()) {
        dictionary.emplace();
        for (const auto& [key, value] : it->items()) {
          // A null translation becomes an empty text; numbers and other types are left out of the
          // dictionary.
          if (value.is_string()) (*dictionary)[key] = value.get<std::string>();
          if (value.is_null()) (*dictionary)[key] = std::string();
        }
      }
      const auto content = root.find("content");
      if (content != root.end() && content->is_array()) {
        // The parser takes text, so the array is written out again. Faulty commands throw from
        // here into the catch below.
        program = TutorialProgramParser::Parse(CompactJsonText(*content), dictionary ? &*dictionary : nullptr);
        program->Name = name;
        program->Lang = lang;
        return true;
      }
      if (content != root.end() && content->is_string()) programText = content->get<std::string>();
    }
    if (!TutorialProgramParser::TryParse(programText, dictionary ? &*dictionary : nullptr, program, error)) {
      eng::Log::Error("TutorialClient: content parse failed. contentLength=" + std::to_string(Utf16Length(programText)) +
                      " preview=" + Preview(programText, 120) + " error=" + error);
      return false;
    }
    program->Name = name;
    program->Lang = lang;
    return true;
  } catch (const std::exception& e) {
    program.reset();
    error = e.what();
    eng::Log::Error("TutorialClient.TryParseApiResponse: " + error);
    return false;
  }
}

// Name and language are taken by value because the routine still needs them after the await, when
// a caller's strings could be gone.
eng::Routine TutorialClient::FetchOnce(std::string name, std::string lang,
                                       std::function<void(TutorialLoadResult)> onComplete) {
  // Stays empty if the request ends without calling back, which is reported as "no response"
  // below.
  auto answer = std::make_shared<std::optional<ApiResult>>();
  std::string path = BuildPath(name, lang, ApiVersion);
  eng::Routine request = VestroAPIClient::Get(std::move(path), [answer](ApiResult r) { *answer = std::move(r); }, false);
  co_await std::move(request);
  TutorialLoadResult result;
  const std::optional<ApiResult>& api = *answer;
  if (api && api->Success && !api->Body.empty()) {
    std::string error;
    if (TryParseApiResponse(api->Body, TrimmedOr(name, DefaultName), AsciiLower(TrimmedOr(lang, FallbackLang)),
                            result.Program, error)) {
      result.Success = true;
    } else {
      eng::Log::Error("TutorialClient: failed to parse tutorial response: " + error);
      result.ErrorDetail = error;
    }
  } else {
    // Here only a 404 counts as unavailable; Load widens this to every final failure.
    result.Unavailable = api && api->StatusCode == 404;
    result.ErrorDetail = api && !api->ErrorDetail.empty() ? api->ErrorDetail : "no response";
  }
  if (onComplete) onComplete(std::move(result));
}

eng::Routine TutorialClient::Load(std::string name, std::string languageCode,
                                  std::function<void(TutorialLoadResult)> onComplete) {
  const std::string primary = TrimmedOr(languageCode, FallbackLang);
  auto last = std::make_shared<TutorialLoadResult>();
  auto keep = [last](TutorialLoadResult r) { *last = std::move(r); };
  eng::Routine first = FetchOnce(name, primary, keep);
  co_await std::move(first);
  // Compared after trimming and lowering, so " EN " does not cause the same request twice.
  if (!last->Success && AsciiLower(primary) != FallbackLang) {
    eng::Routine english = FetchOnce(name, std::string(FallbackLang), keep);
    co_await std::move(english);
  }
  // When both passes fail, ErrorDetail is that of the English one, as the second result replaced
  // the first.
  if (!last->Success) {
    last->Unavailable = true;
    last->Program.reset();
  }
  if (onComplete) onComplete(std::move(*last));
}

}  // namespace qm
