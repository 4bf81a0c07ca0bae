#pragma once

// A headless engine on a manual clock with the UI installed, stepped one 1/60 s frame at a time,
// for the benchmarks that time whole frames.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/ui/ui_system.h"

struct BenchUiEngine {
  BenchUiEngine(int width, int height, float dpi)
      : clock(new eng::ManualClock), engine(std::unique_ptr<eng::Clock>(clock)) {
    eng::Screen::Set(width, height, dpi);
    eng::UiSystem::Install();
  }
  void Frame() {
    clock->Advance(1.0 / 60);
    engine.RunFrame();
    benchmark::DoNotOptimize(engine.drawList().Quads().data());
  }

  eng::ManualClock* clock;
  eng::Engine engine;
};
