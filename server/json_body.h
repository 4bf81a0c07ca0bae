#pragma once

// Reading request bodies: size and depth caps before anything looks at the content, then a
// field reader that collects every problem into the validation answer clients already parse.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm::server {

inline constexpr size_t kMaxBodyBytes = 1 << 20;
inline constexpr int kMaxJsonDepth = 32;

struct BodyError {
  int status = 400;
  std::string detail;
};

// The body as a JSON object. An empty body reads as an empty object (bodiless POSTs are fine).
// Refuses: over maxBytes (413), malformed JSON or bad UTF-8 (400), nesting deeper than maxDepth
// (400), a root that is not an object (422).
bool ReadJsonObject(std::string_view body, nlohmann::json& out, BodyError& error, size_t maxBytes = kMaxBodyBytes,
                    int maxDepth = kMaxJsonDepth);

// One entry of the validation answer: {"type":..,"loc":["body",field],"msg":..}.
struct FieldProblem {
  std::string type;
  std::string field;
  std::string msg;
  std::string location = "body";  // or "query", "path"
};

// Reads typed fields from a body object, remembering each problem. Unknown keys are ignored.
class FieldReader {
 public:
  explicit FieldReader(const nlohmann::json& body) : body_(body) {}

  // A required string whose length in UTF-16 units lies within [minLen, maxLen].
  std::string Text(const std::string& key, size_t minLen, size_t maxLen);
  // An optional string: missing or null gives fallback; otherwise as Text.
  std::string OptionalText(const std::string& key, size_t maxLen, std::string fallback = {});
  // A required integer that fits 64 bits, at least minValue.
  int64_t Int(const std::string& key, int64_t minValue);
  // An optional boolean (missing or null gives fallback).
  bool OptionalBool(const std::string& key, bool fallback);

  void Add(std::string type, std::string field, std::string msg);
  bool Ok() const { return problems_.empty(); }
  const std::vector<FieldProblem>& Problems() const { return problems_; }

 private:
  const nlohmann::json* Find(const std::string& key) const;

  const nlohmann::json& body_;
  std::vector<FieldProblem> problems_;
};

// {"detail":[...]} for the problems.
std::string ValidationBody(const std::vector<FieldProblem>& problems);
// {"detail":"..."}.
std::string DetailBody(std::string_view detail);

// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown on.
std::string Dump(const nlohmann::json& value);

// Length of UTF-8 text in UTF-16 code units (invalid bytes count one each).
size_t Utf16Length(std::string_view text);

}  // namespace qm::server
