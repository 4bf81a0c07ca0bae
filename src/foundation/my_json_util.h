#pragma once

// JSON text to plain trees and back. A tree is an ordered JSON value: objects keep their member
// order, integers are 64-bit signed, doubles appear only for numbers written with a fraction or an
// exponent (or too large for 64 bits), and null stands for an absent value.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qm {

using JsonValue = nlohmann::ordered_json;

// The reader's one failure: invalid JSON, or text beyond the size or nesting limits.
class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How strings are written. Standard: the quote, the backslash and control characters are escaped,
// letters of any script stay as they are. AsciiRecord (game records and links): also every
// character outside U+0020..U+0080, as \u with four upper-case hexadecimal digits (a surrogate pair
// beyond U+FFFF), and control characters without a short escape likewise upper-case.
enum class JsonEscaping { Standard, AsciiRecord };

class MyJsonUtil {
 public:
  // Limits for text from outside; checked before anything is built.
  static constexpr std::size_t MaxTextBytes = 16 * 1024 * 1024;
  static constexpr int MaxNestingDepth = 128;

  // Compact JSON text of a tree or a single value. A text that is not valid UTF-8 is an
  // invalid-argument error.
  static std::string ToJson(const JsonValue& value, JsonEscaping escaping = JsonEscaping::Standard);

  // The tree of the text when its top value is an object; none for any other top value. Throws
  // JsonReadError for invalid or oversized text.
  static std::optional<JsonValue> FromJson(std::string_view text);
  static std::optional<JsonValue> Json2Dict(std::string_view text);
  // The tree of the text when its top value is an array; none otherwise. Throws as Json2Dict.
  static std::optional<JsonValue> Json2Lst(std::string_view text);

 private:
  static JsonValue Parse(std::string_view text);
};

}  // namespace qm
