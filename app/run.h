#pragma once

#include <memory>

#include "app/options.h"
#include "engine/core/draw.h"

namespace eng {
class Backend;
class Engine;
class InputSystem;
class ManualClock;
class WorldRenderer;
}  // namespace eng

namespace qm {

// The engine with its systems, the backend and the game's scene: what Run drives frame by frame,
// and what the benchmarks measure.
class Session {
 public:
  // Throws std::runtime_error when the backend cannot start.
  explicit Session(const AppOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // One frame: OS events, the engine's frame, the picture shown. False once the game asked to quit.
  bool Frame();
  // The current frame's pixels.
  eng::Image Capture();
  const eng::DrawList& drawList() const;

 private:
  std::unique_ptr<eng::Engine> engine_;
  eng::ManualClock* stepClock_ = nullptr;
  std::unique_ptr<eng::InputSystem> input_;
  std::unique_ptr<eng::WorldRenderer> world_;
  std::unique_ptr<eng::Backend> backend_;
};

// Runs the program: the start-up checks, the session's frames, then the screenshot. Returns the
// process exit code (1 when the installation is incomplete, the backend cannot start or the
// screenshot cannot be written).
int Run(const AppOptions& options);

}  // namespace qm
