#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"

namespace qm {

enum class NumberSetKind { Integers = 0, Cyclic = 1, Permutation = 2, DirectSum = 3 };

// A number set: its elements packed into 32-bit integers, their texts, and the arithmetic the
// triple rule needs. Immutable; results outside the set are none, nothing throws.
class NumberSetSpec {
 public:
  // The integer set "Z".
  NumberSetSpec();

  const std::string& Code() const { return code_; }
  NumberSetKind Kind() const { return kind_; }
  // One modulus for a cyclic group, two or three for a direct sum, empty otherwise.
  const std::vector<int>& Moduli() const { return moduli_; }
  int PermDegree() const { return permDegree_; }
  // "Z", "N" or "N+0" for an integer set.
  const std::optional<std::string>& IntegerDomain() const { return integerDomain_; }

  bool IsFinite() const { return kind_ != NumberSetKind::Integers; }
  bool AllowsMinus() const { return kind_ == NumberSetKind::Integers && integerDomain_ == "Z"; }
  bool RequiresHexDigits() const { return requiresHex_; }
  bool RequiresHexChoiceField() const { return requiresHex_; }
  int ElementWidth() const;
  int IdentityElement() const;

  bool IsElement(int value) const;
  std::string Format(int value) const;
  // Never throws; value has no meaning when the result is false.
  bool TryParse(std::string_view text, int& value) const;
  bool IsDigitAllowed(char ch) const;
  std::string SanitizeTyping(std::string_view text) const;
  std::string CommitTyping(std::string_view text) const;
  bool IsTypingComplete(std::string_view text) const;
  // A uniformly drawn element of a finite set; std::logic_error for an integer set.
  int SampleRandom(eng::Random& next = eng::Random::Shared()) const;

  std::optional<int> Add(int a, int b) const;
  std::optional<int> Neg(int a) const;
  // The x with x + b = c.
  std::optional<int> RightSubtract(int c, int b) const;
  // The x with a + x = c.
  std::optional<int> LeftSubtract(int c, int a) const;
  std::optional<int> Multiply(int a, int b) const;
  // The x with x * factor = product, when there is exactly one.
  std::optional<int> UniqueQuotient(int product, int factor) const;
  // a * b has a value and equals c.
  bool ProductHolds(int a, int b, int c) const;

  static int HexDigitValue(char ch);
  // std::out_of_range for a digit outside 0-15.
  static char HexDigitChar(int digit);
  // The width components of a packed value, first component most significant; radix >= 2.
  static std::vector<int> UnpackDirectSumDigits(int value, int width, int radix);
  static int PackDirectSumDigits(std::span<const int> digits, int radix);
  static std::vector<int> UnpackPerm(int packed, int degree);
  static int PackPerm(std::span<const int> map);
  static bool IsPermutationPacked(int value, int degree);
  static bool IsDirectSumPacked(int value, std::span<const int> moduli);

 private:
  friend class NumberSet;
  NumberSetSpec(std::string code, NumberSetKind kind, std::vector<int> moduli, int permDegree,
                std::optional<std::string> integerDomain);

  int PackRadix() const { return requiresHex_ ? 16 : 10; }
  bool BothElements(int a, int b) const { return IsElement(a) && IsElement(b); }
  // Integer results: none unless the exact value fits 32 bits and is an element.
  std::optional<int> IntegerResult(long long exact) const;
  template <class Op>
  std::optional<int> PerComponent(int a, int b, Op op) const;
  std::optional<int> Compose(int a, int b) const;
  std::optional<int> Inverse(int a) const;

  std::string code_;
  NumberSetKind kind_;
  std::vector<int> moduli_;
  int permDegree_;
  std::optional<std::string> integerDomain_;
  bool requiresHex_;
  long long minIntegerElement_;  // integer sets only
};

// Number-set codes: "Z", "N", "N+0", the cyclic groups Z2 to Z16, direct sums of two or three of
// them (Z2+Z3) and the permutation sets P3 to P5.
class NumberSet {
 public:
  static bool TryParse(std::string_view code, NumberSetSpec& spec);
  // An integer set whose code and domain are both domain.
  static NumberSetSpec ParseIntegers(std::string_view domain);
  // The canonical code when the code parses and is no permutation code; "Z" otherwise.
  static std::string SanitizeCodeForApp(std::string_view code);

  // The active set: the allowed-numbers code while a session is on, else "Z".
  static const NumberSetSpec& Active();
  // The active set's element text when it is finite, else the active representation's text.
  static std::string FormatActive(int value);
};

}  // namespace qm
