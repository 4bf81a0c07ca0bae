// Cost of one whole engine frame showing the demo dialog (a 40-row scroll list, buttons, a toggle
// group, a slider, a dropdown and a text input) when nothing changed, when one label changed, and
// while the list scrolls. Each run reports the median and p99 frame time, text rasterisations and
// draw quads per frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/text/text_layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_demo.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

namespace {

struct Dialog {
  Dialog() : clock(new eng::ManualClock), engine(std::unique_ptr<eng::Clock>(clock)) {
    eng::Screen::Set(1080, 1920, 0);
    eng::UiSystem::Install();
    demo = eng::BuildUiDemo();
    for (int i = 0; i < 3; ++i) Frame();
  }
  void Frame() {
    clock->Advance(1.0 / 60);
    engine.RunFrame();
    benchmark::DoNotOptimize(engine.drawList().Quads().data());
  }

  eng::ManualClock* clock;
  eng::Engine engine;
  eng::UiDemo demo;
};

template <class F>
void RunFrames(benchmark::State& state, Dialog& dialog, F&& change) {
  std::vector<double> micros;
  const uint64_t rastersBefore = eng::TextStats::Get().rasterizations;
  int n = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    change(++n);
    dialog.Frame();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["rasters/frame"] =
      static_cast<double>(eng::TextStats::Get().rasterizations - rastersBefore) / static_cast<double>(std::max(n, 1));
  state.counters["quads"] = static_cast<double>(dialog.engine.drawList().Quads().size());
  ReportPercentiles(state, std::move(micros), "us");
}

void BM_DialogFrameUnchanged(benchmark::State& state) {
  Dialog dialog;
  RunFrames(state, dialog, [](int) {});
}
BENCHMARK(BM_DialogFrameUnchanged);

// The status line gets new text every frame: one label measured, laid out and rasterised again.
void BM_DialogFrameOneLabelChanged(benchmark::State& state) {
  Dialog dialog;
  RunFrames(state, dialog, [&](int n) { dialog.demo.status->SetText("Row " + std::to_string(n % 40 + 1) + " clicked"); });
}
BENCHMARK(BM_DialogFrameOneLabelChanged);

// The list moves every frame (a drag or a wheel): geometry changes, no text changes.
void BM_DialogFrameListScrolls(benchmark::State& state) {
  Dialog dialog;
  RunFrames(state, dialog, [&](int n) { dialog.demo.list->SetVerticalNormalizedPosition(static_cast<float>(n % 100) / 100); });
}
BENCHMARK(BM_DialogFrameListScrolls);

}  // namespace

BENCHMARK_MAIN();
