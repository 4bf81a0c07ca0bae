// Cost of one whole frame of the game on the default screen once the board is dealt and nothing
// moves: the engine's frame (updates, world and canvas draw lists) and the backend's present. The
// headless present shows nothing; a window's present of an unchanged frame is the draw-list check
// alone; the captured variant also rasterises the frame, as a screenshot or a changed window frame
// does. Goal: the idle frame, present included, under 0.2 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "bench/bench_stats.h"
#include "engine/backend/present_gate.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/application.h"
#include "testing/engine/scratch_dir_testing.h"

namespace {

qm::AppOptions HeadlessGame() {
  qm::AppOptions options;
  options.headless = true;
  return options;
}

template <class F>
void IdleFrames(benchmark::State& state, F&& extra) {
  eng::Log::SetQuiet(true);
  eng::testing::ScratchDir data;
  eng::Application::SetPersistentDataPath(data.path());
  eng::Random::Shared().Seed(1);
  qm::Session session(HeadlessGame());
  // Start-up, the first game and its echo frame are over well before this.
  for (int i = 0; i < 30; ++i) session.Frame();
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    session.Frame();
    extra(session);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  ReportPercentiles(state, std::move(micros), "us");
}

void BM_IdleFrameHeadless(benchmark::State& state) {
  IdleFrames(state, [](qm::Session&) {});
}
BENCHMARK(BM_IdleFrameHeadless);

// What a window adds to an unchanged frame: the check that skips drawing and presenting it.
void BM_IdleFrameWindowCheck(benchmark::State& state) {
  eng::DrawListMemo shown;
  IdleFrames(state, [&shown](qm::Session& session) { benchmark::DoNotOptimize(shown.Changed(session.drawList())); });
}
BENCHMARK(BM_IdleFrameWindowCheck);

void BM_IdleFrameCaptured(benchmark::State& state) {
  IdleFrames(state, [](qm::Session& session) { benchmark::DoNotOptimize(session.Capture().rgba.data()); });
}
BENCHMARK(BM_IdleFrameCaptured);

}  // namespace

BENCHMARK_MAIN();
