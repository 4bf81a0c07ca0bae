/*
 * Reads and writes JSON trees through nlohmann::json and turns its errors into the exception types
 * callers expect. Writing dumps the tree compactly and, for the record form, rewrites the finished
 * text in a second pass. Reading goes through one private step that enforces the limits and
 * normalises integers; the public readers then check only the kind of the top value.
 */
#include "src/foundation/my_json_util.h"

#include <cstdint>
#include <limits>
#include <string>

namespace qm {
namespace {

// Thrown out of the parser callback to stop at once, as returning false would only discard the
// value and read on. Parse catches it.
struct TooDeep {};

void AppendUnitEscape(std::string& out, uint32_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// Rewrites valid compact JSON (as the standard writer made it) into the record form. Outside
// strings the text is ASCII without backslashes, so escapes and characters can be walked in one
// pass over the whole text.
std::string ToAsciiRecordForm(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size();) {
    const auto lead = static_cast<unsigned char>(json[i]);
    if (lead == '\\') {
      if (json[i + 1] == 'u') {
        // Only control characters come out as \u00xx; their hex digits become upper case.
        AppendUnitEscape(out, static_cast<uint32_t>(std::stoul(json.substr(i + 2, 4), nullptr, 16)));
        i += 6;
      } else {
        // Both characters are copied together, so the second backslash of an escaped pair is not
        // taken for the start of another escape.
        out.append(json, i, 2);
        i += 2;
      }
      continue;
    }
    if (lead < 0x80) {
      out += json[i++];
      continue;
    }
    // The lead byte alone gives the length; the strict dump has already refused invalid UTF-8, so
    // the following bytes exist.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    uint32_t cp = lead & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(json[i + k]) & 0x3F);
    if (cp == 0x80) {
      out.append(json, i, length);
    } else if (cp > 0xFFFF) {
      // For U+1F600 the remainder is 0xF600, which splits into 0x3D and 0x200 and gives D83D and
      // DE00.
      AppendUnitEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
      AppendUnitEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      AppendUnitEscape(out, cp);
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string MyJsonUtil::ToJson(const JsonValue& value, JsonEscaping escaping) {
  std::string json;
  try {
    json = value.dump(-1, ' ', false, JsonValue::error_handler_t::strict);
  } catch (const nlohmann::json::type_error& error) {
    throw std::invalid_argument(std::string("MyJsonUtil.ToJson: ") + error.what());
  }
  return escaping == JsonEscaping::AsciiRecord ? ToAsciiRecordForm(json) : json;
}

JsonValue MyJsonUtil::Parse(std::string_view text) {
  if (text.size() > MaxTextBytes) {
    throw JsonReadError("JSON text of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
                        std::to_string(MaxTextBytes));
  }
  const auto callback = [](int depth, JsonValue::parse_event_t event, JsonValue& parsed) {
    if (event == JsonValue::parse_event_t::object_start || event == JsonValue::parse_event_t::array_start) {
      // The outermost bracket arrives with depth 0, so 128 levels pass and the 129th throws.
      if (depth >= MaxNestingDepth) throw TooDeep{};
    } else if (event == JsonValue::parse_event_t::value && parsed.is_number_unsigned()) {
      // Integers are signed 64-bit; beyond that range they become doubles.
      const auto magnitude = parsed.get<uint64_t>();
      // The library delivers non-negative integers as unsigned. 9223372036854775807 still becomes
      // signed, while 18446744073709551615 becomes a double.
      if (magnitude <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        parsed = static_cast<int64_t>(magnitude);
      } else {
        parsed = static_cast<double>(magnitude);
      }
    }
    return true;
  };
  try {
    return JsonValue::parse(text.begin(), text.end(), callback);
  } catch (const TooDeep&) {
    throw JsonReadError("JSON text nests deeper than " + std::to_string(MaxNestingDepth) + " levels");
  } catch (const nlohmann::json::exception& error) {
    throw JsonReadError(error.what());
  }
}

std::optional<JsonValue> MyJsonUtil::FromJson(std::string_view text) { return Json2Dict(text); }

std::optional<JsonValue> MyJsonUtil::Json2Dict(std::string_view text) {
  JsonValue tree = Parse(text);
  if (!tree.is_object()) return std::nullopt;
  return tree;
}

std::optional<JsonValue> MyJsonUtil::Json2Lst(std::string_view text) {
  JsonValue tree = Parse(text);
  if (!tree.is_array()) return std::nullopt;
  return tree;
}

}  // namespace qm
