/*
 * Turns request bytes into a JSON object, reads typed fields from it and writes the JSON texts of
 * refusals. ReadJsonObject must succeed first; a FieldReader then looks at the parsed object, and
 * its read methods add problems to one shared list instead of stopping at the first. Ok tells
 * whether the values may be used, and ValidationBody turns the list into the answer.
 */
#include "server/json_body.h"

namespace qm::server {

// Use out only after true: the depth and root checks run when out has already been assigned.
bool ReadJsonObject(std::string_view body, nlohmann::json& out, BodyError& error, size_t maxBytes, int maxDepth) {
  if (body.size() > maxBytes) {
    error = {413, "Request body too large"};
    return false;
  }
  size_t start = body.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) {
    out = nlohmann::json::object();
    return true;
  }
  bool tooDeep = false;
  // The root starts at depth 0, so a limit of 32 admits depths 0 to 31, which is 32 levels.
  const auto limit = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if (event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) {
      if (depth >= maxDepth) {
        tooDeep = true;
        return false;
      }
    }
    return true;
  };
  try {
    // The callback only sees depth on start events; refusing there stops the descent, and the flag
    // makes the refusal an error rather than a quietly dropped subtree.
    out = nlohmann::json::parse(body.begin(), body.end(), limit, /*allow_exceptions=*/true);
  } catch (const nlohmann::json::exception&) {
    error = {400, tooDeep ? "JSON nested too deeply" : "Malformed JSON body"};
    return false;
  }
  // A deep but well-formed body gets here without an exception. Testing this before the root type
  // gives a too deep array 400, not 422.
  if (tooDeep) {
    error = {400, "JSON nested too deeply"};
    return false;
  }
  if (!out.is_object()) {
    error = {422, "Request body must be a JSON object"};
    return false;
  }
  return true;
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 0x6, so two bytes; 0xF0 >> 3 is 0x1E, so four,
    // which take a surrogate pair in UTF-16.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end counts byte by byte, so a final F0 9F gives two.
    if (i + len > text.size()) len = 1;
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

const nlohmann::json* FieldReader::Find(const std::string& key) const {
  const auto it = body_.find(key);
  if (it == body_.end() || it->is_null()) return nullptr;
  return &*it;
}

void FieldReader::Add(std::string type, std::string field, std::string msg) {
  problems_.push_back({std::move(type), std::move(field), std::move(msg)});
}

// A failure returns an empty string, which is also a valid value when minLen is 0; Ok tells them
// apart.
std::string FieldReader::Text(const std::string& key, size_t minLen, size_t maxLen) {
  const auto* value = Find(key);
  if (!value) {
    Add("missing", key, "Field required");
    return {};
  }
  if (!value->is_string()) {
    Add("string_type", key, "Input should be a valid string");
    return {};
  }
  const auto& text = value->get_ref<const std::string&>();
  const size_t len = Utf16Length(text);
  if (len < minLen) {
    Add("string_too_short", key, "String should have at least " + std::to_string(minLen) + " characters");
    return {};
  }
  if (len > maxLen) {
    Add("string_too_long", key, "String should have at most " + std::to_string(maxLen) + " characters");
    return {};
  }
  return text;
}

std::string FieldReader::OptionalText(const std::string& key, size_t maxLen, std::string fallback) {
  // Checking first keeps Text from reporting a missing field. A wrong type still adds a problem
  // and returns an empty string, not fallback.
  if (!Find(key)) return fallback;
  return Text(key, 0, maxLen);
}

int64_t FieldReader::Int(const std::string& key, int64_t minValue) {
  const auto* value = Find(key);
  if (!value) {
    Add("missing", key, "Field required");
    return 0;
  }
  int64_t number = 0;
  // The library counts unsigned values as integers too. 18446744073709551615 would become -1 in
  // the cast, so values above INT64_MAX are refused; 1.5 is a float and fails as well.
  if (value->is_number_integer() && !(value->is_number_unsigned() && value->get<uint64_t>() > INT64_MAX)) {
    number = value->get<int64_t>();
  } else {
    Add("int_type", key, "Input should be a valid 64-bit integer");
    return 0;
  }
  if (number < minValue) {
    Add("greater_than_equal", key, "Input should be greater than or equal to " + std::to_string(minValue));
    return 0;
  }
  return number;
}

bool FieldReader::OptionalBool(const std::string& key, bool fallback) {
  const auto* value = Find(key);
  if (!value) return fallback;
  if (!value->is_boolean()) {
    Add("bool_type", key, "Input should be a valid boolean");
    return fallback;
  }
  return value->get<bool>();
}

std::string ValidationBody(const std::vector<FieldProblem>& problems) {
  nlohmann::json detail = nlohmann::json::array();
  for (const auto& p : problems) {
    // A list made up of string-led pairs becomes an object; loc holds two plain strings and so
    // stays an array.
    detail.push_back({{"type", p.type}, {"loc", {p.location, p.field}}, {"msg", p.msg}});
  }
  return Dump(nlohmann::json{{"detail", detail}});
}

std::string DetailBody(std::string_view detail) { return Dump(nlohmann::json{{"detail", std::string(detail)}}); }

std::string Dump(const nlohmann::json& value) {
  // -1 keeps the text on one line, and false leaves non-ASCII characters as UTF-8 instead of
  // escaping them.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace qm::server
