/*
 * Decodes tutorial text into an ordered JSON tree and writes numbers and trees back as text.
 * Decode first checks the length and scans the nesting, and only then lets the nlohmann SAX parser
 * drive TreeBuilder, which places each value into the innermost open container. Refusals leave as
 * TutorialJsonSyntaxError, with byte offsets turned into UTF-16 indices on the way. The text
 * writers share no state with the decoder.
 */
#include "src/tutorial/tutorial_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/text/utf8.h"

namespace qm {
namespace {

// The ordered map is a vector of members underneath; its own insert and index search by name.
using MemberVector = std::vector<std::pair<const std::string, JsonValue>>;

// An offset past the end is cut to the text's length. In ["é",] the last bracket is byte 6 but
// index 5, since é takes two bytes and one UTF-16 unit.
int64_t Utf16Index(std::string_view text, std::size_t byteOffset) {
  return static_cast<int64_t>(eng::utf8::Utf16Units(text.substr(0, std::min(byteOffset, text.size()))));
}

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." reads as
// "syntax error ..."; the index is reported separately.
std::string DecoderMessage(std::string_view what) {
  if (!what.empty() && what.front() == '[') {
    const std::size_t close = what.find("] ");
    if (close != std::string_view::npos) what.remove_prefix(close + 2);
  }
  // Number overflow messages don't begin this way and are kept whole after the bracketed id.
  if (what.starts_with("parse error")) {
    // Cutting at the first colon keeps later ones, such as the one in "last read: ...".
    const std::size_t colon = what.find(": ");
    if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
  }
  return std::string(what);
}

// Finds where the text first nests deeper than the limit, before any tree is built.
void CheckNesting(std::string_view text) {
  // Kinds of brackets aren't matched against each other here; malformed text is left for the
  // parser to refuse.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so \" doesn't end the string and brackets after it
        // still count as text.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Depth 64 passes; the 65th open bracket throws with its own index.
      if (++depth > TutorialJsonReader::MaxDepth) {
        throw TutorialJsonSyntaxError(
            "nesting deeper than " + std::to_string(TutorialJsonReader::MaxDepth) + " levels", Utf16Index(text, i));
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Depth stops at zero, as a stray closer would otherwise make it negative and let later
      // openers go past the limit uncounted.
      --depth;
    }
  }
}

// Receives the parser's events. A container is put into its parent while still empty and then
// pushed on the stack, so its children are built in place and nothing is copied when it closes.
// Returning false from a handler stops the parse.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::string_view text) : text_(text) {}

  JsonValue TakeRoot() { return std::move(root_); }

  bool null() { return Put(nullptr) != nullptr; }
  bool boolean(bool value) { return Put(value) != nullptr; }
  bool number_integer(JsonValue::number_integer_t value) { return Put(value) != nullptr; }
  bool number_unsigned(JsonValue::number_unsigned_t value) {
    // The parser reports non-negative integers as unsigned. Up to 9223372036854775807 they are
    // stored as signed, so readers meet one integer type; larger ones become doubles and may lose
    // digits.
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return Put(static_cast<int64_t>(value)) != nullptr;
    }
    return Put(static_cast<double>(value)) != nullptr;
  }
  bool number_float(JsonValue::number_float_t value, const JsonValue::string_t&) { return Put(value) != nullptr; }
  bool string(JsonValue::string_t& value) { return Put(std::move(value)) != nullptr; }
  bool binary(JsonValue::binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(JsonValue::object()); }
  bool key(JsonValue::string_t& name) {
    // Held only until the value arrives: Put uses it before a nested object's own keys can
    // overwrite it.
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(JsonValue::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& error) {
    // `position` counts the bytes read, the offending one included; a number out of range is
    // reported once read whole, so its place is where it began.
    constexpr int kNumberOverflow = 406;
    // For "[1,]" four bytes have been read, so the offending bracket is at offset 3.
    std::size_t offset = position > 0 ? position - 1 : 0;
    // For "[1, 1e400]" the position is 9 and the token 5 bytes long, which gives 4, where the
    // number begins.
    if (error.id == kNumberOverflow && position >= lastToken.size()) offset = position - lastToken.size();
    throw TutorialJsonSyntaxError(DecoderMessage(error.what()), Utf16Index(text_, offset));
  }

 private:
  struct Open_ {
    JsonValue* node;
    // Maps a name to its index in the member vector, so a repeated name is found without a linear
    // search.
    std::unordered_map<std::string, std::size_t> members;  // objects only
  };

  bool Open(JsonValue container) {
    // Must come before the push, or the container would be placed inside itself instead of its
    // parent.
    JsonValue* node = Put(std::move(container));
    open_.push_back({node, {}});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  // Only the innermost open container grows, so pointers to the open ones stay valid.
  template <class V>
  JsonValue* Put(V&& value) {
    if (open_.empty()) {
      root_ = JsonValue(std::forward<V>(value));
      return &root_;
    }
    Open_& top = open_.back();
    if (top.node->is_array()) {
      auto& items = top.node->template get_ref<JsonValue::array_t&>();
      items.emplace_back(std::forward<V>(value));
      return &items.back();
    }
    auto& members = top.node->template get_ref<JsonValue::object_t&>();
    // The current size is the index the new member will get. In {"b":1,"a":[2],"b":{"c":3}} the
    // second "b" finds index 0 and overwrites that slot. The map copies the key, so `key_` can
    // still be moved from below.
    const auto [found, inserted] = top.members.try_emplace(key_, members.size());
    if (!inserted) {
      JsonValue& slot = static_cast<MemberVector&>(members)[found->second].second;
      slot = JsonValue(std::forward<V>(value));
      return &slot;
    }
    TutorialJsonReader::AppendMember(*top.node, std::move(key_), JsonValue(std::forward<V>(value)));
    return &members.back().second;
  }

  std::string_view text_;
  JsonValue root_;
  std::vector<Open_> open_;
  std::string key_;
};

}  // namespace

JsonValue TutorialJsonReader::Decode(std::string_view text) {
  if (text.size() > MaxTextBytes) {
    throw TutorialJsonSyntaxError("text longer than " + std::to_string(MaxTextBytes) + " bytes",
                                  Utf16Index(text, MaxTextBytes));
  }
  CheckNesting(text);
  TreeBuilder builder(text);
  // Syntax errors throw from within parse_error, so a false result means a handler declined a
  // value, with no position to report.
  if (!JsonValue::sax_parse(text.begin(), text.end(), &builder)) {
    throw TutorialJsonSyntaxError("unreadable JSON", -1);
  }
  return builder.TakeRoot();
}

// Given a name already present, this would leave two members of that name. TreeBuilder rules that
// out with its index, and Rebuild by copying from an object whose names are already distinct.
void TutorialJsonReader::AppendMember(JsonValue& object, std::string name, JsonValue value) {
  auto& members = object.get_ref<JsonValue::object_t&>();
  // The map's own insert searches for the name first, which is quadratic over a whole text.
  static_cast<MemberVector&>(members).emplace_back(std::move(name), std::move(value));
}

std::string InvariantDoubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back as the same double;
  // they fit easily in 64 characters.
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));
  // Shortest digits "d.ddde±x": split into sign, digits and the decimal exponent.
  const std::size_t ePos = sci.find('e');
  std::string_view mantissa = sci.substr(0, ePos);
  int exponent = 0;
  // from_chars accepts a minus but not a plus, so the plus is skipped by hand.
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  std::string sign;
  // The sign is taken from the text, so negative zero comes out as "-0".
  if (mantissa.front() == '-') {
    sign = "-";
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // 1e14 is still written out and 1e15 becomes "1E+15"; 0.0001 is written out and 0.00001 becomes
  // "1E-05".
  if (exponent >= 15 || exponent < -4) {
    std::string text = sign + digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    char expText[16];
    std::snprintf(expText, sizeof expText, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + expText;
  }
  // 0.0123 has digits 123 and exponent -2, so one zero goes between the point and the digits.
  if (exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const auto intDigits = static_cast<std::size_t>(exponent) + 1;
  // 100 has the single digit 1 and exponent 2, so two zeros are added to fill three places.
  if (digits.size() <= intDigits) return sign + digits + std::string(intDigits - digits.size(), '0');
  return sign + digits.substr(0, intDigits) + "." + digits.substr(intDigits);
}

std::string InvariantNumberText(const JsonValue& number) {
  if (number.is_number_float()) return InvariantDoubleText(number.get<double>());
  if (number.is_number_unsigned()) return std::to_string(number.get<uint64_t>());
  return std::to_string(number.get<int64_t>());
}

std::string CompactJsonText(const JsonValue& value) {
  // Non-ASCII characters are written as they are; the replace handler matters because the default
  // one throws on invalid UTF-8.
  return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

}  // namespace qm
