/*
 * Pins the registry table, the code lookups, formatting, parsing, typing and the active
 * representation, mainly through tables of hand-written rows. Expected texts and ranges are
 * spelled out instead of being computed, so a slip in the code cannot hide in the test as well.
 * The parameterised suite at the end then walks the complete range of each registered code and
 * checks that Format, TryParse and CommitTyping agree with one another. The active representation
 * is shared by the whole process, so the fixture restores decimal before and after each of its
 * tests.
 */
#include "src/puzzle/numbers/number_representation.h"

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using Spec = NumberRepresentation::Spec;

class NumberRepresentationTest : public ::testing::Test {
 protected:
  void SetUp() override { NumberRepresentation::ResetForTests(); }
  void TearDown() override { NumberRepresentation::ResetForTests(); }
};

TEST_F(NumberRepresentationTest, RegistryTable) {
  struct Row {
    const char* code;
    int radix, complementDigits, bitWidth;
    bool specialOctalByte;
    int minValue, maxValue;
  };
  // The rows stand in AllCodes order, so moving a registry entry fails here just as changing a
  // range or a width does.
  const std::vector<Row> rows = {
      {"10", 10, 0, 0, false, -99999, 999999},    {"2", 2, 0, 0, false, -31, 63},
      {"2C6", 2, 6, 6, false, -32, 31},           {"4", 4, 0, 0, false, -1023, 2047},
      {"4C4", 4, 4, 8, false, -128, 127},         {"8", 8, 0, 0, false, -32767, 262143},
      {"8C4", 8, 4, 12, false, -2048, 2047},      {"8C3S", 8, 3, 8, true, -128, 127},
      {"8C2", 8, 2, 6, false, -32, 31},           {"16", 16, 0, 0, false, -1048575, 16777215},
      {"16C4", 16, 4, 16, false, -32768, 32767},  {"16C2", 16, 2, 8, false, -128, 127},
  };
  // Fatal, because the loop indexes AllCodes() by row number and would run past the end of a
  // shorter list.
  ASSERT_EQ(NumberRepresentation::AllCodes().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(NumberRepresentation::AllCodes()[i], r.code);
    const Spec& s = NumberRepresentation::Get(r.code);
    EXPECT_EQ(s.Code(), r.code);
    EXPECT_EQ(s.Radix(), r.radix) << r.code;
    EXPECT_EQ(s.ComplementDigits(), r.complementDigits) << r.code;
    EXPECT_EQ(s.BitWidth(), r.bitWidth) << r.code;
    EXPECT_EQ(s.SpecialOctalByte(), r.specialOctalByte) << r.code;
    EXPECT_EQ(s.MinValue(), r.minValue) << r.code;
    EXPECT_EQ(s.MaxValue(), r.maxValue) << r.code;
    EXPECT_EQ(s.UsesMinus(), r.complementDigits == 0) << r.code;
    EXPECT_EQ(s.IsComplement(), r.complementDigits > 0) << r.code;
    EXPECT_EQ(s.UsesChoiceFieldBase16(), r.radix == 16) << r.code;
  }
  // Address equality shows that Get returns the registry's own object.
  EXPECT_EQ(&NumberRepresentation::Decimal(), &NumberRepresentation::Get("10"));
}

TEST_F(NumberRepresentationTest, CodeLookups) {
  struct Row {
    const char* code;
    const char* normalized;
    const char* standardRadix;
    bool registered;
  };
  // An unregistered code meets two fallbacks: NormalizeCode keeps it in upper case, so "x7" gives
  // "X7", while ToStandardRadixCode answers "10". Blanks inside a code are kept, which is why " ab
  // c " becomes "AB C" and matches nothing.
  const std::vector<Row> rows = {
      {" 16c2 ", "16C2", "16", true}, {"x7", "X7", "10", false},     {"", "10", "10", false},
      {" \t ", "10", "10", false},    {"8c3s", "8C3S", "8", true},   {"4C4", "4C4", "4", true},
      {"2c6", "2C6", "2", true},      {"16C4", "16C4", "16", true},  {"8", "8", "8", true},
      {"10", "10", "10", true},       {" ab c ", "AB C", "10", false},
      {"\u00a016C4\u3000", "16C4", "16", true},  // blanks outside ASCII count as white space
  };
  for (const Row& r : rows) {
    EXPECT_EQ(NumberRepresentation::NormalizeCode(r.code), r.normalized) << r.code;
    EXPECT_EQ(NumberRepresentation::ToStandardRadixCode(r.code), r.standardRadix) << r.code;
    // Starting from null reveals a TryGet that fails but writes the pointer anyway.
    const Spec* spec = nullptr;
    EXPECT_EQ(NumberRepresentation::TryGet(r.code, spec), r.registered) << r.code;
    if (r.registered) {
      // Fatal, since the next line dereferences the pointer.
      ASSERT_NE(spec, nullptr);
      EXPECT_EQ(spec->Code(), r.normalized);
      EXPECT_EQ(&NumberRepresentation::Get(r.code), spec);
    } else {
      EXPECT_EQ(spec, nullptr);
    }
  }
  EXPECT_TRUE(NumberRepresentation::IsDecimalCode(""));
  EXPECT_TRUE(NumberRepresentation::IsDecimalCode(" 10 "));
  EXPECT_FALSE(NumberRepresentation::IsDecimalCode("16"));
  // An unknown code does not count as decimal here, although SetActive falls back to decimal for
  // it.
  EXPECT_FALSE(NumberRepresentation::IsDecimalCode("x"));
  EXPECT_EQ(&NumberRepresentation::Get(" "), &NumberRepresentation::Decimal());
  try {
    NumberRepresentation::Get("nope");
    FAIL();
  } catch (const std::invalid_argument& e) {
    // The message quotes the text as it was passed in, not its upper-case form.
    EXPECT_STREQ(e.what(), "Unknown number representation code: nope");
  }
}

TEST_F(NumberRepresentationTest, Format) {
  struct Row {
    const char* code;
    int value;
    const char* text;
  };
  // In complement codes the width depends on the sign: 16C2 writes 5 as "5" without padding but
  // -128 as "80", using both digits. For 8C4, -2048 in twelve bits is the pattern 2048 = 4 * 512,
  // hence "4000".
  const std::vector<Row> rows = {
      {"10", 0, "0"},           {"10", -99999, "-99999"},  {"10", 999999, "999999"},  {"2", -31, "-11111"},
      {"2", 63, "111111"},      {"2C6", -32, "100000"},    {"2C6", -1, "111111"},     {"2C6", 31, "11111"},
      {"4", 2047, "133333"},    {"4", -1023, "-33333"},    {"4C4", -1, "3333"},       {"4C4", -128, "2000"},
      {"4C4", 127, "1333"},     {"8", 262143, "777777"},   {"8", -32767, "-77777"},   {"8C4", -2048, "4000"},
      {"8C4", -1, "7777"},      {"8C4", 5, "5"},           {"8C3S", -1, "377"},       {"8C3S", -128, "200"},
      {"8C3S", 127, "177"},     {"8C2", -1, "77"},         {"8C2", -32, "40"},        {"16", 16777215, "ffffff"},
      {"16", -1048575, "-fffff"}, {"16C4", -32768, "8000"}, {"16C4", -1, "ffff"},     {"16C2", -1, "ff"},
      {"16C2", 15, "f"},        {"16C2", 127, "7f"},       {"16C2", 5, "5"},          {"16C2", -128, "80"},
      {"16C2", -16, "f0"},
  };
  for (const Row& r : rows) EXPECT_EQ(NumberRepresentation::Get(r.code).Format(r.value), r.text) << r.code;

  // The range decides, not the length: 2048 in base 4 would be 200000, which still has six digits,
  // yet it is refused. INT_MIN and INT_MAX cover the extremes of the argument type.
  const std::vector<std::pair<const char*, int>> outOfRange = {
      {"10", 1000000}, {"10", -100000}, {"4", 2048}, {"16C2", 128}, {"8C3S", -129}, {"2", INT_MIN}, {"16", INT_MAX},
  };
  for (const auto& [code, value] : outOfRange) {
    // Caught by hand because the message has to be compared too: it must name the code that
    // refused the value.
    try {
      NumberRepresentation::Get(code).Format(value);
      ADD_FAILURE() << code << " " << value;
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(e.what(), std::string("Value out of range for representation ") + code);
    }
  }
}

TEST_F(NumberRepresentationTest, TryParse) {
  struct Row {
    const char* code;
    const char* text;
    bool ok;
    int value;
  };
  // A text can fail by length, by character or by range. In 8C3S "0377" is one character too long
  // although its value would fit, "400" has the right length but is 256, and "-1" fails because
  // complement codes take no sign. Signed codes accept leading zeros within six characters, so
  // "0005" is 5, but they refuse a minus in front of zero.
  const std::vector<Row> rows = {
      {"10", "999999", true, 999999}, {"10", "-99999", true, -99999}, {"10", "1000000", false, 0},
      {"10", "-100000", false, 0},    {"10", "-0", false, 0},         {"10", "+5", false, 0},
      {"10", "-", false, 0},          {"10", "", false, 0},           {"10", "0005", true, 5},
      {"10", "-000", false, 0},       {"10", "000000", true, 0},      {"10", "-00001", true, -1},
      {"10", " 5", false, 0},         {"10", "5 ", false, 0},         {"10", "1a", false, 0},
      {"10", "--5", false, 0},        {"4", "133333", true, 2047},    {"4", "200000", false, 0},
      {"4", "-33333", true, -1023},   {"4", "4", false, 0},           {"2", "111111", true, 63},
      {"2", "-11111", true, -31},     {"2", "1000000", false, 0},     {"2", "2", false, 0},
      {"8", "777777", true, 262143},  {"8", "-77777", true, -32767},  {"8", "8", false, 0},
      {"16", "ffffff", true, 16777215}, {"16", "-FFFFF", true, -1048575}, {"16", "1000000", false, 0},
      {"16", "-100000", false, 0},    {"8C3S", "377", true, -1},      {"8C3S", "177", true, 127},
      {"8C3S", "400", false, 0},      {"8C3S", "777", false, 0},      {"8C3S", "200", true, -128},
      {"8C3S", "0", true, 0},         {"8C3S", "0377", false, 0},     {"8C3S", "-1", false, 0},
      {"16C2", "FF", true, -1},       {"16C2", "ff", true, -1},       {"16C2", "fff", false, 0},
      {"16C2", "7F", true, 127},      {"16C2", "80", true, -128},     {"16C2", "f", true, 15},
      {"16C2", "+1", false, 0},       {"16C2", "-1", false, 0},       {"16C2", "g", false, 0},
      {"16C2", "", false, 0},         {"2C6", "111111", true, -1},    {"2C6", "11111", true, 31},
      {"2C6", "100000", true, -32},   {"2C6", "011111", true, 31},    {"2C6", "1111111", false, 0},
      {"2C6", "2", false, 0},         {"4C4", "3333", true, -1},      {"4C4", "333", true, 63},
      {"4C4", "2000", true, -128},    {"8C4", "4000", true, -2048},   {"8C4", "7777", true, -1},
      {"8C4", "3777", true, 2047},    {"8C2", "77", true, -1},        {"8C2", "40", true, -32},
      {"8C2", "37", true, 31},        {"16C4", "8000", true, -32768}, {"16C4", "FFFF", true, -1},
      {"16C4", "7fff", true, 32767},  {"16C4", "10000", false, 0},    {"10", "\xef\xbc\x95", false, 0},
  };
  for (const Row& r : rows) {
    // No row expects this number, so a failed parse has to be seen writing 0.
    int value = 12345;
    EXPECT_EQ(NumberRepresentation::Get(r.code).TryParse(r.text, value), r.ok) << r.code << " '" << r.text << "'";
    EXPECT_EQ(value, r.value) << r.code << " '" << r.text << "'";
  }
}

TEST_F(NumberRepresentationTest, TryParseDigitsStopsAtTwoToThe31) {
  const Spec& hex = NumberRepresentation::Get("16");
  int value = 1;
  // 7FFFFFFF is 2^31 - 1, the largest result possible; the next value up, 80000000, must fail. The
  // Spec's own maximum of 16777215 plays no part at this level.
  EXPECT_TRUE(hex.TryParseDigits("7FFFFFFF", value));
  EXPECT_EQ(value, INT_MAX);
  EXPECT_FALSE(hex.TryParseDigits("80000000", value));
  // The limit applies to the value reached and not to the length, so leading zeros change nothing:
  // this text fails, while the one below passes as 1.
  EXPECT_FALSE(hex.TryParseDigits("000000000000000000080000000", value));
  EXPECT_TRUE(hex.TryParseDigits("0000000000000000000000000001", value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(hex.TryParseDigits("", value));
  EXPECT_FALSE(NumberRepresentation::Get("8").TryParseDigits("18", value));
  // These helpers skip the range check that Format makes, so they take words the Spec itself could
  // not show.
  EXPECT_EQ(hex.FormatFixedWidth(0x1ab, 2), "ab");
  EXPECT_EQ(hex.FormatFixedWidth(5, 4), "0005");
  EXPECT_EQ(hex.FormatUnsignedMagnitude(0), "0");
  EXPECT_EQ(Spec::DigitValue('F'), 15);
  EXPECT_EQ(Spec::DigitValue('g'), -1);
  EXPECT_EQ(Spec::DigitChar(11), 'b');
  EXPECT_TRUE(NumberRepresentation::Get("8").IsDigitAllowed('7'));
  EXPECT_FALSE(NumberRepresentation::Get("8").IsDigitAllowed('8'));
  EXPECT_TRUE(hex.IsDigitAllowed('E'));
}

TEST_F(NumberRepresentationTest, TypingSanitiserAndCommit) {
  struct Row {
    const char* code;
    const char* text;
    // Has no effect on complement codes: their sanitiser does not receive it and drops a minus
    // like any other character that is not a digit.
    bool allowMinus;
    const char* sanitized;
    // Differs from sanitized just where typing leaves a lone minus, which commits as empty text.
    const char* committed;
  };
  // Signed and complement codes treat overlong input in opposite ways. Decimal keeps the last
  // digits, so "-123456" becomes "-23456", the minus using up one of the six characters. 8C3S
  // stops once three digits are kept, so "1234" stays at "123". Characters that are no digit of
  // the radix are skipped without ending the input: "10201" in base 2 gives "1001".
  const std::vector<Row> rows = {
      {"10", "1234567", true, "234567", "234567"},
      {"10", "-123456", true, "-23456", "-23456"},
      {"10", "12-", true, "-12", "-12"},
      {"10", "-12-", true, "12", "12"},
      {"10", "-0", true, "-", ""},
      {"10", "-0", false, "0", "0"},
      {"10", "", true, "", ""},
      {"10", "-", true, "-", ""},
      {"10", "-", false, "", ""},
      {"10", "--", true, "", ""},
      {"10", "0007", true, "7", "7"},
      {"10", "000", true, "0", "0"},
      {"10", "-00", true, "-", ""},
      {"10", "-007", true, "-7", "-7"},
      {"10", "1a2", true, "12", "12"},
      {"10", "12-", false, "12", "12"},
      {"10", "00123456", true, "123456", "123456"},
      {"16", "ABC", true, "abc", "abc"},
      {"16", "-FFFFFF", true, "-fffff", "-fffff"},
      {"2", "10201", true, "1001", "1001"},
      {"16C2", "abc", true, "ab", "ab"},
      {"2C6", "00", true, "0", "0"},
      {"16C2", "0f", true, "f", "f"},
      {"16C2", "-f", true, "f", "f"},
      {"16C2", "--", true, "", ""},
      {"16C2", "00f", true, "0", "0"},  // full after two digits, then the zeros collapse
      {"8C3S", "1234", true, "123", "123"},
      {"8C3S", "8", true, "", ""},
      {"16C4", "00FF", false, "ff", "ff"},
  };
  for (const Row& r : rows) {
    const Spec& spec = NumberRepresentation::Get(r.code);
    EXPECT_EQ(spec.SanitizeTyping(r.text, r.allowMinus), r.sanitized) << r.code << " '" << r.text << "'";
    EXPECT_EQ(spec.CommitTyping(r.text, r.allowMinus), r.committed) << r.code << " '" << r.text << "'";
  }
}

TEST_F(NumberRepresentationTest, CompatibleCodes) {
  using Codes = std::vector<std::string>;
  struct Row {
    std::vector<int> values;
    // This code need not be able to show the values: 16C2 is added for 200 although it ends at
    // 127. It is also added when complements are excluded.
    const char* alwaysInclude;
    bool excludeComplements;
    Codes expected;
  };
  // Each value has to fit, so -40 and 40 together rule out 2, 2C6 and 8C2, whose minimums are -31
  // and -32. 1000000 is beyond all codes but 16, and the unregistered "x" adds nothing. When the
  // extra code already fits, as "16" does for 5, it is not listed twice.
  const std::vector<Row> rows = {
      {{200}, "16C2", true, {"10", "4", "8", "16", "16C2"}},
      {{}, "", false, NumberRepresentation::AllCodes()},
      {{-1}, "", true, {"10", "2", "4", "8", "16"}},
      {{100}, "2", false, {"10", "2", "4", "4C4", "8", "8C4", "8C3S", "16", "16C4", "16C2"}},
      {{300}, " 4c4 ", true, {"10", "4", "4C4", "8", "16"}},
      {{1000000, 0}, "x", false, {"16"}},
      {{5}, "16", true, {"10", "2", "4", "8", "16"}},
      {{-40, 40}, "", false, {"10", "4", "4C4", "8", "8C4", "8C3S", "16", "16C4", "16C2"}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(NumberRepresentation::GetCodesCompatibleWith(r.values, r.alwaysInclude, r.excludeComplements),
              r.expected)
        << r.alwaysInclude;
  }
}

TEST_F(NumberRepresentationTest, ActiveRepresentation) {
  EXPECT_EQ(NumberRepresentation::Active().Code(), "10");
  NumberRepresentation::SetActive("16c2");
  EXPECT_EQ(NumberRepresentation::Active().Code(), "16C2");
  // An unknown code must replace 16C2 with decimal and not leave the earlier choice active.
  NumberRepresentation::SetActive("bad");
  EXPECT_EQ(NumberRepresentation::Active().Code(), "10");
  NumberRepresentation::SetActive(&NumberRepresentation::Get("8"));
  EXPECT_EQ(NumberRepresentation::Active().Code(), "8");
  NumberRepresentation::SetActive(nullptr);
  EXPECT_EQ(NumberRepresentation::Active().Code(), "10");
  // Another code is made active first, so that falling back to decimal can be told apart from
  // doing nothing.
  NumberRepresentation::SetActive("4");
  NumberRepresentation::SetActive("");
  EXPECT_EQ(NumberRepresentation::Active().Code(), "10");
  NumberRepresentation::SetActive("2C6");
  NumberRepresentation::ResetForTests();
  EXPECT_EQ(NumberRepresentation::Active().Code(), "10");
}

// Every value of every representation reads back from its text, and typing that text keeps it.
class EveryValueRoundTrips : public ::testing::TestWithParam<std::string> {};

// Uses the registry and no active state, so it needs no fixture reset.
TEST_P(EveryValueRoundTrips, FormatThenParse) {
  const Spec& spec = NumberRepresentation::Get(GetParam());
  int failures = 0;
  // Base 16 alone has 17825791 values (1048575 + 1 + 16777215), so the loop ends after a handful
  // of failures instead of reporting millions. The maximum is far below INT_MAX, so ++v cannot
  // overflow.
  for (int v = spec.MinValue(); v <= spec.MaxValue() && failures < 5; ++v) {
    const std::string text = spec.Format(v);
    int parsed = 0;
    if (!spec.TryParse(text, parsed) || parsed != v) {
      ADD_FAILURE() << v << " -> '" << text << "' -> " << parsed;
      ++failures;
    }
    // Negative values must fill the complement width, because a shorter text would read back as a
    // non-negative number: in 16C2 "f" is 15, not -1.
    if (spec.IsComplement() && v < 0 && text.size() != static_cast<size_t>(spec.ComplementDigits())) {
      ADD_FAILURE() << v << " -> '" << text << "'";
      ++failures;
    }
    // Typing checks cost more; the range ends and a stride cover them.
    if (v - spec.MinValue() < 300 || spec.MaxValue() - v < 300 || v % 97 == 0) {
      // Format writes lower case, no surplus zeros and at most six characters, so the sanitiser
      // should find nothing to change. A minus has to be allowed, or negative values in signed
      // codes would lose their sign.
      if (spec.CommitTyping(text, true) != text) {
        ADD_FAILURE() << "typing '" << text << "'";
        ++failures;
      }
    }
  }
}

// The parameters come from the registry, so a newly registered code is covered without a change
// here. The code is part of the test name: 2C6 runs as r2C6.
INSTANTIATE_TEST_SUITE_P(AllCodes, EveryValueRoundTrips, ::testing::ValuesIn(NumberRepresentation::AllCodes()),
                         [](const auto& info) { return "r" + info.param; });

}  // namespace
}  // namespace qm
