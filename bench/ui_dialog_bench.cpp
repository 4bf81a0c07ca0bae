// Cost of one whole engine frame showing the demo dialog (a 40-row scroll list, buttons, a toggle
// group, a slider, a dropdown and a text input) when nothing changed, when one label changed, and
// while the list scrolls. Each run reports the median and p99 frame time, text rasterisations and
// draw quads per frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "bench/bench_ui_engine.h"
#include "engine/text/text_layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_demo.h"
#include "engine/ui/ui_text.h"

namespace {

struct Dialog : BenchUiEngine {
  Dialog() : BenchUiEngine(1080, 1920, 0) {
    demo = eng::BuildUiDemo();
    for (int i = 0; i < 3; ++i) Frame();
  }

  eng::UiDemo demo;
};

template <class F>
void RunFrames(benchmark::State& state, Dialog& dialog, F&& change) {
  const uint64_t rastersBefore = eng::TextStats::Get().rasterizations;
  std::vector<double> micros = TimeEachIteration(state, [&](int n) {
    change(n);
    dialog.Frame();
  });
  state.counters["rasters/frame"] = static_cast<double>(eng::TextStats::Get().rasterizations - rastersBefore) /
                                    static_cast<double>(std::max<size_t>(micros.size(), 1));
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
