// Frame times of the headless loop while ten requests hang on a slow route of the loopback game
// server: the HTTP client is polled once per frame and must never make a frame wait. Prints the
// median and p99 frame time, with and without the hanging requests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_stats.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "src/online/vestro_api_client.h"
#include "src/online/vestro_api_config.h"
#include "testing/server/test_server.h"

namespace {

class Host final : public eng::Component {};

void FrameTimes(benchmark::State& state, int hangingRequests) {
  qm::testing::TestServer server;
  server.Hooks().Script("GET", "/api/v1/competitions/active", qm::testing::ScriptedReply::Hang());
  qm::VestroAPIConfig::Reset();
  qm::VestroAPIConfig::ApplyText("API_BASE_URL=" + server.ApiBaseUrl() + "\nREQUEST_TIMEOUT_SECONDS=600");
  auto* clock = new eng::ManualClock;
  eng::Engine engine{std::unique_ptr<eng::Clock>(clock)};
  auto* host = eng::GameObject::Create("Host")->AddComponent<Host>();
  for (int i = 0; i < hangingRequests; ++i) host->StartRoutine(qm::VestroAPIClient::Get("/competitions/active", nullptr, false));
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    clock->Advance(1.0 / 60.0);
    engine.RunFrame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  ReportPercentiles(state, ms, "ms");
}

void BM_IdleFrames(benchmark::State& state) { FrameTimes(state, 0); }
void BM_FramesWithTenHangingRequests(benchmark::State& state) { FrameTimes(state, 10); }

BENCHMARK(BM_IdleFrames)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramesWithTenHangingRequests)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
