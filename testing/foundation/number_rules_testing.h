/*
 * Answers number-rule queries from a fixed table and from plain fields that a test assigns. The
 * constructor installs the object as the current rules and the destructor installs null, so keep
 * one instance alive at a time, for as long as the code under test asks it anything. Codes are
 * upper-cased before comparison and come back in their canonical spelling.
 */
#pragma once

// A stand-in for the puzzle layer's number facts in this folder's tests: "Z", "N", "N+0" and the
// cyclic groups "Z2".."Z16" (codes compared ignoring case), the twelve representation codes, and
// settable representation ranges and allowed-numbers session.

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "src/foundation/number_rules.h"

namespace qm::testing {

class FakeNumberRules : public NumberRules {
 public:
  FakeNumberRules() { Install(this); }
  ~FakeNumberRules() override { Install(nullptr); }

  std::optional<NumberSetFacts> ParseNumberSet(std::string_view code) const override {
    const std::string upper = Upper(code);
    if (upper == "Z") return NumberSetFacts{"Z", NumberSignMode::AllIntegers, false};
    if (upper == "N") return NumberSetFacts{"N", NumberSignMode::PositiveOnly, false};
    if (upper == "N+0") return NumberSetFacts{"N+0", NumberSignMode::NonNegative, false};
    // At most two digits follow the Z, which keeps std::stoi within int range. "Z02" yields "Z2"
    // and "z16" yields "Z16", while "Z1" and "Z17" fall through to nullopt.
    if (upper.size() >= 2 && upper[0] == 'Z' &&
        std::all_of(upper.begin() + 1, upper.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        upper.size() <= 3) {
      const int modulus = std::stoi(upper.substr(1));
      if (modulus >= 2 && modulus <= 16) {
        return NumberSetFacts{"Z" + std::to_string(modulus), NumberSignMode::NonNegative, true};
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> NormalizeRepresentationCode(std::string_view code) const override {
    static constexpr std::array<std::string_view, 12> kCodes{
        "10", "2", "2C6", "4", "4C4", "8", "8C4", "8C3S", "8C2", "16", "16C4", "16C2"};
    // An empty code counts as "10".
    const std::string upper = code.empty() ? "10" : Upper(code);
    for (std::string_view known : kCodes) {
      if (known == upper) return std::string(known);
    }
    return std::nullopt;
  }

  std::optional<ValueRange> ActiveRepresentationRange() const override { return activeRange; }
  // Every code has `codeRange` here (none unless a test sets it).
  std::optional<ValueRange> RepresentationRange(std::string_view code) const override {
    // An unknown code gets nullopt even when codeRange is set.
    return NormalizeRepresentationCode(code) ? codeRange : std::nullopt;
  }
  std::optional<NumberSetFacts> AllowedNumbersSession() const override { return session; }
  bool SessionAllowsMinus() const override { return session && !session->isFinite; }
  // Reads sessionModulus and not session, so a test sets both: 5 admits 0 to 4, and the default 0
  // admits nothing.
  bool SessionContains(int32_t value) const override { return value >= 0 && value < sessionModulus; }

  std::optional<ValueRange> activeRange;
  std::optional<ValueRange> codeRange;
  std::optional<NumberSetFacts> session;
  int32_t sessionModulus = 0;

 private:
  static std::string Upper(std::string_view text) {
    std::string upper(text);
    // std::toupper is undefined for negative values other than EOF, hence the unsigned char step.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }
};

}  // namespace qm::testing
