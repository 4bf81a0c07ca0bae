/*
 * Drives the arithmetic of number sets from tables of operands and expected results, first through
 * Combine with the kind a board link picks, then directly on the spec. Specs are parsed from short
 * codes, and elements of direct sums and permutations are packed ints, so 12 in Z2+Z3 is the pair
 * (1, 2). A result that does not exist is expected as an empty optional, not as an exception. The
 * last test swaps fixed numbers for a search over whole finite groups, which ties addition, both
 * subtractions, multiplication and quotients to one another.
 */
#include "src/puzzle/numbers/number_set_ops.h"

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/puzzle/number_set_testing.h"

namespace qm {
namespace {

using L = LinkValueType;
using K = NumberSetCombineKind;
using Opt = std::optional<int>;
constexpr Opt none = std::nullopt;

NumberSetSpec Parse(const std::string& code) { return test_support::ParseSet(code); }

TEST(NumberSetOps, LinkTables) {
  struct Row {
    L link;
    K kind;
    bool diagonal, up2Family;
  };
  // The four subtracting and four dividing links with a 2 in their name share two kinds, yet half
  // of them are in the Up2 family, so the kind alone cannot tell the two halves apart. The last
  // row casts 42, a value with no listed link, and expects the plain Add fallback.
  const std::vector<Row> rows = {
      {L::None, K::Add, false, false},
      {L::Up, K::Add, false, false},
      {L::Right, K::Add, false, false},
      {L::UpLeft, K::Multiply, true, false},
      {L::UpRight, K::Multiply, true, false},
      {L::Down, K::RightSubtract, false, false},
      {L::Left, K::RightSubtract, false, false},
      {L::DownLeft, K::RightDivide, true, false},
      {L::DownRight, K::RightDivide, true, false},
      {L::Up2, K::LeftSubtract, false, true},
      {L::Right2, K::LeftSubtract, false, true},
      {L::Down2, K::LeftSubtract, false, false},
      {L::Left2, K::LeftSubtract, false, false},
      {L::UpLeft2, K::LeftDivide, true, true},
      {L::UpRight2, K::LeftDivide, true, true},
      {L::DownLeft2, K::LeftDivide, true, false},
      {L::DownRight2, K::LeftDivide, true, false},
      {static_cast<L>(42), K::Add, false, false},
  };
  for (const Row& r : rows) {
    // A scoped enum has no stream output of its own, so the failure message prints the link's
    // number.
    const int v = static_cast<int>(r.link);
    EXPECT_EQ(NumberSetOps::KindFromLink(r.link), r.kind) << v;
    EXPECT_EQ(NumberSetOps::IsDiagonalLink(r.link), r.diagonal) << v;
    EXPECT_EQ(NumberSetOps::UsesProduct(r.link), r.diagonal) << v;
    EXPECT_EQ(NumberSetOps::IsUp2Family(r.link), r.up2Family) << v;
  }
}

TEST(NumberSetOps, CombineByLink) {
  struct Row {
    const char* code;
    int a, b;
    L link;
    Opt expected;
  };
  // Rows with N show that operands and result must both be elements: 3 - 3 = 0 has no value in N
  // but is 0 in N+0, and -6 / -3 is refused although 2 would be in N. In Z a quotient must be
  // exact, so 12 / 5 is none. In Z7, 3 / 2 is 5 because 5 * 2 = 10 = 3 mod 7.
  const std::vector<Row> rows = {
      {"Z", 10, 3, L::Down, 7},
      {"Z", 10, 3, L::Up2, 7},
      {"Z", 12, 4, L::DownRight, 3},
      {"Z", 12, 5, L::DownLeft, none},
      {"Z", 0, 0, L::UpRight2, none},
      {"Z", 0, 5, L::DownLeft2, 0},
      {"Z", -6, 3, L::DownLeft, -2},
      {"Z", 7, 2, L::DownLeft, none},
      {"Z", 3, 4, L::UpLeft, 12},
      {"Z", 3, 4, L::Right, 7},
      {"Z", 3, 4, L::None, 7},
      {"N", 3, 3, L::Down, none},
      {"N", 2, 3, L::Up, 5},
      {"N", 5, 5, L::Down, none},
      {"N", 3, 5, L::Left, none},
      {"N", -6, 3, L::DownLeft, none},
      {"N", 6, 3, L::DownLeft, 2},
      {"N", -6, -3, L::DownLeft, none},
      {"N+0", 5, 5, L::Down, 0},
      {"N+0", 0, 0, L::UpRight, 0},
      {"N+0", 0, 4, L::DownRight, 0},
      {"Z5", 4, 3, L::Up, 2},
      {"Z5", 1, 3, L::Down, 3},
      {"Z5", 3, 4, L::UpLeft, 2},
      {"Z5", 2, 4, L::DownLeft, 3},
      {"Z5", 0, 0, L::DownLeft, none},
      {"Z6", 4, 2, L::DownRight, none},
      {"Z6", 3, 2, L::DownRight, none},
      {"Z7", 3, 2, L::DownRight, 5},
  };
  for (const Row& r : rows) {
    // Combine takes the spec by pointer, so the parsed spec needs a named object that outlives the
    // call.
    const NumberSetSpec spec = Parse(r.code);
    EXPECT_EQ(NumberSetOps::Combine(&spec, r.a, r.b, NumberSetOps::KindFromLink(r.link)), r.expected)
        << r.code << " " << r.a << " " << r.b << " link " << static_cast<int>(r.link);
  }
  EXPECT_EQ(NumberSetOps::Combine(nullptr, 1, 2, K::Add), none);
  const NumberSetSpec z = Parse("Z");
  EXPECT_EQ(NumberSetOps::Combine(&z, 1, 2, static_cast<K>(99)), none);
}

// Exact results that do not fit 32 bits have no value; nothing overflows on the way.
TEST(NumberSetOps, IntegerResultsBeyond32Bits) {
  struct Row {
    const char* code;
    K kind;
    int a, b;
    Opt expected;
  };
  // The rows sit on both sides of the limit: 65536 * 32768 is 2^31, one more than INT_MAX, while
  // -65536 * 32768 is exactly INT_MIN and must be kept. INT_MIN / -1 has the same problem as 2^31.
  const std::vector<Row> rows = {
      {"Z", K::Add, INT_MAX, 1, none},
      {"Z", K::Add, INT_MIN, -1, none},
      {"Z", K::Add, INT_MAX, INT_MIN, -1},
      {"N", K::Add, INT_MAX, INT_MAX, none},
      {"Z", K::RightSubtract, INT_MIN, 1, none},
      {"Z", K::RightSubtract, INT_MAX, -1, none},
      {"Z", K::RightSubtract, -1, INT_MAX, INT_MIN},
      {"Z", K::LeftSubtract, INT_MIN, 1, none},
      {"Z", K::Multiply, 65536, 32768, none},
      {"Z", K::Multiply, -65536, 32768, INT_MIN},
      {"Z", K::Multiply, INT_MIN, -1, none},
      {"Z", K::RightDivide, INT_MIN, -1, none},
      {"Z", K::RightDivide, INT_MIN, 1, INT_MIN},
      {"Z", K::LeftDivide, INT_MIN, 2, INT_MIN / 2},
  };
  for (const Row& r : rows) {
    const NumberSetSpec spec = Parse(r.code);
    EXPECT_EQ(NumberSetOps::Combine(&spec, r.a, r.b, r.kind), r.expected)
        << r.code << " kind " << static_cast<int>(r.kind) << " " << r.a << " " << r.b;
  }
  const NumberSetSpec z = Parse("Z");
  // The negation of INT_MIN would be 2^31, which an int cannot hold.
  EXPECT_EQ(z.Neg(INT_MIN), none);
  EXPECT_EQ(z.Neg(INT_MAX), -INT_MAX);
  EXPECT_EQ(Parse("N").Neg(5), -5);  // negation itself is not a membership test
}

TEST(NumberSetOps, CyclicAndDirectSumArithmetic) {
  const NumberSetSpec z5 = Parse("Z5");
  EXPECT_EQ(z5.Add(4, 3), 2);
  // 1 - 3 = -2, which wraps to 3 mod 5. Both subtractions agree because addition here is
  // commutative; the permutation test below shows them apart.
  EXPECT_EQ(z5.RightSubtract(1, 3), 3);
  EXPECT_EQ(z5.LeftSubtract(1, 3), 3);
  EXPECT_EQ(z5.Multiply(3, 4), 2);
  EXPECT_EQ(z5.UniqueQuotient(2, 4), 3);
  // Any x satisfies x * 0 = 0, so the quotient is not unique and there is none.
  EXPECT_EQ(z5.UniqueQuotient(0, 0), none);
  EXPECT_EQ(z5.UniqueQuotient(0, 3), 0);
  EXPECT_EQ(z5.Neg(0), 0);
  EXPECT_EQ(z5.Neg(2), 3);

  const NumberSetSpec z6 = Parse("Z6");
  EXPECT_EQ(z6.UniqueQuotient(4, 2), none);  // 2 and 5 both fit
  EXPECT_EQ(z6.UniqueQuotient(3, 2), none);  // nothing fits
  EXPECT_TRUE(z6.ProductHolds(2, 2, 4));
  EXPECT_TRUE(z6.ProductHolds(2, 5, 4));
  EXPECT_FALSE(z6.ProductHolds(2, 1, 4));

  const NumberSetSpec z2z3 = Parse("Z2+Z3");
  // 12 is (1, 2) and 11 is (1, 1); the components add to (2 mod 2, 3 mod 3) = (0, 0). Format pads
  // this to "00", one digit per component.
  EXPECT_EQ(z2z3.Add(12, 11), 0);
  EXPECT_EQ(z2z3.Format(*z2z3.Add(12, 11)), "00");
  EXPECT_EQ(z2z3.Neg(12), 11);
  EXPECT_EQ(z2z3.RightSubtract(0, 11), 12);
  EXPECT_EQ(z2z3.Multiply(12, 12), 11);
  // The second component solves x * 2 = 1 mod 3, which gives x = 2.
  EXPECT_EQ(z2z3.UniqueQuotient(11, 12), 12);
  EXPECT_EQ(z2z3.UniqueQuotient(10, 10), none);  // 0 / 0 in the second component

  const NumberSetSpec hexSum = Parse("Z12+Z5");
  EXPECT_EQ(hexSum.Add(0xb3, 0x14), 0x02);  // (11 + 1) mod 12, (3 + 4) mod 5
  // 11 * 2 = 22 = 10 mod 12, written a, and 3 * 4 = 12 = 2 mod 5.
  EXPECT_EQ(hexSum.Multiply(0xb3, 0x24), 0xa2);
}

TEST(NumberSetOps, PermutationArithmetic) {
  const NumberSetSpec p3 = Parse("P3");
  EXPECT_EQ(p3.Add(213, 132), 231);  // (a o b)(i) = a(b(i))
  EXPECT_EQ(p3.Neg(231), 312);
  // RightSubtract undoes the right operand: 213 o 132 = 231, so taking 132 off the right leaves
  // 213. LeftSubtract takes 213 off the left and leaves 132. Swapping the two would give wrong
  // answers here, as composition depends on order.
  EXPECT_EQ(p3.RightSubtract(231, 132), 213);
  EXPECT_EQ(p3.LeftSubtract(231, 213), 132);
  EXPECT_EQ(p3.Add(123, 321), 321);
  // Permutations have no product, so multiplication and division give none and ProductHolds is
  // false even for the identity.
  EXPECT_EQ(p3.Multiply(213, 132), none);
  EXPECT_EQ(p3.UniqueQuotient(213, 132), none);
  EXPECT_FALSE(p3.ProductHolds(123, 123, 123));
}

TEST(NumberSetOps, NonElementOperandsGiveNone) {
  struct Row {
    const char* code;
    int bad, good;
  };
  // Each bad value breaks its set's own rule: 13 in Z2+Z3 has a second digit of 3, and 122 in P3
  // repeats a 2.
  const std::vector<Row> rows = {
      {"Z5", 7, 1}, {"Z5", -1, 1}, {"N+0", -1, 3}, {"N", 0, 3}, {"Z2+Z3", 13, 12}, {"P3", 122, 123},
  };
  for (const Row& r : rows) {
    const NumberSetSpec s = Parse(r.code);
    // The bad operand is tried on both sides, since a check of just the first one would pass half
    // of these calls.
    const std::vector<Opt> results = {
        s.Add(r.bad, r.good),           s.Add(r.good, r.bad),           s.Neg(r.bad),
        s.RightSubtract(r.bad, r.good), s.RightSubtract(r.good, r.bad), s.LeftSubtract(r.bad, r.good),
        s.LeftSubtract(r.good, r.bad),  s.Multiply(r.bad, r.good),      s.Multiply(r.good, r.bad),
        s.UniqueQuotient(r.bad, r.good), s.UniqueQuotient(r.good, r.bad),
    };
    for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], none) << r.code << " operation " << i;
    EXPECT_FALSE(s.ProductHolds(r.bad, r.good, r.good)) << r.code;
  }
}

std::vector<int> Elements(const NumberSetSpec& spec) {
  std::vector<int> elements;
  // 4096 is 16^3, enough for three packed hex digits, and so for decimal packing of up to three
  // components too.
  for (int v = 0; v < 4096; ++v) {
    if (spec.IsElement(v)) elements.push_back(v);
  }
  return elements;
}

// Group laws for every cyclic group and the smaller direct sums, and quotients checked against a
// search over the whole group.
TEST(NumberSetOps, FiniteGroupLaws) {
  std::vector<std::string> codes;
  for (int a = 2; a <= 16; ++a) {
    codes.push_back("Z" + std::to_string(a));
    // The limit of 40 on a * b keeps the search below affordable, as its work grows with the cube
    // of the group size.
    for (int b = 2; a * b <= 40 && b <= 16; ++b) codes.push_back("Z" + std::to_string(a) + "+Z" + std::to_string(b));
  }
  codes.push_back("Z2+Z2+Z3");
  // A modulus of 11 switches the packing to hex digits, so this sum covers three components in
  // radix 16.
  codes.push_back("Z11+Z2+Z2");
  for (const std::string& code : codes) {
    const NumberSetSpec s = Parse(code);
    const std::vector<int> elements = Elements(s);
    for (int a : elements) {
      ASSERT_EQ(s.Add(a, *s.Neg(a)), 0) << code << " " << a;
      for (int b : elements) {
        const Opt sum = s.Add(a, b);
        // An ASSERT stops the test here, because the next lines dereference the sum.
        ASSERT_TRUE(sum && s.IsElement(*sum)) << code;
        ASSERT_EQ(s.RightSubtract(*sum, b), a) << code << " " << a << " " << b;
        ASSERT_EQ(s.LeftSubtract(*sum, a), b) << code << " " << a << " " << b;
        ASSERT_EQ(s.Multiply(a, b), s.Multiply(b, a)) << code;
        // b is the factor, a the product.
        Opt unique;
        // Counts every x with x * b = a. In Z6 with a = 4 and b = 2 both 2 and 5 fit, so the count
        // is 2 and none is expected; the value kept in unique matters when the count is exactly 1.
        int solutions = 0;
        for (int x : elements) {
          if (s.Multiply(x, b) == a) {
            ++solutions;
            unique = x;
          }
        }
        ASSERT_EQ(s.UniqueQuotient(a, b), solutions == 1 ? unique : none) << code << " " << a << " / " << b;
      }
    }
  }
}

}  // namespace
}  // namespace qm
