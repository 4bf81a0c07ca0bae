#pragma once

// Per-sample timings reported as median, 99th percentile and maximum counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

inline void ReportPercentiles(benchmark::State& state, std::vector<double> samples, const std::string& unit) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_" + unit] = samples[samples.size() / 2];
  state.counters["p99_" + unit] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  state.counters["max_" + unit] = samples.back();
}

// Runs `step` once per benchmark iteration with the iteration's number (from 1) and times each run;
// the samples in microseconds.
template <class Step>
std::vector<double> TimeEachIteration(benchmark::State& state, Step&& step) {
  std::vector<double> micros;
  int n = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step(++n);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  return micros;
}
