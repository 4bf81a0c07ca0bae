#pragma once

// The engine: one current instance owning the scene, the clocks and the draw list, and the frame
// loop. Other engine modules plug into the frame through phase hooks; core knows none of them.
//
// RunFrame() does, in this order:
//   1. advance the clocks (Time::frameCount() is now the new frame's number)
//   2. Input hooks            (input sampling)
//   3. pending Start calls
//   4. UiEvents hooks         (the UI event system)
//   5. Update
//   6. routines whose waits are over
//   7. LateUpdate
//   8. Layout hooks           (dirty layouts rebuilt)
//   9. Render hooks           (the draw list, cleared first, is filled and presented)
//  10. EndOfFrame hooks
//  11. destroyed objects and components freed
// An exception escaping a hook is logged as an error; the frame goes on.

#include <array>
#include <functional>
#include <memory>

#include "engine/core/draw.h"
#include "engine/core/scene.h"
#include "engine/core/signal.h"
#include "engine/core/time.h"

namespace eng {

enum class FramePhase { Input, UiEvents, Layout, Render, EndOfFrame };

class Engine {
 public:
  // Null clocks mean the steady clock and the system wall clock. Throws std::logic_error when
  // another engine exists.
  explicit Engine(std::unique_ptr<Clock> clock = nullptr, std::unique_ptr<WallClock> wallClock = nullptr);
  // Destroys every object (their OnDisable and OnDestroy run).
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Throws std::logic_error when there is none.
  static Engine& Current();
  static Engine* CurrentOrNull();

  Scene& scene() { return *scene_; }
  const Scene& scene() const { return *scene_; }
  FrameTime& time() { return time_; }
  DrawList& drawList() { return drawList_; }

  void RunFrame();

  // Runs `hook` in `phase` of every frame for as long as the subscription lives, in the order added.
  [[nodiscard]] Subscription AddPhaseHook(FramePhase phase, std::function<void()> hook);

  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // For the backend: forwarded to every enabled component on an active object.
  void BroadcastApplicationFocus(bool hasFocus) { scene_->BroadcastApplicationFocus(hasFocus); }
  void BroadcastApplicationPause(bool paused) { scene_->BroadcastApplicationPause(paused); }
  void BroadcastApplicationQuit() { scene_->BroadcastApplicationQuit(); }

 private:
  void RunPhase(FramePhase phase);

  FrameTime time_;
  DrawList drawList_;
  std::unique_ptr<Scene> scene_;
  std::array<Signal<>, 5> phases_;
  bool quitRequested_ = false;
};

}  // namespace eng
