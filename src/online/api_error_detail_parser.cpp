/*
 * Picks one sentence out of an error body by scanning for quoted keys instead of parsing JSON, so
 * a cut or malformed body can still give an answer. Parse cuts and trims the body, tries it as a
 * validation list first, and otherwise looks for a plain "detail" text. The helpers return views
 * into the body, with escapes untouched; unescaping and the length cap come last and make the
 * owned copy.
 */
#include "src/online/api_error_detail_parser.h"

#include <vector>

#include "src/foundation/text_util.h"

namespace qm {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t SkipSpace(std::string_view text, std::size_t i) {
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i;
}

// Finds `"key"` followed by optional blanks and a colon and optional blanks, from `from` on; the
// position after them, or npos.
std::size_t FindKeyValueStart(std::string_view text, std::string_view quotedKey, std::size_t& from) {
  while (from < text.size()) {
    const std::size_t at = text.find(quotedKey, from);
    if (at == std::string_view::npos) {
      from = text.size();
      return std::string_view::npos;
    }
    // The next search resumes just behind this key's opening quote, also after a match, so a
    // caller that rejects the value can simply call again.
    from = at + 1;
    std::size_t i = SkipSpace(text, at + quotedKey.size());
    if (i < text.size() && text[i] == ':') return SkipSpace(text, i + 1);
  }
  return std::string_view::npos;
}

// The raw text of the first string value of `quotedKey`: a run of backslash escapes (any character
// but a line feed after the backslash) or characters other than quote and backslash, closed by a
// quote. A scan that runs into a dead end marks where it went, so later tries stop there at once.
std::optional<std::string_view> FindStringMember(std::string_view text, std::string_view quotedKey) {
  // One mark per position. Where a scan ends depends only on the position it stands at, so
  // reaching a position from which an earlier scan failed means failing again. This keeps many
  // unclosed strings from being rescanned to the end each time.
  std::vector<bool> deadEnd;
  std::size_t from = 0;
  for (;;) {
    const std::size_t start = FindKeyValueStart(text, quotedKey, from);
    if (start == std::string_view::npos) return std::nullopt;
    if (start >= text.size() || text[start] != '"') continue;
    // Allocated only once a string value has been found; the common body without one costs
    // nothing.
    if (deadEnd.empty()) deadEnd.assign(text.size() + 1, false);
    std::vector<std::size_t> visited;
    std::size_t i = start + 1;
    bool closed = false;
    while (i < text.size() && !deadEnd[i]) {
      visited.push_back(i);
      const char c = text[i];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\') {
        if (i + 1 >= text.size() || text[i + 1] == '\n') break;
        // The escaped character is skipped together with its backslash, so \" does not close the
        // string.
        i += 2;
      } else {
        ++i;
      }
    }
    if (closed) return text.substr(start + 1, i - start - 1);
    for (const std::size_t v : visited) deadEnd[v] = true;
  }
}

// The inside of the first `"loc"` array, up to its first ']'.
std::string_view FindLocInside(std::string_view text) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t start = FindKeyValueStart(text, "\"loc\"", from);
    if (start == std::string_view::npos) return {};
    if (start >= text.size() || text[start] != '[') continue;
    const std::size_t close = text.find(']', start + 1);
    if (close == std::string_view::npos) return {};  // no later array can close either
    return text.substr(start + 1, close - start - 1);
  }
}

// Looks only at innermost brace pairs, in order, and returns the first usable message. The known
// "too short" cases give fixed sentences; another entry gives its own msg, and an entry with
// neither is passed over.
std::optional<std::string> TryParseValidationArray(std::string_view text) {
  std::size_t i = 0;
  while ((i = text.find('{', i)) != std::string_view::npos) {
    std::size_t j = i + 1;
    while (j < text.size() && text[j] != '{' && text[j] != '}') ++j;
    if (j >= text.size()) break;
    // A second '{' before any '}' drops the outer entry and starts over from the inner one: for
    // {"msg":"outer","ctx":{"limit":3}} only "limit":3 is examined.
    if (text[j] == '{') {
      i = j;
      continue;
    }
    const std::string_view entry = text.substr(i + 1, j - i - 1);
    i = j + 1;
    const auto type = FindStringMember(entry, "\"type\"");
    const std::string_view loc = FindLocInside(entry);
    const auto msg = FindStringMember(entry, "\"msg\"");
    // Checked before msg, so the fixed sentence wins over the server's wording. The field names
    // are searched with their quotes, so "password" does not match inside a longer name.
    if (type && *type == "string_too_short") {
      if (loc.find("\"password\"") != std::string_view::npos) return std::string(ApiErrorDetailParser::PasswordTooShortMessage);
      if (loc.find("\"username\"") != std::string_view::npos) return std::string(ApiErrorDetailParser::UsernameTooShortMessage);
    }
    if (msg && !msg->empty()) return ApiErrorDetailParser::UnescapeJsonString(*msg);
  }
  return std::nullopt;
}

// Goes once from left to right and does not search inserted text again. `from` must not be empty,
// or the position would stop advancing.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  for (std::size_t at; (at = text.find(from, i)) != std::string::npos; i = at + from.size()) {
    out.append(text, i, at - i);
    out.append(to);
  }
  out.append(text, i, std::string::npos);
  text = std::move(out);
}

}  // namespace

std::string ApiErrorDetailParser::UnescapeJsonString(std::string_view value) {
  std::string text(value);
  ReplaceAll(text, "\\\"", "\"");
  ReplaceAll(text, "\\\\", "\\");
  ReplaceAll(text, "\\n", "\n");
  ReplaceAll(text, "\\r", "\r");
  ReplaceAll(text, "\\t", "\t");
  return text;
}

std::string ApiErrorDetailParser::CapDetail(std::string_view text) {
  if (text.size() <= MaxDetailBytes) return std::string(text);
  // text[end] is the first byte to be dropped. While it is a UTF-8 continuation byte (binary
  // 10xxxxxx), the cut would split a character, so it moves back: with a two-byte character at 299
  // and 300, the result ends after 299 bytes.
  std::size_t end = MaxDetailBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

std::optional<std::string> ApiErrorDetailParser::Parse(std::string_view responseBody) {
  // Cutting first bounds the work of all later steps; a detail string that crosses the limit loses
  // its closing quote and is not found.
  if (responseBody.size() > MaxBodyBytes) responseBody = responseBody.substr(0, MaxBodyBytes);
  if (IsBlank(responseBody)) return std::nullopt;
  const std::string_view body = TrimWhiteSpace(responseBody);
  const std::size_t detailAt = body.find("\"detail\"");
  if (detailAt != std::string_view::npos && body.find('[') != std::string_view::npos) {
    const std::size_t bracket = body.find('[', detailAt);
    if (bracket != std::string_view::npos) {
      // A list without a usable entry is no final answer; the search for a plain text below still
      // runs.
      if (auto detail = TryParseValidationArray(body.substr(bracket)); detail && !detail->empty()) {
        return CapDetail(*detail);
      }
    }
  }
  // Nesting is ignored and values that are no text are skipped, so
  // {"detail":7,"note":{"detail":"inner"}} gives "inner".
  if (const auto raw = FindStringMember(body, "\"detail\"")) return CapDetail(UnescapeJsonString(*raw));
  return std::nullopt;
}

}  // namespace qm
