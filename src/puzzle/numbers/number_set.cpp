/*
 * Packs the elements of integer sets, cyclic groups, permutation sets and direct sums into plain
 * ints, and does parsing, typing checks, random draws and arithmetic on them. NumberSet::TryParse
 * turns a code into a spec, whose kind then selects the branch in the other methods. Direct sums
 * and permutations are split into digits, worked on position by position and packed again. A
 * direct sum uses radix 16 once a modulus exceeds 10, else radix 10, so packing and unpacking must
 * agree on the radix. Arithmetic tests its operands with IsElement first and returns nullopt when
 * there is no result.
 */
#include "src/puzzle/numbers/number_set.h"

#include <array>
#include <climits>
#include <regex>
#include <stdexcept>
#include <utility>

#include "src/foundation/text_util.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/code_text.h"
#include "src/puzzle/numbers/number_representation.h"

namespace qm {

namespace {

// Sizes the fixed digit arrays in TryParse, SampleRandom and PerComponent, so it must grow along
// with DirectSumRx if longer sums are ever accepted.
constexpr int kMaxComponents = 3;
constexpr size_t kLongestCode = 14;  // "Z_16+Z_16+Z_16"

std::optional<int> FitInt(long long exact) {
  if (exact < INT_MIN || exact > INT_MAX) return std::nullopt;
  return static_cast<int>(exact);
}

const std::regex& CyclicRx() {
  // Compiled once, on the first call. The alternation admits 2 to 16 without leading zeros, so Z1,
  // Z02 and Z17 do not match.
  static const std::regex rx("^Z_?([2-9]|1[0-6])$", std::regex::ECMAScript | std::regex::icase);
  return rx;
}

const std::regex& PermRx() {
  static const std::regex rx("^P([345])$", std::regex::ECMAScript | std::regex::icase);
  return rx;
}

const std::regex& DirectSumRx() {
  // The third term is optional; in a two-term sum its capture group exists but is unmatched, which
  // NumberSet::TryParse has to skip.
  static const std::regex rx(R"(^Z_?([2-9]|1[0-6])\+Z_?([2-9]|1[0-6])(?:\+Z_?([2-9]|1[0-6]))?$)",
                             std::regex::ECMAScript | std::regex::icase);
  return rx;
}

// Cyclic-group operations on one component of modulus m; operands lie in 0..m-1.
std::optional<int> AddMod(int x, int y, int m) { return (x + y) % m; }
// Zero is handled apart because m - 0 would be m, which is outside 0..m-1. The unnamed second
// operand gives the function the shape PerComponent calls.
std::optional<int> NegMod(int x, int, int m) { return x == 0 ? 0 : m - x; }
std::optional<int> MulMod(int x, int y, int m) { return (x * y) % m; }
// Tries every x and gives up at a second solution, since a quotient counts only when it is unique.
// Modulo 6, p = 3 and f = 5 give x = 3 (15 % 6 = 3), but p = 2 and f = 4 fit both x = 2 and x = 5,
// so there is none.
std::optional<int> QuotientMod(int p, int f, int m) {
  std::optional<int> found;
  for (int x = 0; x < m; ++x) {
    if ((x * f) % m != p) continue;
    if (found) return std::nullopt;
    found = x;
  }
  return found;
}

}  // namespace

// ---- NumberSetSpec ----

NumberSetSpec::NumberSetSpec() : NumberSetSpec("Z", NumberSetKind::Integers, {}, 0, "Z") {}

NumberSetSpec::NumberSetSpec(std::string code, NumberSetKind kind, std::vector<int> moduli, int permDegree,
                             std::optional<std::string> integerDomain)
    : code_(std::move(code)),
      kind_(kind),
      moduli_(std::move(moduli)),
      permDegree_(permDegree),
      integerDomain_(std::move(integerDomain)),
      requiresHex_(false),
      minIntegerElement_(LLONG_MIN) {
  if (kind_ == NumberSetKind::Cyclic || kind_ == NumberSetKind::DirectSum) {
    // A modulus of 10 still has the single digits 0 to 9; from 11 on, the element 10 needs a hex
    // digit. One large modulus switches the whole direct sum to hex.
    for (int m : moduli_) requiresHex_ = requiresHex_ || m > 10;
  }
  // An empty optional compares unequal to both texts, so finite sets keep the LLONG_MIN default,
  // as does "Z", for which it means no lower bound.
  if (integerDomain_ == "N") minIntegerElement_ = 1;
  if (integerDomain_ == "N+0") minIntegerElement_ = 0;
}

// Counts the characters of an element's text. One is enough for a cyclic group because moduli stop
// at 16; 0 for integers means there is no fixed width.
int NumberSetSpec::ElementWidth() const {
  switch (kind_) {
    case NumberSetKind::Cyclic:
      return 1;
    case NumberSetKind::Permutation:
      return permDegree_;
    case NumberSetKind::DirectSum:
      return static_cast<int>(moduli_.size());
    case NumberSetKind::Integers:
      break;
  }
  return 0;
}

int NumberSetSpec::IdentityElement() const {
  if (kind_ != NumberSetKind::Permutation) return 0;
  int identity = 0;
  // Builds the map that sends each i to itself: for degree 4 the value goes 1, 12, 123, 1234.
  for (int i = 1; i <= permDegree_; ++i) identity = identity * 10 + i;
  return identity;
}

int NumberSetSpec::HexDigitValue(char ch) { return code_text::HexDigitValue(ch); }

char NumberSetSpec::HexDigitChar(int digit) { return code_text::HexDigitChar(digit); }

std::vector<int> NumberSetSpec::UnpackDirectSumDigits(int value, int width, int radix) {
  if (width < 0 || radix < 2) throw std::invalid_argument("width must be >= 0 and radix >= 2");
  std::vector<int> digits(width);
  // Digits come off the low end, so the array is filled from the back: 26 with width 2 and radix
  // 16 gives {1, 10}. Missing leading digits become 0, and digits beyond width are dropped.
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = value % radix;
    value /= radix;
  }
  return digits;
}

// Reverses UnpackDirectSumDigits for the same radix: {1, 10} in radix 16 gives 1 * 16 + 10 = 26.
int NumberSetSpec::PackDirectSumDigits(std::span<const int> digits, int radix) {
  // Wrapping arithmetic: only ever given small digits, but never undefined for others.
  uint32_t packed = 0;
  for (int d : digits) packed = packed * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
  return static_cast<int>(packed);
}

// A permutation is stored as its list of images in decimal digits: 231 sends 1 to 2, 2 to 3 and 3
// to 1.
std::vector<int> NumberSetSpec::UnpackPerm(int packed, int degree) { return UnpackDirectSumDigits(packed, degree, 10); }

int NumberSetSpec::PackPerm(std::span<const int> map) { return PackDirectSumDigits(map, 10); }

// With exactly degree characters, all within 1..degree and none repeated, each number must occur
// once. For degree 3, 122 fails at the second 2, whose bit is already set.
bool NumberSetSpec::IsPermutationPacked(int value, int degree) {
  const std::string text = std::to_string(value);
  if (text.size() != static_cast<size_t>(degree)) return false;
  unsigned seen = 0;
  for (char ch : text) {
    const int d = ch - '0';
    // The range test has to come before the shift: a minus sign yields a negative d, and shifting
    // by that is undefined.
    if (d < 1 || d > degree || (seen & (1u << d))) return false;
    seen |= 1u << d;
  }
  return true;
}

bool NumberSetSpec::IsDirectSumPacked(int value, std::span<const int> moduli) {
  if (value < 0) return false;
  // Being static, this cannot ask PackRadix, so it derives the radix from the moduli by the same
  // rule; the two must stay in step.
  int radix = 10;
  for (int m : moduli) {
    if (m > 10) radix = 16;
  }
  for (size_t i = moduli.size(); i-- > 0;) {
    if (value % radix >= moduli[i]) return false;
    value /= radix;
  }
  // Anything left over means the value had more digits than components. For Z2+Z3, 12 passes, 13
  // fails because 3 is not below 3, and 112 fails here with 1 left.
  return value == 0;
}

bool NumberSetSpec::IsElement(int value) const {
  switch (kind_) {
    case NumberSetKind::Integers:
      return value >= minIntegerElement_;
    case NumberSetKind::Cyclic:
      return value >= 0 && value < moduli_[0];
    case NumberSetKind::Permutation:
      return IsPermutationPacked(value, permDegree_);
    case NumberSetKind::DirectSum:
      return IsDirectSumPacked(value, moduli_);
  }
  return false;
}

std::string NumberSetSpec::Format(int value) const {
  switch (kind_) {
    case NumberSetKind::Integers:
      return std::to_string(value);
    case NumberSetKind::Cyclic:
      return requiresHex_ ? std::string(1, HexDigitChar(value)) : std::to_string(value);
    case NumberSetKind::DirectSum: {
      std::string text;
      // Unpacking to the full width keeps leading zeros: in Z2+Z3 the element 2 has digits 0 and 2
      // and is written "02".
      for (int d : UnpackDirectSumDigits(value, ElementWidth(), PackRadix())) text += HexDigitChar(d);
      return text;
    }
    case NumberSetKind::Permutation: {
      std::string text = std::to_string(value);
      // Elements already have permDegree_ digits, as their first digit is at least 1. Padding
      // matters for other values, such as 12 in P3, which becomes "012".
      if (text.size() < static_cast<size_t>(permDegree_)) text.insert(0, permDegree_ - text.size(), '0');
      return text;
    }
  }
  return {};
}

bool NumberSetSpec::TryParse(std::string_view text, int& value) const {
  value = 0;
  if (text.empty()) return false;
  std::optional<int> parsed;
  switch (kind_) {
    case NumberSetKind::Integers:
      parsed = code_text::ParseInvariantInt(text);
      break;
    case NumberSetKind::Cyclic:
      if (requiresHex_) {
        if (text.size() == 1 && HexDigitValue(text[0]) >= 0) parsed = HexDigitValue(text[0]);
      } else {
        parsed = code_text::ParseDecimalDigits(text);
      }
      break;
    case NumberSetKind::Permutation:
      if (text.size() == static_cast<size_t>(permDegree_)) parsed = code_text::ParseDecimalDigits(text);
      break;
    case NumberSetKind::DirectSum: {
      if (text.size() != moduli_.size()) return false;
      std::array<int, kMaxComponents> digits{};
      for (size_t i = 0; i < moduli_.size(); ++i) {
        const char ch = text[i];
        const int d = requiresHex_ ? HexDigitValue(ch) : (ch >= '0' && ch <= '9' ? ch - '0' : -1);
        // Each digit is held against the modulus of its own position, so Z2+Z3 takes "12" but
        // refuses "21". That makes the IsElement test below unnecessary for this branch, which
        // returns directly.
        if (d < 0 || d >= moduli_[i]) return false;
        digits[i] = d;
      }
      value = PackDirectSumDigits(std::span(digits.data(), moduli_.size()), PackRadix());
      return true;
    }
  }
  if (!parsed || !IsElement(*parsed)) return false;
  value = *parsed;
  return true;
}

// Judges a character without knowing its position. For a direct sum it is enough that one
// component could hold the digit, so 2 is allowed in Z2+Z3 even where the first component would
// refuse it; TryParse settles that.
bool NumberSetSpec::IsDigitAllowed(char ch) const {
  const int d = HexDigitValue(ch);
  if (d < 0) return false;
  switch (kind_) {
    case NumberSetKind::Cyclic:
      return d < moduli_[0];
    case NumberSetKind::Permutation:
      return d >= 1 && d <= permDegree_ && d <= 9;
    case NumberSetKind::DirectSum:
      for (int m : moduli_) {
        if (d < m) return true;
      }
      return false;
    case NumberSetKind::Integers:
      break;
  }
  return true;
}

// Drops characters that cannot occur and stops at the element width; integer text passes
// unchanged. In P3, "1423" loses the 4 and becomes "123". The result need not be an element, since
// repeated digits such as "11" survive.
std::string NumberSetSpec::SanitizeTyping(std::string_view text) const {
  if (text.empty() || !IsFinite()) return std::string(text);
  std::string kept;
  for (char ch : text) {
    if (kept.size() == static_cast<size_t>(ElementWidth())) break;
    const char lower = code_text::ToLowerAscii(ch);
    if (IsDigitAllowed(lower)) kept += lower;
  }
  return kept;
}

std::string NumberSetSpec::CommitTyping(std::string_view text) const { return SanitizeTyping(text); }

// Tests length alone: "112" is complete in P3 although TryParse rejects it.
bool NumberSetSpec::IsTypingComplete(std::string_view text) const {
  return IsFinite() && ElementWidth() > 0 && SanitizeTyping(text).size() >= static_cast<size_t>(ElementWidth());
}

int NumberSetSpec::SampleRandom(eng::Random& next) const {
  switch (kind_) {
    case NumberSetKind::Cyclic:
      return next.Range(0, moduli_[0]);
    case NumberSetKind::DirectSum: {
      std::array<int, kMaxComponents> digits{};
      for (size_t i = 0; i < moduli_.size(); ++i) digits[i] = next.Range(0, moduli_[i]);
      return PackDirectSumDigits(std::span(digits.data(), moduli_.size()), PackRadix());
    }
    case NumberSetKind::Permutation: {
      std::vector<int> map(permDegree_);
      for (int i = 0; i < permDegree_; ++i) map[i] = i + 1;
      // Fisher-Yates shuffle from the back: position i swaps with one of 0..i, itself included,
      // which is what makes all orders equally likely. The upper bound passed to Range must be
      // exclusive, or map would be read past its end.
      for (int i = permDegree_ - 1; i >= 1; --i) std::swap(map[i], map[next.Range(0, i + 1)]);
      return PackPerm(map);
    }
    case NumberSetKind::Integers:
      break;
  }
  throw std::logic_error("SampleRandom is only for finite number sets.");
}

// ---- arithmetic ----

std::optional<int> NumberSetSpec::IntegerResult(long long exact) const {
  // The size check comes first because IsElement takes an int. In N, 3 - 5 = -2 fits but lies
  // below the minimum of 1, so there is no result.
  const std::optional<int> result = FitInt(exact);
  if (!result || !IsElement(*result)) return std::nullopt;
  return result;
}

// Applies op to each pair of digits with that position's modulus; Cyclic and DirectSum share it.
// In Z2+Z3, adding 12 and 11 gives (1+1) % 2 = 0 and (2+1) % 3 = 0, packed as 0. The membership
// test up front guarantees the operand range the Mod functions rely on.
template <class Op>
std::optional<int> NumberSetSpec::PerComponent(int a, int b, Op op) const {
  if (!BothElements(a, b)) return std::nullopt;
  if (kind_ == NumberSetKind::Cyclic) return op(a, b, moduli_[0]);
  const int radix = PackRadix();
  const size_t n = moduli_.size();
  std::array<int, kMaxComponents> da{}, db{}, result{};
  for (size_t i = n; i-- > 0; a /= radix, b /= radix) {
    da[i] = a % radix;
    db[i] = b % radix;
  }
  for (size_t i = 0; i < n; ++i) {
    const std::optional<int> r = op(da[i], db[i], moduli_[i]);
    // One component without a result voids the whole element, so a direct-sum quotient needs a
    // unique quotient in every position.
    if (!r) return std::nullopt;
    result[i] = *r;
  }
  return PackDirectSumDigits(std::span(result.data(), n), radix);
}

// (a o b)(i) = a(b(i))
std::optional<int> NumberSetSpec::Compose(int a, int b) const {
  if (!BothElements(a, b)) return std::nullopt;
  const std::vector<int> am = UnpackPerm(a, permDegree_);
  const std::vector<int> bm = UnpackPerm(b, permDegree_);
  std::vector<int> result(permDegree_);
  // Images count from 1 and indexes from 0, hence the - 1. With a = 231 and b = 213, b sends 1 to
  // 2 and a sends 2 to 3; carried on, this gives 321.
  for (int i = 0; i < permDegree_; ++i) result[i] = am[bm[i] - 1];
  return PackPerm(result);
}

std::optional<int> NumberSetSpec::Inverse(int a) const {
  if (!IsElement(a)) return std::nullopt;
  const std::vector<int> am = UnpackPerm(a, permDegree_);
  std::vector<int> result(permDegree_);
  // If a sends i to j, the inverse sends j to i, so positions and images trade places: 231 becomes
  // 312.
  for (int i = 0; i < permDegree_; ++i) result[am[i] - 1] = i + 1;
  return PackPerm(result);
}

std::optional<int> NumberSetSpec::Add(int a, int b) const {
  switch (kind_) {
    case NumberSetKind::Integers:
      // Two elements always sum to an element; only a sum beyond 32 bits has no result.
      return BothElements(a, b) ? IntegerResult(static_cast<long long>(a) + b) : std::nullopt;
    case NumberSetKind::Permutation:
      // Composition plays the part of addition, so order matters: 231 with 213 gives 321, but 213
      // with 231 gives 132.
      return Compose(a, b);
    case NumberSetKind::Cyclic:
    case NumberSetKind::DirectSum:
      break;
  }
  return PerComponent(a, b, AddMod);
}

std::optional<int> NumberSetSpec::Neg(int a) const {
  switch (kind_) {
    case NumberSetKind::Integers:
      // Widening before the negation avoids overflow for INT_MIN, whose negative does not fit an
      // int and so gives none.
      return IsElement(a) ? FitInt(-static_cast<long long>(a)) : std::nullopt;
    case NumberSetKind::Permutation:
      return Inverse(a);
    case NumberSetKind::Cyclic:
    case NumberSetKind::DirectSum:
      break;
  }
  // NegMod ignores its second operand, but PerComponent requires two elements, so a is passed
  // twice.
  return PerComponent(a, a, NegMod);
}

std::optional<int> NumberSetSpec::RightSubtract(int c, int b) const {
  if (kind_ == NumberSetKind::Integers) {
    return BothElements(c, b) ? IntegerResult(static_cast<long long>(c) - b) : std::nullopt;
  }
  if (!IsElement(c)) return std::nullopt;
  const std::optional<int> nb = Neg(b);
  // The inverse goes on the right, which matters for permutations: with c = 321 and b = 213 the
  // result is 231, and 231 composed with 213 is 321 again.
  return nb ? Add(c, *nb) : std::nullopt;
}

std::optional<int> NumberSetSpec::LeftSubtract(int c, int a) const {
  if (kind_ == NumberSetKind::Integers) {
    return BothElements(c, a) ? IntegerResult(static_cast<long long>(c) - a) : std::nullopt;
  }
  if (!IsElement(c)) return std::nullopt;
  const std::optional<int> na = Neg(a);
  // Here the inverse goes on the left: with c = 321 and a = 231, composing 312 with 321 gives 213,
  // which solves a + x = c.
  return na ? Add(*na, c) : std::nullopt;
}

std::optional<int> NumberSetSpec::Multiply(int a, int b) const {
  switch (kind_) {
    case NumberSetKind::Integers:
      return BothElements(a, b) ? IntegerResult(static_cast<long long>(a) * b) : std::nullopt;
    case NumberSetKind::Permutation:
      // Permutations have one operation, reached through Add; without a product, UniqueQuotient
      // has none either and ProductHolds is false.
      return std::nullopt;
    case NumberSetKind::Cyclic:
    case NumberSetKind::DirectSum:
      break;
  }
  return PerComponent(a, b, MulMod);
}

std::optional<int> NumberSetSpec::UniqueQuotient(int product, int factor) const {
  switch (kind_) {
    case NumberSetKind::Integers: {
      // A factor of 0 is refused before the division: it would fit either no x or every x.
      if (!BothElements(product, factor) || factor == 0) return std::nullopt;
      // Dividing as long long keeps INT_MIN / -1 defined; IntegerResult then rejects the quotient
      // as too large. Truncation is caught by multiplying back: 7 / 2 gives 3, and 3 * 2 is not 7.
      const long long q = static_cast<long long>(product) / factor;
      if (q * factor != product) return std::nullopt;
      return IntegerResult(q);
    }
    case NumberSetKind::Permutation:
      return std::nullopt;
    case NumberSetKind::Cyclic:
    case NumberSetKind::DirectSum:
      break;
  }
  return PerComponent(product, factor, QuotientMod);
}

bool NumberSetSpec::ProductHolds(int a, int b, int c) const {
  const std::optional<int> product = Multiply(a, b);
  return product && *product == c;
}

// ---- NumberSet ----

NumberSetSpec NumberSet::ParseIntegers(std::string_view domain) {
  return NumberSetSpec(std::string(domain), NumberSetKind::Integers, {}, 0, std::string(domain));
}

// Writes spec only on success, so a caller's earlier value survives a failed parse. Case, outer
// blanks and underscores are normalized: " z_5 " yields the code "Z5".
bool NumberSet::TryParse(std::string_view code, NumberSetSpec& spec) {
  if (IsBlank(code)) return false;
  const std::string text(TrimWhiteSpace(code));
  for (const char* domain : {"Z", "N", "N+0"}) {
    if (code_text::EqualsIgnoreCaseAscii(text, domain)) {
      spec = ParseIntegers(domain);
      return true;
    }
  }
  // No pattern below can match longer text, so the regexes never run on it. The limit must grow
  // with the patterns.
  if (text.size() > kLongestCode) return false;

  // The match refers into text, which therefore has to be a named string that outlives it.
  std::smatch m;
  if (std::regex_match(text, m, CyclicRx())) {
    const int modulus = std::stoi(m[1].str());
    spec = NumberSetSpec("Z" + std::to_string(modulus), NumberSetKind::Cyclic, {modulus}, 0, std::nullopt);
    return true;
  }
  if (std::regex_match(text, m, PermRx())) {
    const int degree = std::stoi(m[1].str());
    spec = NumberSetSpec("P" + std::to_string(degree), NumberSetKind::Permutation, {}, degree, std::nullopt);
    return true;
  }
  if (std::regex_match(text, m, DirectSumRx())) {
    std::vector<int> moduli;
    std::string canonical;
    for (size_t i = 1; i < m.size(); ++i) {
      if (!m[i].matched) continue;
      moduli.push_back(std::stoi(m[i].str()));
      canonical += (canonical.empty() ? "Z" : "+Z") + std::to_string(moduli.back());
    }
    spec = NumberSetSpec(std::move(canonical), NumberSetKind::DirectSum, std::move(moduli), 0, std::nullopt);
    return true;
  }
  return false;
}

std::string NumberSet::SanitizeCodeForApp(std::string_view code) {
  NumberSetSpec spec;
  if (TryParse(code, spec) && spec.Kind() != NumberSetKind::Permutation) return spec.Code();
  return "Z";
}

const NumberSetSpec& NumberSet::Active() { return AllowedNumbers::ActiveSpec(); }

std::string NumberSet::FormatActive(int value) {
  const NumberSetSpec& active = Active();
  return active.IsFinite() ? active.Format(value) : NumberRepresentation::Active().Format(value);
}

}  // namespace qm
