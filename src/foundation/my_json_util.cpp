#include "src/foundation/my_json_util.h"

#include <cstdint>
#include <limits>
#include <string>

namespace qm {
namespace {

struct TooDeep {};

}  // namespace

std::string MyJsonUtil::ToJson(const JsonValue& value) {
  try {
    return value.dump(-1, ' ', false, JsonValue::error_handler_t::strict);
  } catch (const nlohmann::json::type_error& error) {
    throw std::invalid_argument(std::string("MyJsonUtil.ToJson: ") + error.what());
  }
}

JsonValue MyJsonUtil::Parse(std::string_view text) {
  if (text.size() > MaxTextBytes) {
    throw JsonReadError("JSON text of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
                        std::to_string(MaxTextBytes));
  }
  const auto callback = [](int depth, JsonValue::parse_event_t event, JsonValue& parsed) {
    if (event == JsonValue::parse_event_t::object_start || event == JsonValue::parse_event_t::array_start) {
      if (depth >= MaxNestingDepth) throw TooDeep{};
    } else if (event == JsonValue::parse_event_t::value && parsed.is_number_unsigned()) {
      // Integers are signed 64-bit; beyond that range they become doubles.
      const auto magnitude = parsed.get<uint64_t>();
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
