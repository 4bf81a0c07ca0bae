/*
 * Keeps the one current engine and drives its frame. RunFrame alternates the scene's own steps
 * with the phase hooks other modules registered, in a fixed order that starts with the clocks and
 * ends with freeing destroyed objects. `current` is set at the end of construction and cleared at
 * the end of destruction, so the scene's last callbacks can still find the engine.
 */
#include "engine/core/engine.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/scene_internal.h"

namespace eng {
namespace {

Engine* current = nullptr;

}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock, std::unique_ptr<WallClock> wallClock)
    : time_(std::move(clock), std::move(wallClock)) {
  if (current) throw std::logic_error("only one Engine may exist at a time");
  scene_ = std::make_unique<Scene>(time_);
  current = this;
}

Engine::~Engine() {
  scene_->Clear();  // callbacks still see this engine as current
  scene_.reset();
  current = nullptr;
}

Engine& Engine::Current() {
  if (!current) throw std::logic_error("no Engine exists");
  return *current;
}

Engine* Engine::CurrentOrNull() { return current; }

Subscription Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
  return phases_[static_cast<size_t>(phase)].Connect([hook = std::move(hook)] {
    try {
      hook();
    } catch (...) {
      // Caught here, so one failing hook stops neither the later hooks nor the rest of RunFrame.
      Log::Error("Exception in frame hook: " + detail::CurrentExceptionText());
    }
  });
}

void Engine::RunPhase(FramePhase phase) { phases_[static_cast<size_t>(phase)].Emit(); }

void Engine::RunFrame() {
  time_.Advance();
  RunPhase(FramePhase::Input);
  scene_->RunStarts();
  RunPhase(FramePhase::UiEvents);
  scene_->RunUpdates();
  scene_->RunRoutines();
  scene_->RunLateUpdates();
  RunPhase(FramePhase::Layout);
  drawList_.Clear();
  RunPhase(FramePhase::Render);
  RunPhase(FramePhase::EndOfFrame);
  scene_->FreeDestroyed();
}

}  // namespace eng
