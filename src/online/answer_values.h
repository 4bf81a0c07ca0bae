#pragma once

// What the player's feature calls (collectibles, competitions) share: the identity query, and
// reading single values out of an answer object with fixed fallbacks: integers from numbers,
// numeric texts and booleans; texts from any value; booleans from booleans or the text "true";
// ISO 8601 date-times with the zone they state.

#include <cstdint>
#include <optional>
#include <string>

#include "src/foundation/my_json_util.h"

namespace qm {

// "app=" and the escaped application code; without an account session also "&installation_id="
// and the escaped installation id (made on first use).
std::string PlayerIdentityQuery();
// Whether the request carries the bearer token: exactly while logged in.
bool PlayerUsesBearer();

// A 32-bit integer: an integer that fits, a fraction rounded halves to even, a text holding an
// integer, true 1 and false 0; `fallback` for a missing key, null or anything else.
int32_t AnswerInt(const JsonValue& object, const char* key, int32_t fallback);
int32_t AnswerIntValue(const JsonValue& value, int32_t fallback);
// Empty for a missing key or null; a text as it is; any other value as its JSON text.
std::string AnswerText(const JsonValue& object, const char* key);
// False for a missing key or null; a boolean as it is; otherwise whether the text form is "true"
// in any letter case.
bool AnswerBool(const JsonValue& object, const char* key);

struct AnswerDateTime {
  enum class Kind { Unspecified, Utc, Offset };
  // Seconds since the epoch: the instant for Utc and Offset, the civil time read as UTC for
  // Unspecified.
  int64_t epochSeconds = 0;
  int32_t millisecond = 0;
  Kind kind = Kind::Unspecified;
  friend bool operator==(const AnswerDateTime&, const AnswerDateTime&) = default;

  // "YYYY-MM-DD", optionally followed by 'T' or a blank and "hh:mm[:ss[.fraction]]", then "Z" or
  // "+hh:mm" / "-hh:mm" or nothing. None for any other text.
  static std::optional<AnswerDateTime> Parse(std::string_view text);
};

// None for a missing key, null, a blank or unreadable text, or a value that is no text.
std::optional<AnswerDateTime> AnswerDate(const JsonValue& object, const char* key);

}  // namespace qm
