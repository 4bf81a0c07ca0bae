/*
 * Reads single values out of parsed answers and builds the query that says who the player is. The
 * keyed readers look their value up through Member, which treats a missing key and null alike, and
 * then convert it or fall back without reporting an error. Dates go on to AnswerDateTime::Parse,
 * which walks the text once with a single cursor and checks the ranges before computing the epoch
 * seconds.
 */
#include "src/online/answer_values.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/rounding.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/text_util.h"
#include "src/foundation/uri_text.h"
#include "src/online/api_answer.h"
#include "src/online/auth_session.h"

namespace qm {

namespace {

// The 32-bit limits are kept as 64-bit values so that a number is compared before it is narrowed.
constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

// The pointer leads into `object`, so it lasts only while that value lives unchanged. A value that
// is no object has no members, which lets the readers be called on an array or a number too.
const JsonValue* Member(const JsonValue& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// from_chars takes neither blanks nor a leading plus, hence the trimming and the removed '+'. The
// whole text must be used up: " +12 " gives 12, "12.5" stops at the point and gives none, and
// "2147483648" parses but is out of range.
std::optional<int32_t> IntFromText(std::string_view text) {
  text = TrimWhiteSpace(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < kMin || value > kMax) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// Reads exactly `digits` decimal digits at `pos`.
bool Digits(std::string_view text, size_t& pos, size_t digits, int& out) {
  if (pos + digits > text.size()) return false;
  out = 0;
  for (size_t i = 0; i < digits; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  // The cursor moves only after the full run of digits matched.
  pos += digits;
  return true;
}

}  // namespace

bool PlayerUsesBearer() { return AuthSession::Instance().IsLoggedIn(); }

std::string PlayerIdentityQuery() {
  std::string query = AppQuery();
  // An offline session counts as logged in as well, so the installation id is left out then too,
  // and EnsureInstallationId is not called.
  if (!PlayerUsesBearer()) {
    query += "&installation_id=" + UriText::EscapeDataString(AnonymousUserService::EnsureInstallationId());
  }
  return query;
}

int32_t AnswerIntValue(const JsonValue& value, int32_t fallback) {
  if (value.is_number_integer()) {
    // Unsigned values are compared as unsigned, because one above the signed 64-bit range would
    // turn negative if read as int64_t.
    if (value.is_number_unsigned()) {
      const uint64_t u = value.get<uint64_t>();
      return u <= static_cast<uint64_t>(kMax) ? static_cast<int32_t>(u) : fallback;
    }
    const int64_t v = value.get<int64_t>();
    return v >= kMin && v <= kMax ? static_cast<int32_t>(v) : fallback;
  }
  if (value.is_number_float()) {
    // Rounding comes before the range check: 2.5 gives 2, 3.5 gives 4, and 2147483647.5 rounds up
    // to 2147483648 and so gives the fallback. The check must precede the cast, which is undefined
    // for a value that does not fit.
    const double rounded = eng::RoundHalfEven(value.get<double>());
    return std::isfinite(rounded) && rounded >= static_cast<double>(kMin) && rounded <= static_cast<double>(kMax)
               ? static_cast<int32_t>(rounded)
               : fallback;
  }
  if (value.is_string()) return IntFromText(value.get_ref<const std::string&>()).value_or(fallback);
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return fallback;
}

int32_t AnswerInt(const JsonValue& object, const char* key, int32_t fallback) {
  const JsonValue* value = Member(object, key);
  return value ? AnswerIntValue(*value, fallback) : fallback;
}

std::string AnswerText(const JsonValue& object, const char* key) {
  const JsonValue* value = Member(object, key);
  if (!value) return "";
  if (value->is_string()) return value->get<std::string>();
  // A value that cannot be written as JSON reads as empty, so the exception does not reach the
  // caller.
  try {
    return MyJsonUtil::ToJson(*value);
  } catch (const std::exception&) {
    return "";
  }
}

bool AnswerBool(const JsonValue& object, const char* key) {
  const JsonValue* value = Member(object, key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  // Other kinds are judged by their text form: "TRUE" is true, while the number 1 becomes "1" and
  // is false.
  const std::string text = AnswerText(object, key);
  if (text.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    // tolower is undefined for negative values other than EOF, which a plain char can hold for
    // non-ASCII bytes.
    if (std::tolower(static_cast<unsigned char>(text[i])) != "true"[i]) return false;
  }
  return true;
}

std::optional<AnswerDateTime> AnswerDateTime::Parse(std::string_view text) {
  text = TrimWhiteSpace(text);
  size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  const auto expect = [&](char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
  };
  if (!Digits(text, pos, 4, year) || !expect('-') || !Digits(text, pos, 2, month) || !expect('-') ||
      !Digits(text, pos, 2, day)) {
    return std::nullopt;
  }
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
    ++pos;
    if (!Digits(text, pos, 2, hour) || !expect(':') || !Digits(text, pos, 2, minute)) return std::nullopt;
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      if (!Digits(text, pos, 2, second)) return std::nullopt;
      if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        const size_t start = pos;
        // Each digit weighs a tenth of the one before, and after three digits the weight is 0:
        // ".5" gives 500 and ".1239" gives 123, cut rather than rounded.
        int scale = 100;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
          millisecond += (text[pos] - '0') * scale;
          scale /= 10;
          ++pos;
        }
        // A separator with no digit after it, as in "12:00:00.", makes the text unreadable.
        if (pos == start) return std::nullopt;
      }
    }
  }
  AnswerDateTime parsed;
  int64_t offsetSeconds = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
    parsed.kind = Kind::Utc;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int offHours = 0, offMinutes = 0;
    if (!Digits(text, pos, 2, offHours)) return std::nullopt;
    // The colon is optional, so "+0200" reads like "+02:00".
    if (pos < text.size() && text[pos] == ':') ++pos;
    if (!Digits(text, pos, 2, offMinutes) || offHours > 14 || offMinutes > 59) return std::nullopt;
    offsetSeconds = sign * (offHours * 3600 + offMinutes * 60);
    parsed.kind = Kind::Offset;
  }
  // Leftover characters fail the whole text, and so does second 60, which means leap seconds are
  // not accepted.
  if (pos != text.size() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // ok() rejects days the calendar lacks, such as 30 February, before the date is turned into a
  // day count.
  if (!date.ok() || year < 1) return std::nullopt;
  const int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
  // The stated offset is subtracted to reach UTC: "1970-01-02T00:00+01:00" is 1 * 86400 - 3600 =
  // 82800.
  parsed.epochSeconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
  parsed.millisecond = millisecond;
  return parsed;
}

std::optional<AnswerDateTime> AnswerDate(const JsonValue& object, const char* key) {
  const JsonValue* value = Member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return AnswerDateTime::Parse(value->get_ref<const std::string&>());
}

}  // namespace qm
