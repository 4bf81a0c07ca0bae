/*
 * Maps raw 64-bit generator draws onto int and float ranges, and draws seeds from the operating
 * system's entropy source.
 */
#include "engine/core/random.h"

namespace eng {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widening before subtracting keeps a range such as INT_MIN to INT_MAX from overflowing int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps the draw unbiased.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  uint64_t x;
  // The limit is a multiple of span, so each remainder is equally likely. For span 10, draws from
  // 18446744073709551610 up are redrawn.
  do {
    x = gen_();
  } while (x >= limit);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(x % span));
}

float Random::Value() {
  // 24 random bits give every representable step in [0, 1].
  return static_cast<float>(gen_() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

uint64_t Random::EntropySeed() {
  std::random_device entropy;
  static_assert(sizeof(std::random_device::result_type) == 4);
  return (static_cast<uint64_t>(entropy()) << 32) | entropy();
}

uint64_t Random::SeedFromEntropy() {
  const uint64_t seed = EntropySeed();
  Seed(seed);
  return seed;
}

Random& Random::Shared() {
  static Random shared;
  return shared;
}

}  // namespace eng
