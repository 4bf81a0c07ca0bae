/*
 * Run checks the assets, then seeds the random generator and sets the data folder and URL before
 * RunEngine creates a Session. The Session constructs the engine, the systems that hang on it, the
 * backend and finally the scene. RunEngine then calls Frame until the limit or a quit, and
 * captures the picture while the Session is still alive. Headless and windowed runs differ in
 * backend, audio mode and clock.
 */
#include "app/run.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/scene.h"
#include "app/startup_checks.h"
#include "engine/backend/headless_backend.h"
#include "engine/backend/offscreen_rasterizer.h"
#include "engine/backend/window_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/png.h"
#include "engine/platform/resources.h"
#include "engine/ui/ui_system.h"
#include "engine/world/texture.h"
#include "engine/world/world_renderer.h"

namespace qm {
namespace {

// Seconds of game time per headless frame, however long the frame takes to compute: 450 frames
// make 7.5 s.
constexpr double kHeadlessStep = 1.0 / 60.0;

std::unique_ptr<eng::Backend> MakeBackend(const AppOptions& options) {
  // -1 marks a density that was not given; the command line refuses negative values, so the two
  // cannot be confused.
  const eng::BackendOptions backend{options.width, options.height, options.dpi.value_or(-1.0f)};
  if (options.headless) return std::make_unique<eng::HeadlessBackend>(backend);
  return std::make_unique<eng::WindowBackend>(backend);
}

// The session is local, so its destructor has run by the time Run gets the status.
int RunEngine(const AppOptions& options) {
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quelmira: %s\n", e.what());
    return 1;
  }
  // 0 means no limit. It cannot come from the user, since the parser refuses --frames below 1.
  const int frameLimit = options.frames.value_or(options.headless ? 1 : 0);
  // The limit is tested before Frame is called, so --frames 3 runs exactly three frames unless the
  // game quits sooner.
  for (int frame = 0; (frameLimit == 0 || frame < frameLimit) && session->Frame(); ++frame) {
  }
  const bool written = !options.screenshot || eng::WritePNG(session->Capture(), *options.screenshot);
  return written ? 0 : 1;
}

}  // namespace

Session::Session(const AppOptions& options) {
  // Headless frames step a manual clock, so every run sees the same times.
  auto manualClock = options.headless ? std::make_unique<eng::ManualClock>() : nullptr;
  // Taken before the move gives the clock to the engine; it stays null with a window, and Frame
  // then advances nothing.
  stepClock_ = manualClock.get();
  engine_ = std::make_unique<eng::Engine>(std::move(manualClock));
  input_ = std::make_unique<eng::InputSystem>(*engine_);
  // The world's render hook goes first so canvases draw above it.
  world_ = std::make_unique<eng::WorldRenderer>(*engine_);
  eng::UiSystem::Install();
  eng::RenderTexture::SetRasterizer(eng::RasterizeOffscreen);
  backend_ = MakeBackend(options);
  eng::AudioDevice::Open(options.headless ? eng::AudioDevice::Mode::Silent : eng::AudioDevice::Mode::Default);
  // The sink holds a plain pointer to the input system. input_ is declared before backend_, so the
  // backend is destroyed first and the pointer stays valid for its whole life.
  backend_->SetInputSink([input = input_.get()](const eng::RawInputEvent& event) { input->Push(event); });
  BuildScene(options);
  eng::Application::SetRunning(true);
}

Session::~Session() {
  // Members are destroyed only after this body, so quit handlers still find the engine, its
  // systems and the backend in place.
  engine_->BroadcastApplicationQuit();
  eng::Application::SetRunning(false);
  eng::AudioDevice::Close();
}

bool Session::Frame() {
  // Tested at both ends: a quit already pending runs no further frame, while one raised during
  // this frame still lets it be presented.
  if (engine_->QuitRequested()) return false;
  backend_->PumpEvents();
  if (stepClock_) stepClock_->Advance(kHeadlessStep);
  engine_->RunFrame();
  backend_->Present(engine_->drawList());
  return !engine_->QuitRequested();
}

eng::Image Session::Capture() { return backend_->Capture(engine_->drawList()); }

const eng::DrawList& Session::drawList() const { return engine_->drawList(); }

int Run(const AppOptions& options) {
  if (const auto missing = MissingAssets(eng::Resources::Roots())) {
    std::fprintf(stderr, "quelmira: %s\n", missing->c_str());
    return 1;
  }
  // Without --seed every start deals a new game; the seed is logged so a game can be replayed.
  const uint64_t seed = options.seed ? *options.seed : eng::Random::EntropySeed();
  eng::Random::Shared().Seed(seed);
  eng::Log::Info("random seed " + std::to_string(seed));
  if (options.dataDir) eng::Application::SetPersistentDataPath(*options.dataDir);
  if (options.openURL) eng::Application::SetAbsoluteURL(*options.openURL);
  const int status = RunEngine(options);
  // After the engine is gone, so nothing the scene does on the way out reopens the store.
  eng::PlayerPrefs::Close();
  return status;
}

}  // namespace qm
