#pragma once

#include <cstdint>

#include "engine/backend/backend.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

// A resizable desktop window titled "Quelmira" with an accelerated renderer (software when none
// is available). Screen follows the window's size and display DPI (unless a DPI is given);
// closing the window calls Application::Quit; focus changes reach the input sink and the engine.
// While it exists, Application::OpenURL and Clipboard use the desktop.
class WindowBackend final : public Backend {
 public:
  // Throws std::runtime_error when SDL video, the window or the renderer cannot start.
  explicit WindowBackend(const BackendOptions& options = {});
  ~WindowBackend() override;

  void PumpEvents() override;
  void Present(const DrawList& list) override;

  SDL_Window* window() const { return window_; }

 private:
  void UpdateScreen();
  void FocusChanged(bool hasFocus);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  float fixedDpi_;
  bool vsync_ = false;
  uint64_t lastPresentMs_ = 0;
};

}  // namespace eng
