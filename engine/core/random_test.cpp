/*
 * Checks that equal seeds replay equal draws and that entropy gives differing seeds.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

namespace eng {
namespace {

TEST(Random, ASeedReplaysItsSequence) {
  Random a(42), b(7);
  b.Seed(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.NextU64(), b.NextU64());
}

TEST(Random, EntropySeedsDifferBetweenStarts) {
  std::set<uint64_t> seeds;
  std::set<int> firstDraws;
  for (int i = 0; i < 4; ++i) {
    Random r;
    const uint64_t seed = r.SeedFromEntropy();
    seeds.insert(seed);
    const int draw = r.Range(0, 1 << 30);
    firstDraws.insert(draw);
    EXPECT_EQ(Random(seed).Range(0, 1 << 30), draw);
  }
  EXPECT_EQ(seeds.size(), 4u);
  // Two 30-bit draws may coincide by chance, so this asks only for a second distinct value among
  // the four.
  EXPECT_GT(firstDraws.size(), 1u);
}

}  // namespace
}  // namespace eng
