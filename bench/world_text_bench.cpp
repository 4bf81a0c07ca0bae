// Per-frame cost of 130 board cells (a sprite and a number label each) whose text and state are
// written every frame, with and without drawing. Labels rasterise only when drawn and changed:
// the "rasters/frame" counter shows it. Each run also reports the median and p99 frame time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/text/text_layout.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/world_renderer.h"
#include "engine/world/world_text.h"

namespace {

constexpr int kCells = 130;

struct Board {
  Board() : engine(std::make_unique<eng::ManualClock>()) {
    eng::Screen::Set(1080, 1920, 0);
    eng::GameObject* cameraObject = eng::GameObject::Create("Main Camera");
    eng::Transform::Of(*cameraObject).SetPosition({0, 0, -10});
    cameraObject->AddComponent<eng::Camera>()->SetOrthographicSize(6);
    auto texture = std::make_shared<eng::Texture2D>(64, 64);
    texture->Fill(eng::Color{1, 1, 1, 1});
    const auto sprite = eng::Sprite::Create(texture, 128);
    for (int i = 0; i < kCells; ++i) {
      eng::GameObject* cell = eng::GameObject::Create("Cell");
      eng::Transform::Of(*cell).SetLocalPosition({(i % 10 - 4.5f) * 0.5f, (i / 10 - 6.5f) * 0.5f, 0});
      auto* background = eng::GameObject::Create("Background", cell)->AddComponent<eng::SpriteRenderer>();
      background->SetSprite(sprite);
      auto* label = eng::GameObject::Create("Text", cell)->AddComponent<eng::WorldText>();
      label->SetFontSize(0.22f);
      label->SetSortingOrder(10);
      backgrounds.push_back(background);
      labels.push_back(label);
    }
    SetState(0);
    Draw();
  }

  // What the rules engine does on a state write: text, colours and style of one cell.
  void Write(int cell, int value) {
    labels[cell]->SetText(std::to_string(value));
    labels[cell]->SetColor(value % 2 ? eng::Color{0, 0, 0, 1} : eng::Color{0.2f, 0.2f, 0.6f, 1});
    labels[cell]->SetFontStyle(value % 3 ? eng::FontStyle::Normal : eng::FontStyle::Bold);
    backgrounds[cell]->SetColor(value % 2 ? eng::Color{0.8f, 0.9f, 1, 1} : eng::Color{1, 0.9f, 0.8f, 1});
  }
  void SetState(int frame) {
    for (int i = 0; i < kCells; ++i) Write(i, frame + i);
  }
  void Draw() {
    engine.drawList().Clear();
    eng::WorldRenderer::Draw(engine.scene(), engine.drawList());
    benchmark::DoNotOptimize(engine.drawList().Quads().data());
  }

  eng::Engine engine;
  std::vector<eng::SpriteRenderer*> backgrounds;
  std::vector<eng::WorldText*> labels;
};

// Runs `frame(n)` per iteration and reports rasterisations per frame and frame-time percentiles.
template <class F>
void RunFrames(benchmark::State& state, F&& frame) {
  std::vector<double> micros;
  const uint64_t rastersBefore = eng::TextStats::Get().rasterizations;
  int n = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame(++n);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["rasters/frame"] =
      static_cast<double>(eng::TextStats::Get().rasterizations - rastersBefore) / static_cast<double>(std::max(n, 1));
  ReportPercentiles(state, std::move(micros), "us");
}

// Every label gets new text each frame, nothing is drawn (headless play): no rasterisation.
void BM_WriteCellsNotDrawn(benchmark::State& state) {
  Board board;
  RunFrames(state, [&](int n) { board.SetState(n); });
}
BENCHMARK(BM_WriteCellsNotDrawn);

// Each cell written 10 times a frame with changing values (the generator's bursts), no drawing.
void BM_WriteBurstsNotDrawn(benchmark::State& state) {
  Board board;
  RunFrames(state, [&](int n) {
    for (int k = 0; k < 10; ++k) board.SetState(n * 10 + k);
  });
}
BENCHMARK(BM_WriteBurstsNotDrawn);

// The same state written again every frame and drawn: the labels reuse their images.
void BM_WriteSameStateAndDraw(benchmark::State& state) {
  Board board;
  RunFrames(state, [&](int) {
    board.SetState(0);
    board.Draw();
  });
}
BENCHMARK(BM_WriteSameStateAndDraw);

// Only the colours change and the board is drawn: plain labels are tinted, not redrawn.
void BM_RecolourAndDraw(benchmark::State& state) {
  Board board;
  RunFrames(state, [&](int n) {
    for (eng::WorldText* label : board.labels) label->SetColor(eng::Color{n % 2 ? 1.0f : 0.0f, 0, 0, 1});
    board.Draw();
  });
}
BENCHMARK(BM_RecolourAndDraw);

// New numbers on every cell every frame, drawn: one rasterisation per label per frame.
void BM_NewTextAndDraw(benchmark::State& state) {
  Board board;
  RunFrames(state, [&](int n) {
    board.SetState(n);
    board.Draw();
  });
}
BENCHMARK(BM_NewTextAndDraw);

// One cell changes per frame (a move), all drawn.
void BM_OneCellChangesAndDraw(benchmark::State& state) {
  Board board;
  RunFrames(state, [&](int n) {
    board.Write(n % kCells, n + 1000);
    board.Draw();
  });
}
BENCHMARK(BM_OneCellChangesAndDraw);

}  // namespace

BENCHMARK_MAIN();
