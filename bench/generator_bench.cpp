// Cost of one generated game for the 10 x 12 play field, as the play screen asks for it within a
// frame: a new rules engine, then CreateGameByLevel (which plays on a board of its own and replays
// the solution it found). Each level runs over a few hundred seeds and reports the median, p99 and
// maximum per game (the goal at level 10: a median under 0.5 ms and a p99 under 4 ms).
//
// Measured December 2026, release preset, on the shared 15-core build machine under load (three
// runs each, the figures before the incremental neighbourhood, carried grounding and pair masks in
// brackets): level 10 median 0.44-0.48 ms (0.80-0.90), p99 2.7-3.2 ms (4.8-5.4); level 5 median
// 0.13-0.16 ms (0.22-0.26); level 1 median 0.03-0.05 ms (0.045-0.051). Over seeds 1-1000 the
// slowest at level 10 are 585 and 180, at 3.7 and 3.5 ms. Instructions for one run of a level
// (valgrind --tool=callgrind, start-up included): level 10 1.11 G (2.07 G), level 5 0.32 G (0.53 G),
// level 1 0.10 G (0.13 G).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_stats.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "testing/puzzle/game_logic_testing.h"
#include "src/puzzle/generator/game_source.h"

namespace {

using qm::test_support::FakeGameLogicHost;
using qm::test_support::FakeGameLogicServices;

constexpr int kColumns = 10;
constexpr int kRows = 12;
constexpr int kSeeds = 300;

struct Board {
  Board() {
    eng::Log::SetQuiet(true);
    qm::InstallPuzzleNumberRules();
    qm::NumberRepresentation::ResetForTests();
    qm::AllowedNumbers::SetActive("Z");
    qm::SquareCellTemplate::Register();
    field = eng::GameObject::Create("PlayField")->AddComponent<qm::FieldScript>();
    field->SetMyFieldType(qm::FieldType::PlayField);
    field->setRectangles(qm::Rectangle(-0.5, -0.5, kColumns + 0.5, kRows + 0.5), qm::Rectangle(0, 0, kColumns, kRows));
    field->Init(&host, eng::Color{0.75f, 1, 0.75f, 1}, kColumns, kRows);
    host.playField = field;
  }
  ~Board() {
    host.logic.reset();
    qm::AllowedNumbers::ResetForTests();
    qm::NumberRepresentation::ResetForTests();
    eng::SceneTemplates::Clear();
  }

  // Outlive the scene, which the harness tears down.
  FakeGameLogicHost host;
  FakeGameLogicServices services;
  qm::testing::Harness harness;
  qm::FieldScript* field = nullptr;
};

void BM_CreateGameByLevel(benchmark::State& state) {
  const auto level = static_cast<int32_t>(state.range(0));
  Board board;
  std::vector<double> millis;
  uint64_t seed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    board.host.logic = std::make_unique<qm::GameLogic>(board.host);
    eng::Random random(++seed);
    qm::GameSource source(*board.host.logic, random);
    benchmark::DoNotOptimize(source.CreateGameByLevel(level, kColumns, kRows));
    millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  ReportPercentiles(state, std::move(millis), "ms");
}
BENCHMARK(BM_CreateGameByLevel)->Arg(1)->Arg(5)->Arg(10)->Iterations(kSeeds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
