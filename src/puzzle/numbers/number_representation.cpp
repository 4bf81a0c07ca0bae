/*
 * Turns cell values into text and back in a fixed table of notations, and tidies what a player
 * types in them. The table is built on first use and its Specs keep their addresses from then on,
 * so callers can hold and compare pointers. Code lookups go through Find, and each of its callers
 * picks its own fallback for a null result. Setting the active Spec also advances
 * ActiveNumbersEpoch, which tells holders of previously read values to read them again. Format and
 * TryParse both end at the Spec's own range, so what one writes the other accepts.
 */
#include "src/puzzle/numbers/number_representation.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

#include "src/foundation/text_util.h"
#include "src/puzzle/numbers/code_text.h"

namespace qm {

using Spec = NumberRepresentation::Spec;

struct NumberRepresentation::Registry {
  // Held by pointer because a Spec cannot be copied and byUpperCode points at the same objects,
  // which must not move when the vector grows.
  std::vector<std::unique_ptr<Spec>> specs;  // AllCodes order
  std::vector<std::string> allCodes;
  std::map<std::string, const Spec*, std::less<>> byUpperCode;
};

const NumberRepresentation::Registry& NumberRepresentation::GetRegistry() {
  static const Registry registry = [] {
    Registry r;
    const auto add = [&r](std::string code, int radix, int complementDigits, int bitWidth, bool specialOctalByte,
                          int minValue, int maxValue) {
      // std::make_unique could not call the private constructor; this lambda can, because it sits
      // in a member function of the befriended class.
      r.specs.push_back(std::unique_ptr<Spec>(
          new Spec(code, radix, complementDigits, bitWidth, specialOctalByte, minValue, maxValue)));
      r.allCodes.push_back(code);
      r.byUpperCode.emplace(code, r.specs.back().get());  // canonical codes are upper case
    };
    // Decimal() takes the first entry, so "10" has to stay in front.
    add("10", 10, 0, 0, false, -99999, 999999);
    // Six characters including the minus leave five digits below zero: -11111 is -31 and 111111 is
    // 63. Base 4 stops earlier, at 2047 (133333).
    add("2", 2, 0, 0, false, -31, 63);
    // Complement ranges follow from the bit width: six bits run from -2^5 = -32 to 2^5 - 1 = 31.
    add("2C6", 2, 6, 6, false, -32, 31);
    add("4", 4, 0, 0, false, -1023, 2047);
    add("4C4", 4, 4, 8, false, -128, 127);
    add("8", 8, 0, 0, false, -32767, 262143);
    add("8C4", 8, 4, 12, false, -2048, 2047);
    add("8C3S", 8, 3, 8, true, -128, 127);
    add("8C2", 8, 2, 6, false, -32, 31);
    add("16", 16, 0, 0, false, -1048575, 16777215);
    add("16C4", 16, 4, 16, false, -32768, 32767);
    add("16C2", 16, 2, 8, false, -128, 127);
    return r;
  }();
  return registry;
}

const std::vector<std::string>& NumberRepresentation::AllCodes() { return GetRegistry().allCodes; }

const Spec* NumberRepresentation::Find(std::string_view code) {
  if (IsBlank(code)) return nullptr;
  const auto& byCode = GetRegistry().byUpperCode;
  const auto it = byCode.find(code_text::ToUpperAscii(TrimWhiteSpace(code)));
  return it == byCode.end() ? nullptr : it->second;
}

std::string NumberRepresentation::NormalizeCode(std::string_view code) {
  if (IsBlank(code)) return std::string(CodeDecimal);
  if (const Spec* spec = Find(code)) return spec->Code();
  return code_text::ToUpperAscii(TrimWhiteSpace(code));
}

bool NumberRepresentation::IsDecimalCode(std::string_view code) {
  return IsBlank(code) || NormalizeCode(code) == CodeDecimal;
}

bool NumberRepresentation::TryGet(std::string_view code, const Spec*& spec) {
  const Spec* found = Find(code);
  if (!found) return false;
  spec = found;
  return true;
}

const Spec& NumberRepresentation::Get(std::string_view code) {
  if (IsBlank(code)) return Decimal();
  if (const Spec* spec = Find(code)) return *spec;
  throw std::invalid_argument("Unknown number representation code: " + std::string(code));
}

const Spec& NumberRepresentation::Decimal() { return *GetRegistry().specs.front(); }

const Spec*& NumberRepresentation::ActiveSlot() {
  static const Spec* active = &Decimal();
  return active;
}

const Spec& NumberRepresentation::Active() { return *ActiveSlot(); }

void NumberRepresentation::SetActive(std::string_view code) { SetActive(Find(code)); }

// The epoch advances even when the same Spec is set again, so a changed epoch does not prove a
// changed representation.
void NumberRepresentation::SetActive(const Spec* spec) {
  ActiveSlot() = spec ? spec : &Decimal();
  ActiveNumbersEpoch::Advance();
}

// nullptr selects the Spec pointer overload, as a plain pointer conversion wins over building a
// string_view.
void NumberRepresentation::ResetForTests() { SetActive(nullptr); }

std::string NumberRepresentation::ToStandardRadixCode(std::string_view code) {
  const Spec* spec = Find(code);
  if (!spec) return std::string(CodeDecimal);
  if (spec->IsComplement()) return std::to_string(spec->Radix());
  return spec->Code();
}

std::vector<std::string> NumberRepresentation::GetCodesCompatibleWith(std::span<const int> values,
                                                                      std::string_view alwaysIncludeCode,
                                                                      bool excludeComplements) {
  const auto& specs = GetRegistry().specs;
  std::vector<std::string> codes;
  for (const auto& spec : specs) {
    if (excludeComplements && spec->IsComplement()) continue;
    // With no values this holds for each Spec, so an empty list rules nothing out.
    if (std::all_of(values.begin(), values.end(), [&](int v) { return spec->IsInRange(v); })) {
      codes.push_back(spec->Code());
    }
  }
  const Spec* always = Find(alwaysIncludeCode);
  if (!always || std::find(codes.begin(), codes.end(), always->Code()) != codes.end()) return codes;

  const auto orderOf = [&specs](std::string_view c) {
    return std::find_if(specs.begin(), specs.end(), [c](const auto& s) { return s->Code() == c; }) - specs.begin();
  };
  const auto alwaysOrder = orderOf(always->Code());
  // Finds the first listed code that ranks after the extra one. For 300 without complements the
  // list is 10, 4, 8, 16, and "4C4" goes in before 8; when no code ranks later it lands at the
  // end.
  const auto next =
      std::find_if(codes.begin(), codes.end(), [&](const std::string& c) { return orderOf(c) > alwaysOrder; });
  codes.insert(next, always->Code());
  return codes;
}

// ---- Spec ----

Spec::Spec(std::string code, int radix, int complementDigits, int bitWidth, bool specialOctalByte, int minValue,
           int maxValue)
    : code_(std::move(code)),
      radix_(radix),
      complementDigits_(complementDigits),
      bitWidth_(bitWidth),
      specialOctalByte_(specialOctalByte),
      minValue_(minValue),
      maxValue_(maxValue) {}

int Spec::DigitValue(char ch) { return code_text::HexDigitValue(ch); }

char Spec::DigitChar(int d) { return code_text::HexDigitChar(d); }

bool Spec::IsDigitAllowed(char ch) const {
  const int d = DigitValue(ch);
  return d >= 0 && d < radix_;
}

std::string Spec::FormatUnsignedMagnitude(uint32_t value) const {
  char buf[32];  // 32 base-2 digits at most
  char* first = std::end(buf);
  // Digits come out least significant first, so the buffer fills from its end; the body runs at
  // least once, which gives "0" for zero.
  do {
    *--first = code_text::kLowerHexDigits[value % static_cast<uint32_t>(radix_)];
    value /= static_cast<uint32_t>(radix_);
  } while (value > 0);
  return std::string(first, std::end(buf));
}

// Pads with zeros on the left and drops higher digits that do not fit: 0x1ab in width 2 gives
// "ab".
std::string Spec::FormatFixedWidth(uint32_t word, int width) const {
  std::string digits(std::max(width, 0), '0');
  for (int i = width - 1; i >= 0; --i, word /= static_cast<uint32_t>(radix_)) {
    digits[i] = code_text::kLowerHexDigits[word % static_cast<uint32_t>(radix_)];
  }
  return digits;
}

std::string Spec::Format(int value) const {
  if (!IsInRange(value)) throw std::out_of_range("Value out of range for representation " + code_);
  if (value >= 0) return FormatUnsignedMagnitude(static_cast<uint32_t>(value));
  if (IsComplement()) {
    // Keeps the low bits of the two's complement pattern: -1 in 8C4 becomes 4095, written 7777.
    // Widths reach 16 at most, so the shift is defined.
    const uint32_t mask = (uint32_t{1} << bitWidth_) - 1;
    return FormatFixedWidth(static_cast<uint32_t>(value) & mask, complementDigits_);
  }
  return "-" + FormatUnsignedMagnitude(static_cast<uint32_t>(-static_cast<int64_t>(value)));
}

bool Spec::TryParseDigits(std::string_view text, int& value) const {
  value = 0;
  if (text.empty()) return false;
  int64_t v = 0;
  for (char ch : text) {
    if (!IsDigitAllowed(ch)) return false;
    v = v * radix_ + DigitValue(ch);
    // Tested after each digit, so v is below 2^31 before every step and the 64-bit product cannot
    // overflow, however long the text is.
    if (v >= (int64_t{1} << 31)) return false;
  }
  value = static_cast<int>(v);
  return true;
}

bool Spec::TryParse(std::string_view text, int& value) const {
  value = 0;
  if (text.empty()) return false;
  int v = 0;
  if (IsComplement()) {
    // Shorter texts are accepted and read as if padded with zeros, so in 16C2 "ff" is -1 but "f"
    // is 15.
    if (text.size() > static_cast<size_t>(complementDigits_)) return false;
    if (text.front() == '-' || text.front() == '+') return false;
    if (!TryParseDigits(text, v)) return false;
    if (specialOctalByte_) {
      // Three octal digits span nine bits but the value has eight: 377 is 255 and becomes -1,
      // while 400 is 256 and is refused.
      if (v > 255) return false;
      if (v >= 128) v -= 256;
    } else {
      const int64_t limit = int64_t{1} << bitWidth_;
      if (v > limit - 1) return false;
      // The top bit of the width is the sign: 100000 in 2C6 reads as 32, and 32 - 64 gives -32.
      if (v & (1 << (bitWidth_ - 1))) v = static_cast<int>(v - limit);
    }
  } else {
    if (text.front() == '+') return false;
    const bool negative = text.front() == '-';
    if (negative && (!UsesMinus() || text.size() == 1)) return false;
    if (text.size() > static_cast<size_t>(MaxTotalCharsIncludingMinus)) return false;
    if (!TryParseDigits(negative ? text.substr(1) : text, v)) return false;
    if (negative) {
      if (v == 0) return false;
      v = -v;
    }
  }
  if (!IsInRange(v)) return false;
  value = v;
  return true;
}

std::string Spec::SanitizeComplement(std::string_view text) const {
  std::string kept;
  for (char ch : text) {
    if (kept.size() == static_cast<size_t>(complementDigits_)) break;
    const char lower = code_text::ToLowerAscii(ch);
    if (IsDigitAllowed(lower)) kept += lower;
  }
  if (kept.empty()) return kept;
  // For all zeros the search returns npos, and the minimum then leaves the last zero standing.
  const size_t zeros = std::min(kept.find_first_not_of('0'), kept.size() - 1);
  return kept.substr(zeros);
}

std::string Spec::SanitizeSigned(std::string_view text, bool allowMinusKey) const {
  const bool minusAllowed = allowMinusKey && UsesMinus();
  std::string kept;
  for (char ch : text) {
    if (ch == '-') {
      if (!minusAllowed) continue;
      // A minus toggles the sign wherever it was typed: "12-" gives "-12", and another minus gives
      // "12" again.
      if (!kept.empty() && kept.front() == '-') {
        kept.erase(0, 1);
      } else {
        kept.insert(kept.begin(), '-');
      }
      continue;
    }
    const char lower = code_text::ToLowerAscii(ch);
    if (IsDigitAllowed(lower)) kept += lower;
  }
  if (kept.empty() || kept == "-") return kept;
  if (kept == "-0") return minusAllowed ? "-" : "0";

  const bool negative = kept.front() == '-';
  std::string digits = negative ? kept.substr(1) : kept;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  const size_t maxDigits = MaxTotalCharsIncludingMinus - (negative ? 1 : 0);
  // Too many digits push out the leading ones, so a digit typed at the end shifts the number:
  // 1234567 becomes 234567.
  if (digits.size() > maxDigits) digits.erase(0, digits.size() - maxDigits);
  if (digits == "0") return negative ? "-" : "0";
  return negative ? "-" + digits : digits;
}

std::string Spec::SanitizeTyping(std::string_view text, bool allowMinusKey) const {
  if (text.empty()) return "";
  return IsComplement() ? SanitizeComplement(text) : SanitizeSigned(text, allowMinusKey);
}

std::string Spec::CommitTyping(std::string_view text, bool allowMinusKey) const {
  std::string sanitized = SanitizeTyping(text, allowMinusKey);
  // A lone minus is fine while typing, but TryParse would refuse it, so committing empties the
  // text.
  return sanitized == "-" ? "" : sanitized;
}

}  // namespace qm
