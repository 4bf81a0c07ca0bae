// Encoding a typical "g=" share link (300 to 1000 bytes) at each error-correction level; the goal
// is well under a millisecond per code. Each run reports the median and p99 time per encode.

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "src/records/qr_code_encoder.h"

namespace {

std::string ShareLink(size_t length) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string link = "https://www.quelmira.net/quelmira/play/current?g=";
  uint32_t state = 7;
  while (link.size() < length) {
    state = state * 1664525u + 1013904223u;
    link += kAlphabet[state >> 26];
  }
  return link;
}

void BM_EncodeShareLink(benchmark::State& state) {
  const auto level = static_cast<qm::QrErrorCorrectionLevel>(state.range(0));
  const std::string link = ShareLink(static_cast<size_t>(state.range(1)));
  std::vector<double> samples;
  int version = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<qm::QrMatrix> matrix;
    std::string error;
    const bool ok = qm::QrCodeEncoder::TryEncode(link, matrix, error, level, 4);
    benchmark::DoNotOptimize(ok);
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (!ok) {
      state.SkipWithError(error.c_str());
      break;
    }
    version = matrix->Version;
  }
  state.counters["version"] = version;
  ReportPercentiles(state, std::move(samples), "us");
}

}  // namespace

BENCHMARK(BM_EncodeShareLink)
    ->ArgNames({"level", "bytes"})
    ->ArgsProduct({{0, 1, 2, 3}, {300, 600, 1000}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
