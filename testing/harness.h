#pragma once

// Headless harness for scene tests: an Engine on manual clocks, a fixed screen, exact frame steps.
//
//   qm::testing::Harness h({.width = 1080, .height = 1920, .dpi = 440});
//   auto* root = eng::GameObject::Create("Root");
//   h.Step(0.1);
//   EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "..."));
//
// Input injection plugs in through BeforeFrame: its hooks run at the start of every Step, before the
// frame's clocks advance and before the engine's Input phase samples input.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/time.h"

namespace qm::testing {

class Harness {
 public:
  struct Options {
    int width = 1080;
    int height = 1920;
    float dpi = 0;  // unknown
    uint64_t seed = 0x5eed;  // for eng::Random::Shared()
    // The wall clock's start (UTC) and the local zone's offset.
    std::chrono::system_clock::time_point wallClockStart = std::chrono::sys_days{std::chrono::year{2024} / 1 / 1};
    std::chrono::seconds utcOffset{0};
  };

  Harness() : Harness(Options{}) {}
  explicit Harness(const Options& options);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  eng::Engine& engine() { return engine_; }
  eng::Scene& scene() { return engine_.scene(); }
  eng::ManualClock& clock() { return *clock_; }
  eng::ManualWallClock& wallClock() { return *wallClock_; }
  eng::LogCapture& log() { return log_; }

  // Advances both clocks by `dt` seconds and runs one frame.
  void Step(double dt = 1.0 / 60.0);
  void StepFrames(int frames, double dt = 1.0 / 60.0);

  // A '/' path from a root ("Canvas/Panel/Button"), else the first object of that name, depth
  // first over the whole scene; inactive objects included. Null when absent.
  eng::GameObject* Find(std::string_view nameOrPath) const;
  template <class T>
  T* FindComponent(std::string_view nameOrPath) const {
    eng::GameObject* object = Find(nameOrPath);
    return object ? object->GetComponent<T>() : nullptr;
  }

  // Changes the screen the next frames see.
  void SetScreen(int width, int height, float dpi);

  // Hooks run at the start of every Step, before the clocks advance (scripted input goes here).
  [[nodiscard]] eng::Subscription BeforeFrame(std::function<void()> hook) { return beforeFrame_.Connect(std::move(hook)); }

 private:
  eng::LogCapture log_;
  eng::ManualClock* clock_;
  eng::ManualWallClock* wallClock_;
  eng::Engine engine_;
  eng::Signal<> beforeFrame_;
};

}  // namespace qm::testing
