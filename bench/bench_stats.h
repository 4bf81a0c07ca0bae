#pragma once

// Per-sample timings reported as median, 99th percentile and maximum counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

inline void ReportPercentiles(benchmark::State& state, std::vector<double> samples, const std::string& unit) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_" + unit] = samples[samples.size() / 2];
  state.counters["p99_" + unit] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  state.counters["max_" + unit] = samples.back();
}
