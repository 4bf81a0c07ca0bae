#pragma once

#include <cstdint>
#include <random>

namespace eng {

// Seedable uniform random source. The mapping from the generator to ranges is our own, so a seed
// gives the same sequence on every standard library.
class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) : gen_(seed) {}

  void Seed(uint64_t seed) { gen_.seed(seed); }
  // Seeds from the operating system's entropy source and returns the seed, so a run can be told
  // and replayed.
  uint64_t SeedFromEntropy();

  // Uniform int in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [0, 1].
  float Value();
  uint64_t NextU64() { return gen_(); }

  // 64 bits from the operating system's entropy source.
  static uint64_t EntropySeed();

  // The engine's process-wide source: the program seeds it from --seed, else from entropy.
  static Random& Shared();

 private:
  std::mt19937_64 gen_;
};

}  // namespace eng
