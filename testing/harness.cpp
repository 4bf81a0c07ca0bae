/*
 * Builds an engine on manual clocks and drives it one frame at a time. The engine receives
 * ownership of both clocks while the harness keeps raw pointers to them, which Step uses to
 * advance time just before it runs the frame.
 */
#include "testing/harness.h"

#include "engine/core/random.h"
#include "engine/platform/screen.h"

namespace qm::testing {
namespace {

template <class T>
std::unique_ptr<T> Keep(T*& out, std::unique_ptr<T> owned) {
  // The pointer is copied out before ownership moves on. This runs while engine_ is initialised,
  // after clock_ and wallClock_ were set to null, so their declaration before engine_ matters.
  out = owned.get();
  return owned;
}

}  // namespace

Harness::Harness(const Options& options)
    : clock_(nullptr),
      wallClock_(nullptr),
      engine_(Keep(clock_, std::make_unique<eng::ManualClock>()),
              Keep(wallClock_, std::make_unique<eng::ManualWallClock>(options.wallClockStart, options.utcOffset))) {
  eng::Screen::Set(options.width, options.height, options.dpi);
  eng::Random::Shared().Seed(options.seed);
  engine_.time().SetMaximumDeltaTime(0);  // steps are exact
}

Harness::~Harness() = default;

void Harness::Step(double dt) {
  beforeFrame_.Emit();
  clock_->Advance(dt);
  wallClock_->Advance(dt);
  engine_.RunFrame();
}

void Harness::StepFrames(int frames, double dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

eng::GameObject* Harness::Find(std::string_view nameOrPath) const {
  const eng::Scene& scene = engine_.scene();
  // Any slash selects the path lookup, so an object whose own name contains one is not found by
  // name here.
  if (nameOrPath.find('/') != std::string_view::npos) return scene.FindByPath(nameOrPath);
  return scene.FindByName(nameOrPath);
}

void Harness::SetScreen(int width, int height, float dpi) { eng::Screen::Set(width, height, dpi); }

}  // namespace qm::testing
