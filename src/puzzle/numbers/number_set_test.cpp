/*
 * Checks a number set from its code to its elements: parsing the code, testing membership, turning
 * elements into text and back, filtering typed input, drawing random elements and packing digits.
 * Most tests parse a spec from a code in a table row and compare one answer per row. Elements are
 * plain ints; a direct sum packs one digit per component, in radix 10 or, once a modulus exceeds
 * 10, in radix 16. The tests at the end sweep whole packed ranges, so that membership, Format and
 * TryParse are held to agree with one another.
 */
#include "src/puzzle/numbers/number_set.h"

#include <climits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/puzzle/number_set_testing.h"

namespace qm {
namespace {

using K = NumberSetKind;

NumberSetSpec Parse(const std::string& code) { return test_support::ParseSet(code); }

TEST(NumberSet, CodeParsing) {
  struct Row {
    std::string code;
    bool ok;
    const char* canonical;
    K kind;
    std::vector<int> moduli;
    int permDegree;
  };
  // Codes may use either letter case, one underscore before the modulus and white space around
  // them, including Unicode spaces, but none inside. Moduli run from 2 to 16 without leading
  // zeros, a sum has up to three cyclic parts, and permutations go from P3 to P5. The order of the
  // parts is kept, so Z5+Z2 does not become Z2+Z5. The last row is a very long input that must
  // simply be refused.
  const std::vector<Row> rows = {
      {"Z", true, "Z", K::Integers, {}, 0},
      {"z", true, "Z", K::Integers, {}, 0},
      {"n", true, "N", K::Integers, {}, 0},
      {" n+0 ", true, "N+0", K::Integers, {}, 0},
      {"z_16", true, "Z16", K::Cyclic, {16}, 0},
      {"Z7", true, "Z7", K::Cyclic, {7}, 0},
      {"z7", true, "Z7", K::Cyclic, {7}, 0},
      {"z_7", true, "Z7", K::Cyclic, {7}, 0},
      {"Z7\n", true, "Z7", K::Cyclic, {7}, 0},
      {"\u00a0Z7\u2003", true, "Z7", K::Cyclic, {7}, 0},
      {"\u3000\u0085N+0\u202f", true, "N+0", K::Integers, {}, 0},
      {"Z7\u00e9", false, "", K::Integers, {}, 0},
      {"Z7\x80", false, "", K::Integers, {}, 0},
      {"\xe2\x80", false, "", K::Integers, {}, 0},
      {"Z2", true, "Z2", K::Cyclic, {2}, 0},
      {"P3", true, "P3", K::Permutation, {}, 3},
      {"p5", true, "P5", K::Permutation, {}, 5},
      {"z2+Z_3", true, "Z2+Z3", K::DirectSum, {2, 3}, 0},
      {"Z3+Z3", true, "Z3+Z3", K::DirectSum, {3, 3}, 0},
      {"Z5+Z2", true, "Z5+Z2", K::DirectSum, {5, 2}, 0},
      {"Z2+Z3+Z4", true, "Z2+Z3+Z4", K::DirectSum, {2, 3, 4}, 0},
      {"Z12+z5", true, "Z12+Z5", K::DirectSum, {12, 5}, 0},
      {"Z_16+Z_16+Z_16", true, "Z16+Z16+Z16", K::DirectSum, {16, 16, 16}, 0},
      {"Z17", false, "", K::Integers, {}, 0},
      {"Z1", false, "", K::Integers, {}, 0},
      {"Z0", false, "", K::Integers, {}, 0},
      {"Z01", false, "", K::Integers, {}, 0},
      {"Z_", false, "", K::Integers, {}, 0},
      {"Z__7", false, "", K::Integers, {}, 0},
      {"P2", false, "", K::Integers, {}, 0},
      {"P6", false, "", K::Integers, {}, 0},
      {"N + 0", false, "", K::Integers, {}, 0},
      {"N0", false, "", K::Integers, {}, 0},
      {"Z2+Z3+Z4+Z5", false, "", K::Integers, {}, 0},
      {"Z2 + Z3", false, "", K::Integers, {}, 0},
      {"Z2+", false, "", K::Integers, {}, 0},
      {"Z2+Z17", false, "", K::Integers, {}, 0},
      {"Z2+P3", false, "", K::Integers, {}, 0},
      {"", false, "", K::Integers, {}, 0},
      {"   ", false, "", K::Integers, {}, 0},
      {"ZZ", false, "", K::Integers, {}, 0},
      {"Q", false, "", K::Integers, {}, 0},
      {std::string(100000, 'Z'), false, "", K::Integers, {}, 0},
  };
  for (const Row& r : rows) {
    // Starts from a spec with a recognisable code, so that the check below can show that a failed
    // parse leaves the output argument as it was.
    NumberSetSpec spec = NumberSet::ParseIntegers("untouched");
    // Cuts the text in the failure message, because one row is 100000 characters long.
    EXPECT_EQ(NumberSet::TryParse(r.code, spec), r.ok) << r.code.substr(0, 20);
    if (!r.ok) {
      // The remaining columns of a refused row are fillers, so the loop skips them.
      EXPECT_EQ(spec.Code(), "untouched");
      continue;
    }
    EXPECT_EQ(spec.Code(), r.canonical);
    EXPECT_EQ(spec.Kind(), r.kind) << r.code;
    EXPECT_EQ(spec.Moduli(), r.moduli) << r.code;
    EXPECT_EQ(spec.PermDegree(), r.permDegree) << r.code;
    // The integer domain is present for Z, N and N+0 alone, where it equals the canonical code.
    if (r.kind == K::Integers) {
      EXPECT_EQ(spec.IntegerDomain(), r.canonical);
    } else {
      EXPECT_FALSE(spec.IntegerDomain().has_value());
    }
  }
  // A default spec is the set of all integers, not an empty state.
  EXPECT_EQ(NumberSetSpec().Code(), "Z");
}

TEST(NumberSet, SanitizeCodeForApp) {
  // P4 is a valid code for TryParse, yet here it falls back to Z just as junk and empty text do.
  // Cyclic sets and direct sums pass through in canonical form.
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"P4", "Z"}, {"z12+z5", "Z12+Z5"}, {"", "Z"}, {"junk", "Z"}, {" n ", "N"}, {"z_9", "Z9"},
  };
  for (const auto& [code, expected] : rows) EXPECT_EQ(NumberSet::SanitizeCodeForApp(code), expected) << code;
}

TEST(NumberSet, DerivedProperties) {
  struct Row {
    const char* code;
    bool finite, allowsMinus, hex;
    int width, identity;
  };
  // Hex digits start at modulus 11, since the largest element of Z10 is still the single digit 9.
  // The width is the number of digits in an element, with 0 for the infinite sets, which have no
  // fixed width. The identity of a permutation set is not 0 but the packed order 1, 2, 3 and so
  // on.
  const std::vector<Row> rows = {
      {"Z", false, true, false, 0, 0},         {"N", false, false, false, 0, 0},
      {"N+0", false, false, false, 0, 0},      {"Z7", true, false, false, 1, 0},
      {"Z10", true, false, false, 1, 0},       {"Z11", true, false, true, 1, 0},
      {"Z2+Z3", true, false, false, 2, 0},     {"Z10+Z10", true, false, false, 2, 0},
      {"Z12+Z5", true, false, true, 2, 0},     {"Z2+Z3+Z16", true, false, true, 3, 0},
      {"P3", true, false, false, 3, 123},      {"P5", true, false, false, 5, 12345},
  };
  for (const Row& r : rows) {
    const NumberSetSpec spec = Parse(r.code);
    EXPECT_EQ(spec.IsFinite(), r.finite) << r.code;
    EXPECT_EQ(spec.AllowsMinus(), r.allowsMinus) << r.code;
    EXPECT_EQ(spec.RequiresHexDigits(), r.hex) << r.code;
    EXPECT_EQ(spec.RequiresHexChoiceField(), r.hex) << r.code;
    EXPECT_EQ(spec.ElementWidth(), r.width) << r.code;
    EXPECT_EQ(spec.IdentityElement(), r.identity) << r.code;
  }
}

TEST(NumberSet, Membership) {
  struct Row {
    const char* code;
    int value;
    bool element;
  };
  // For Z12+Z5 the value 179 is 0xb3, the pair (11, 3), and 180 is (11, 4). One more, 181, has a
  // second digit of 5, and 192 is 0xc0 with a first digit of 12, so both fall outside. In Z2+Z3,
  // 21 fails on its first digit, 13 on its second, and 112 has a digit too many.
  const std::vector<Row> rows = {
      {"N", 0, false},       {"N", 1, true},         {"N", -1, false},       {"N", INT_MAX, true},
      {"N+0", 0, true},      {"N+0", -1, false},     {"Z", -7, true},        {"Z", INT_MIN, true},
      {"Z7", 0, true},       {"Z7", 6, true},        {"Z7", 7, false},       {"Z7", -1, false},
      {"Z2+Z3", 12, true},   {"Z2+Z3", 0, true},     {"Z2+Z3", 21, false},   {"Z2+Z3", -1, false},
      {"Z2+Z3", 13, false},  {"Z2+Z3", 112, false},  {"Z12+Z5", 179, true},  {"Z12+Z5", 180, true},
      {"Z12+Z5", 181, false}, {"Z12+Z5", 192, false}, {"Z12+Z5", -16, false}, {"Z2+Z3+Z4", 123, true},
      {"Z2+Z3+Z4", 124, false}, {"P3", 123, true},    {"P3", 213, true},      {"P3", 122, false},
      {"P3", 1234, false},   {"P3", 12, false},      {"P3", -123, false},    {"P3", 124, false},
      {"P4", 4321, true},    {"P4", 4320, false},
  };
  for (const Row& r : rows) EXPECT_EQ(Parse(r.code).IsElement(r.value), r.element) << r.code << " " << r.value;
  EXPECT_TRUE(NumberSetSpec::IsDirectSumPacked(179, std::vector<int>{12, 5}));
  // 113 uses the digit 1 twice and lacks 2, so it is not a permutation.
  EXPECT_FALSE(NumberSetSpec::IsPermutationPacked(113, 3));
}

TEST(NumberSet, ElementTexts) {
  struct Row {
    const char* code;
    int value;
    const char* text;
  };
  // Direct sums are padded to full width, so 3 in Z12+Z5 reads "03" and 0 in Z2+Z3 reads "00". Hex
  // digits come out in lower case.
  const std::vector<Row> rows = {
      {"Z", -7, "-7"},      {"N+0", 0, "0"},         {"Z12", 11, "b"},        {"Z12", 9, "9"},
      {"Z7", 6, "6"},       {"Z2+Z3", 12, "12"},     {"Z2+Z3", 0, "00"},      {"Z12+Z5", 179, "b3"},
      {"Z12+Z5", 3, "03"},  {"Z16+Z16+Z16", 4095, "fff"}, {"P3", 213, "213"},
  };
  for (const Row& r : rows) EXPECT_EQ(Parse(r.code).Format(r.value), r.text) << r.code << " " << r.value;
  // Format throws for a value outside the set, so callers must check membership first.
  EXPECT_THROW(Parse("Z16").Format(16), std::out_of_range);
}

TEST(NumberSet, ElementParsing) {
  struct Row {
    const char* code;
    const char* text;
    bool ok;
    int value;
  };
  // Integer sets take a sign, surrounding white space and any number of leading zeros, and are
  // limited by the value rather than by the text length. Finite sets take no sign or space. Z12
  // reads one hex digit, so eleven is "b" and "11" is refused, while Z7 still takes "06". A direct
  // sum needs its full width: "1" and "123" both fail for Z2+Z3.
  const std::vector<Row> rows = {
      {"Z12", "B", true, 11},       {"Z12", "b", true, 11},        {"Z12", "c", false, 0},
      {"Z12", "", false, 0},        {"Z12", "11", false, 0},       {"Z12", "0", true, 0},
      {"Z16", "f", true, 15},       {"Z16", "F", true, 15},        {"Z16", "g", false, 0},
      {"Z7", "6", true, 6},         {"Z7", "7", false, 0},         {"Z7", "06", true, 6},
      {"Z7", "-1", false, 0},       {"Z7", " 3", false, 0},        {"Z7", "+3", false, 0},
      {"Z7", "99999999999", false, 0}, {"Z10", "9", true, 9},      {"Z10", "a", false, 0},
      {"Z2+Z3", "12", true, 12},    {"Z2+Z3", "13", false, 0},     {"Z2+Z3", "1", false, 0},
      {"Z2+Z3", "123", false, 0},   {"Z2+Z3", "a2", false, 0},     {"Z2+Z3", "00", true, 0},
      {"Z12+Z5", "b3", true, 179},  {"Z12+Z5", "B3", true, 179},   {"Z12+Z5", "3b", false, 0},
      {"Z12+Z5", "c0", false, 0},   {"Z", " -7 ", true, -7},       {"Z", "+5", true, 5},
      {"Z", "2147483647", true, INT_MAX}, {"Z", "2147483648", false, 0}, {"Z", "-2147483648", true, INT_MIN},
      {"Z", "-2147483649", false, 0}, {"Z", "1e3", false, 0},      {"Z", "", false, 0},
      {"Z", " ", false, 0},         {"Z", "- 5", false, 0},        {"Z", "\t12\r\n", true, 12},
      {"Z", "000000000000000000042", true, 42}, {"Z", "+", false, 0}, {"N", "0", false, 0},
      {"N", "1", true, 1},          {"N+0", "0", true, 0},         {"N+0", "-1", false, 0},
      {"P3", "213", true, 213},     {"P3", "113", false, 0},       {"P3", "21", false, 0},
      {"P3", "0213", false, 0},
  };
  for (const Row& r : rows) {
    int value = 0;
    EXPECT_EQ(Parse(r.code).TryParse(r.text, value), r.ok) << r.code << " '" << r.text << "'";
    // The output is compared after a success only; the table's 0 for refused texts is a filler.
    if (r.ok) {
      EXPECT_EQ(value, r.value) << r.code << " '" << r.text << "'";
    }
  }
}

TEST(NumberSet, DigitsAndTyping) {
  struct DigitRow {
    const char* code;
    char ch;
    bool allowed;
  };
  // A digit is judged by the set as a whole, not by its place: b is allowed in Z12+Z5 although it
  // fits the first component alone. Permutation digits start at 1. The integers let hex digits
  // through, and the minus sign does not count as a digit.
  const std::vector<DigitRow> digits = {
      {"Z12+Z5", 'b', true}, {"Z12+Z5", 'c', false}, {"Z2+Z3", '2', true}, {"Z2+Z3", '3', false},
      {"Z2+Z3", 'a', false}, {"Z7", '6', true},      {"Z7", '7', false},   {"Z16", 'F', true},
      {"P3", '0', false},    {"P3", '1', true},      {"P3", '3', true},    {"P3", '4', false},
      {"Z", 'f', true},      {"Z", 'g', false},      {"Z", '-', false},
  };
  for (const DigitRow& r : digits) EXPECT_EQ(Parse(r.code).IsDigitAllowed(r.ch), r.allowed) << r.code << r.ch;

  struct TypingRow {
    const char* code;
    const char* text;
    const char* sanitized;
    bool complete;
  };
  // Typing drops characters that are not allowed and keeps the rest, so "9x3" in Z7 becomes "3"
  // and "BC" in Z12 becomes "b". Text is complete once it has the full width of an element. The
  // integers have no such width, so even "123456" stays incomplete.
  const std::vector<TypingRow> typing = {
      {"Z7", "5", "5", true},          {"Z7", "", "", false},         {"Z7", "9", "", false},
      {"Z7", "9x3", "3", true},        {"Z12", "BC", "b", true},      {"Z12+Z5", "b", "b", false},
      {"Z2+Z3+Z4", "12", "12", false}, {"Z2+Z3+Z4", "1234", "123", true}, {"Z", "-12ab", "-12ab", false},
      {"Z", "123456", "123456", false}, {"P3", "21", "21", false},    {"P3", "4213", "213", true},
  };
  for (const TypingRow& r : typing) {
    const NumberSetSpec spec = Parse(r.code);
    EXPECT_EQ(spec.SanitizeTyping(r.text), r.sanitized) << r.code << " '" << r.text << "'";
    EXPECT_EQ(spec.CommitTyping(r.text), r.sanitized) << r.code << " '" << r.text << "'";
    EXPECT_EQ(spec.IsTypingComplete(r.text), r.complete) << r.code << " '" << r.text << "'";
  }
}

TEST(NumberSet, SampleRandomDrawsEveryElement) {
  // A fixed seed makes the draws repeatable.
  eng::Random random(7);
  // The counts are the sizes of the sets: products of the moduli, such as 12 * 5 = 60, and
  // factorials for permutations, such as 4! = 24.
  const std::vector<std::pair<const char*, size_t>> rows = {
      {"Z5", 5}, {"Z2+Z3", 6}, {"Z12+Z5", 60}, {"P3", 6}, {"P4", 24},
  };
  for (const auto& [code, elementCount] : rows) {
    const NumberSetSpec spec = Parse(code);
    std::set<int> seen;
    // Even the largest set here, with 60 elements, gets about 33 draws per element if they are
    // evenly spread, so a missing element points to the sampling rather than to chance.
    for (int i = 0; i < 2000; ++i) {
      const int v = spec.SampleRandom(random);
      ASSERT_TRUE(spec.IsElement(v)) << code << " " << v;
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), elementCount) << code;
  }
  // The exact message is compared too, which EXPECT_THROW, checking the type alone, would not do.
  try {
    Parse("N").SampleRandom(random);
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "SampleRandom is only for finite number sets.");
  }
}

TEST(NumberSet, DigitHelpersAndPacking) {
  EXPECT_EQ(NumberSetSpec::HexDigitValue('7'), 7);
  EXPECT_EQ(NumberSetSpec::HexDigitValue('A'), 10);
  EXPECT_EQ(NumberSetSpec::HexDigitValue('f'), 15);
  EXPECT_EQ(NumberSetSpec::HexDigitValue('g'), -1);
  EXPECT_EQ(NumberSetSpec::HexDigitChar(15), 'f');
  EXPECT_THROW(NumberSetSpec::HexDigitChar(16), std::out_of_range);
  EXPECT_THROW(NumberSetSpec::HexDigitChar(-1), std::out_of_range);
  // 179 = 11 * 16 + 3, so two digits in radix 16 are 11 and 3, with the first component as the
  // highest digit.
  EXPECT_EQ(NumberSetSpec::UnpackDirectSumDigits(179, 2, 16), (std::vector<int>{11, 3}));
  EXPECT_EQ(NumberSetSpec::PackDirectSumDigits(std::vector<int>{11, 3}, 16), 179);
  EXPECT_EQ(NumberSetSpec::UnpackPerm(213, 3), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(NumberSetSpec::PackPerm(std::vector<int>{3, 1, 2}), 312);
  // A radix of 0 must be refused, as no digits can be split off with it.
  EXPECT_THROW(NumberSetSpec::UnpackDirectSumDigits(5, 2, 0), std::invalid_argument);
}

std::string CodeOf(const std::vector<int>& moduli) {
  std::string code;
  // Puts the plus sign before every part but the first, so {12, 5} gives "Z12+Z5".
  for (int m : moduli) code += (code.empty() ? "Z" : "+Z") + std::to_string(m);
  return code;
}

// Every element of a finite set reads back from its text, and nothing else in the packed range
// is an element.
void ExpectEveryElementRoundTrips(const std::vector<int>& moduli) {
  const NumberSetSpec spec = Parse(CodeOf(moduli));
  // The bound of the sweep follows the packing: {2, 3, 4} gives 10^3 = 1000 candidates and {12, 5}
  // gives 16^2 = 256.
  const int radix = spec.RequiresHexDigits() ? 16 : 10;
  int limit = 1;
  for (size_t i = 0; i < moduli.size(); ++i) limit *= radix;
  int count = 0;
  // Starts at -1 so that a negative value is covered as well.
  for (int v = -1; v < limit; ++v) {
    if (!spec.IsElement(v)) continue;
    ++count;
    const std::string text = spec.Format(v);
    // -1 is an element of no finite set, so a TryParse that reports success without writing its
    // output fails the next comparison.
    int parsed = -1;
    ASSERT_TRUE(spec.TryParse(text, parsed)) << spec.Code() << " " << v << " '" << text << "'";
    ASSERT_EQ(parsed, v) << spec.Code() << " '" << text << "'";
    ASSERT_EQ(text.size(), static_cast<size_t>(spec.ElementWidth()));
    ASSERT_TRUE(spec.IsTypingComplete(text)) << spec.Code() << " '" << text << "'";
  }
  // The count must equal the product of the moduli. This catches values wrongly refused or wrongly
  // accepted, which the round trip alone would miss because it skips whatever IsElement refuses.
  int expected = 1;
  for (int m : moduli) expected *= m;
  ASSERT_EQ(count, expected) << spec.Code();
}

// Per first modulus: the cyclic group and every direct sum that starts with it.
class EveryFiniteElementRoundTrips : public ::testing::TestWithParam<int> {};

TEST_P(EveryFiniteElementRoundTrips, CyclicGroupsAndDirectSums) {
  // One first modulus covers 1 cyclic group, 15 sums of two and 225 sums of three, which is 241
  // sets.
  const int a = GetParam();
  ExpectEveryElementRoundTrips({a});
  for (int b = 2; b <= 16; ++b) {
    ExpectEveryElementRoundTrips({a, b});
    for (int c = 2; c <= 16; ++c) ExpectEveryElementRoundTrips({a, b, c});
  }
}

// Range leaves out its end, so the moduli run from 2 to 16 as 15 separate cases, each reported by
// itself.
INSTANTIATE_TEST_SUITE_P(FirstModulus, EveryFiniteElementRoundTrips, ::testing::Range(2, 17));

TEST(NumberSet, EveryPermutationRoundTrips) {
  const std::vector<std::pair<const char*, int>> rows = {{"P3", 6}, {"P4", 24}, {"P5", 120}};
  for (const auto& [code, elementCount] : rows) {
    const NumberSetSpec spec = Parse(code);
    int count = 0;
    // The bound covers every five-digit packed value; the largest permutation of degree 5 is
    // 54321.
    for (int v = 0; v < 100000; ++v) {
      if (!spec.IsElement(v)) continue;
      ++count;
      int parsed = -1;
      ASSERT_TRUE(spec.TryParse(spec.Format(v), parsed) && parsed == v) << code << " " << v;
    }
    EXPECT_EQ(count, elementCount) << code;
  }
}

// Format also writes integers outside the set, such as -1 for N, and TryParse must then refuse
// that text. Success of the parse is therefore compared with IsElement for the very same value.
TEST(NumberSet, IntegerTextsRoundTripAtBoundsAndSamples) {
  eng::Random random(11);
  for (const char* code : {"Z", "N", "N+0"}) {
    const NumberSetSpec spec = Parse(code);
    std::vector<int> values = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    // Narrowing a random 64-bit number to int spreads the samples over both signs and the whole
    // 32-bit range.
    for (int i = 0; i < 2000; ++i) values.push_back(static_cast<int>(random.NextU64()));
    for (int v : values) {
      int parsed = 0;
      EXPECT_EQ(spec.TryParse(spec.Format(v), parsed), spec.IsElement(v)) << code << " " << v;
      if (spec.IsElement(v)) {
        EXPECT_EQ(parsed, v) << code;
      }
    }
  }
}

}  // namespace
}  // namespace qm
