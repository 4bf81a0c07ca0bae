/*
 * Packs record JSON into share links and gets the JSON, or an id, back out of pasted text.
 * Encoding goes from JSON through optional gzip to base64url; decoding reverses this and
 * recognises gzip by its magic bytes, so a code carries no flag. The lookups by parameter name
 * share FindParam, which cuts the text into words and passes each one to ParseQueryParam.
 * DecodeGParamToJson throws on bad input, whereas TryDecodeToJson catches that and returns an
 * error word.
 */
#include "src/records/game_share_codec.h"

#include <stdexcept>
#include <vector>

#include "engine/platform/base64.h"
#include "engine/platform/gzip.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/text_util.h"
#include "src/foundation/uri_text.h"
#include "src/records/ascii_prefix.h"

namespace qm {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The words of a text, split at white space of any script.
std::vector<std::string_view> Words(std::string_view text) {
  // The words are views into `text`, so its characters must outlive the result.
  std::vector<std::string_view> words;
  std::size_t wordStart = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    // Steps over UTF-8 continuation bytes (binary 10xxxxxx) so that a whole character is tested at
    // once: the no-break space C2 A0 is white space only as a pair.
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    const bool space = IsBlank(text.substr(i, next - i));
    if (space && wordStart != std::string_view::npos) {
      words.push_back(text.substr(wordStart, i - wordStart));
      wordStart = std::string_view::npos;
    } else if (!space && wordStart == std::string_view::npos) {
      wordStart = i;
    }
    i = next;
  }
  if (wordStart != std::string_view::npos) words.push_back(text.substr(wordStart));
  return words;
}

// The parameter from the first word that carries it (a link's query after its first "?", or a
// word that itself begins with name + "="). A non-empty value wins over an empty one.
std::optional<std::string> FindParam(std::string_view text, std::string_view name) {
  if (IsBlank(text)) return std::nullopt;
  const std::string_view trimmed = TrimWhiteSpace(text);
  // A record's own JSON is no link, whatever its messages say.
  if (trimmed.front() == '{' || trimmed.front() == '[') return std::nullopt;
  // An empty value is only remembered while the search goes on, so "?g= g=abc" gives "abc". Within
  // one word the first match counts, so "g=&g=abc" gives the empty text.
  std::optional<std::string> empty;
  for (const std::string_view word : Words(trimmed)) {
    std::optional<std::string> value;
    if (const std::size_t query = word.find('?'); query != std::string_view::npos) {
      value = GameShareCodec::ParseQueryParam(word.substr(query + 1), name);
    } else {
      value = GameShareCodec::ParseQueryParam(word, name);
    }
    if (value && !value->empty()) return value;
    if (value) empty = std::move(value);
  }
  return empty;
}

}  // namespace

std::string GameShareCodec::BuildShareUrl(std::string_view json) {
  // The base64url alphabet needs no escaping in a query, unlike the short id in
  // BuildShortShareUrl.
  return ApplicationSettings::GameWebGlShareBaseUrl() + "?" + std::string(GQueryParam) + "=" + EncodeJsonToGParam(json);
}

std::string GameShareCodec::EncodeJsonToGParam(std::string_view json) {
  if (IsBlank(json)) throw std::invalid_argument("Empty JSON");
  std::vector<uint8_t> bytes(json.begin(), json.end());
  if (bytes.size() > GzipThresholdBytes) {
    std::vector<uint8_t> compressed = eng::Gzip::Compress(json);
    // Gzip adds a header and a trailer, so text with little repetition can grow; the plain bytes
    // are then kept.
    if (compressed.size() < bytes.size()) bytes = std::move(compressed);
  }
  return eng::Base64::EncodeUrl(bytes);
}

std::string GameShareCodec::BuildShortShareUrl(std::string_view shortId) {
  if (IsBlank(shortId)) throw std::invalid_argument("Empty short id");
  return ApplicationSettings::GameWebGlShareBaseUrl() + "?" + std::string(ShortQueryParam) + "=" +
         UriText::EscapeDataString(TrimWhiteSpace(shortId));
}

bool GameShareCodec::TryDecodeToJson(std::string_view input, std::string& json, std::string& error) {
  json.clear();
  if (IsBlank(input)) {
    error = "empty";
    return false;
  }
  const std::string_view trimmed = TrimWhiteSpace(input);
  // Raw JSON is recognised by its first character alone and is not parsed here, so "{not json"
  // succeeds and is left to the record parsers.
  if (trimmed.front() == '{' || trimmed.front() == '[') {
    json = std::string(trimmed);
    error.clear();
    return true;
  }
  const std::optional<std::string> code = ExtractGParam(trimmed);
  if (!code || code->empty()) {
    error = "no_g_param";
    return false;
  }
  std::string decoded;
  try {
    decoded = DecodeGParamToJson(*code);
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
  // A code may hold only an object: "[1,2]" is accepted above as raw text but refused when it
  // comes out of a code. This also stops plain words that happen to be valid base64url.
  const std::string_view start = TrimWhiteSpace(decoded);
  if (start.empty() || start.front() != '{') {
    error = "invalid_decoded_json";
    return false;
  }
  json = std::move(decoded);
  error.clear();
  return true;
}

std::string GameShareCodec::DecodeGParamToJson(std::string_view gParam) {
  if (IsBlank(gParam)) throw std::invalid_argument("Empty g param");
  const std::string_view code = TrimWhiteSpace(gParam);
  // Four code characters carry three bytes; gzip streams are never meant to be larger than
  // what they unpack to.
  if (code.size() / 4 * 3 > MaxDecodedBytes) throw std::runtime_error("Code exceeds the size limit");
  const std::optional<std::vector<uint8_t>> bytes = eng::Base64::DecodeUrl(code);
  if (!bytes) throw std::runtime_error("Invalid base64url code");
  if (eng::Gzip::HasMagic(*bytes)) {
    // The check on the code's length says nothing about how far gzip data expands, so the limit is
    // passed on to the unpacking too.
    const std::vector<uint8_t> unpacked = eng::Gzip::Decompress(*bytes, MaxDecodedBytes);
    return std::string(unpacked.begin(), unpacked.end());
  }
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> GameShareCodec::ExtractGParam(std::string_view input) {
  if (IsBlank(input)) return std::nullopt;
  const std::string_view text = TrimWhiteSpace(input);
  // A present but empty parameter is returned here as an empty text, so "g=" is not tried as a
  // bare code.
  if (std::optional<std::string> found = FindParam(text, GQueryParam)) return found;
  const bool looksLikeLinkOrJson = StartsWithIgnoringCase(text, "http") || StartsWith(text, "{");
  if (!looksLikeLinkOrJson && text.find('=') == std::string_view::npos && text.find('?') == std::string_view::npos) {
    return std::string(text);
  }
  return std::nullopt;
}

std::optional<std::string> GameShareCodec::ExtractShortParam(std::string_view input) {
  std::optional<std::string> id = FindParam(input, ShortQueryParam);
  // A filled "s" comes first, then the old name, then an empty "s": "?s=&short=old" gives "old",
  // while "?s=" alone gives the empty text.
  if (id && !id->empty()) return id;
  std::optional<std::string> legacy = FindParam(input, LegacyShortQueryParam);
  return legacy ? legacy : id;
}

std::optional<std::string> GameShareCodec::ExtractGameListIdParam(std::string_view input) {
  return FindParam(input, GameListQueryParam);
}

std::optional<std::string> GameShareCodec::ExtractQueryTarget(std::string_view url) {
  const std::string_view text = TrimWhiteSpace(url);
  const std::size_t query = text.find('?');
  if (query == std::string_view::npos || query + 1 == text.size()) return std::nullopt;
  return std::string(text.substr(query + 1));
}

std::optional<std::string> GameShareCodec::ParseQueryParam(std::string_view query, std::string_view name) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = query.find('&', start);
    const std::string_view part = query.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The '=' test keeps "s" from matching "session=1". The size test must come first, because
    // part[name.size()] would otherwise lie past the end.
    if (part.size() > name.size() && StartsWith(part, name) && part[name.size()] == '=') {
      return UriText::UnescapeDataString(part.substr(name.size() + 1));
    }
    if (end == std::string_view::npos) return std::nullopt;
    // After a trailing '&', `start` equals the query's length, which find and substr both accept;
    // the empty part fails the size test and the loop ends.
    start = end + 1;
  }
}

}  // namespace qm
