#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Counts the changes of the active number set and the active representation, so that values read
// from texts can be kept until one of them changes.
class ActiveNumbersEpoch {
 public:
  static uint64_t Current() { return epoch_; }
  static void Advance() { ++epoch_; }

 private:
  static inline uint64_t epoch_ = 1;
};

// The text forms of cell values: decimal, signed bases 2, 4, 8 and 16 with a minus sign, and
// fixed-width complement codes. Values are 32-bit everywhere; only their text changes.
class NumberRepresentation {
 public:
  // One representation; made only by the registry, never changed.
  class Spec {
   public:
    Spec(const Spec&) = delete;
    Spec& operator=(const Spec&) = delete;

    const std::string& Code() const { return code_; }
    int Radix() const { return radix_; }
    bool UsesMinus() const { return complementDigits_ == 0; }
    int ComplementDigits() const { return complementDigits_; }
    int BitWidth() const { return bitWidth_; }
    bool SpecialOctalByte() const { return specialOctalByte_; }
    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    bool IsComplement() const { return complementDigits_ > 0; }
    bool UsesChoiceFieldBase16() const { return radix_ == 16; }

    bool IsInRange(int value) const { return value >= minValue_ && value <= maxValue_; }
    bool IsDigitAllowed(char ch) const;
    // 0-15 for a digit character of either case, -1 otherwise.
    static int DigitValue(char ch);
    // '0'-'9', 'a'-'f' for 0-15; std::out_of_range otherwise.
    static char DigitChar(int d);

    // Throws std::out_of_range("Value out of range for representation <Code>") outside the range.
    std::string Format(int value) const;
    // Never throws; value is 0 whenever the result is false.
    bool TryParse(std::string_view text, int& value) const;
    // The text a cell shows while the player types.
    std::string SanitizeTyping(std::string_view text, bool allowMinusKey) const;
    // The text a cell holds when typing is committed.
    std::string CommitTyping(std::string_view text, bool allowMinusKey) const;

    std::string FormatUnsignedMagnitude(uint32_t value) const;
    // Exactly width digits of word, the last one least significant.
    std::string FormatFixedWidth(uint32_t word, int width) const;
    // Digits of the radix only (either case); fails on the empty text and once the value reaches 2^31.
    bool TryParseDigits(std::string_view text, int& value) const;

   private:
    friend class NumberRepresentation;
    Spec(std::string code, int radix, int complementDigits, int bitWidth, bool specialOctalByte, int minValue,
         int maxValue);

    std::string SanitizeComplement(std::string_view text) const;
    std::string SanitizeSigned(std::string_view text, bool allowMinusKey) const;

    std::string code_;
    int radix_;
    int complementDigits_;
    int bitWidth_;
    bool specialOctalByte_;
    int minValue_;
    int maxValue_;
  };

  static constexpr std::string_view CodeDecimal = "10";
  static constexpr int MaxTotalCharsIncludingMinus = 6;

  // The twelve codes in their fixed order.
  static const std::vector<std::string>& AllCodes();

  // Blank gives "10"; a registered code (any letter case, blanks around) its canonical code; any
  // other the trimmed text in upper case.
  static std::string NormalizeCode(std::string_view code);
  static bool IsDecimalCode(std::string_view code);
  // False with spec untouched for a blank or unregistered code.
  static bool TryGet(std::string_view code, const Spec*& spec);
  // Blank gives the decimal Spec; throws std::invalid_argument("Unknown number representation
  // code: <code>") for an unregistered code.
  static const Spec& Get(std::string_view code);
  static const Spec& Decimal();

  // The process-wide active representation; "10" at start.
  static const Spec& Active();
  // A non-blank registered code's Spec, otherwise the decimal one.
  static void SetActive(std::string_view code);
  // The given Spec, or the decimal one for none.
  static void SetActive(const Spec* spec);
  // Makes "10" active again.
  static void ResetForTests();

  // "10" for a blank or unregistered code; a complement code's radix in decimal; else the code.
  static std::string ToStandardRadixCode(std::string_view code);
  // The codes, in AllCodes order, that can show every value (complements dropped when asked), with
  // alwaysIncludeCode (when registered) inserted at its place in that order.
  static std::vector<std::string> GetCodesCompatibleWith(std::span<const int> values,
                                                         std::string_view alwaysIncludeCode,
                                                         bool excludeComplements);

 private:
  struct Registry;
  static const Registry& GetRegistry();
  static const Spec* Find(std::string_view code);
  static const Spec*& ActiveSlot();
};

}  // namespace qm
