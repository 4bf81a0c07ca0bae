#pragma once

// The JSON reader for tutorial programs, which arrive as downloaded text. It bounds what a text can
// cost before building anything: a size cap, a nesting limit and numbers that fit a double; object
// members are appended in linear time (a repeated name keeps its first place and its last value).
// Every refusal is a syntax error with the UTF-16 index where reading stopped.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "src/foundation/my_json_util.h"

namespace qm {

class TutorialJsonSyntaxError : public std::runtime_error {
 public:
  // `position` is a UTF-16 index into the text, or -1 when unknown.
  TutorialJsonSyntaxError(const std::string& message, int64_t position)
      : std::runtime_error(message), position_(position) {}
  int64_t Position() const { return position_; }

 private:
  int64_t position_;
};

class TutorialJsonReader {
 public:
  static constexpr std::size_t MaxTextBytes = 1024 * 1024;
  static constexpr int MaxDepth = 64;

  // The tree of the text; integers are 64-bit signed, doubles only for numbers with a fraction or
  // an exponent (or beyond 64 bits). Throws TutorialJsonSyntaxError.
  static JsonValue Decode(std::string_view text);

  // Appends a member without searching for its name; for objects being built with unique names.
  static void AppendMember(JsonValue& object, std::string name, JsonValue value);
};

// Number and scalar texts as the invariant culture writes them: integers in decimal, doubles in
// their shortest round-trip form ("2.5", "1E+20", "1E-05").
std::string InvariantDoubleText(double value);
std::string InvariantNumberText(const JsonValue& number);

// The compact JSON text of a tree; strings that are not valid UTF-8 get U+FFFD.
std::string CompactJsonText(const JsonValue& value);

}  // namespace qm
