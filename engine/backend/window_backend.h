#pragma once

#include <cstdint>

#include "engine/backend/backend.h"
#include "engine/backend/present_gate.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

// A resizable desktop window titled "Quelmira" with an accelerated renderer (software when none
// is available). Screen follows the window's size and display DPI (unless a DPI is given);
// closing the window calls Application::Quit; focus changes reach the input sink and the engine.
// While it exists, Application::OpenURL and Clipboard use the desktop. It refuses SDL's windowless
// video drivers unless SDL_VIDEODRIVER names one. A frame whose draw list did not change is not
// presented again, and frames never come faster than the display's rate.
class WindowBackend final : public Backend {
 public:
  // Throws std::runtime_error when SDL video, the window or the renderer cannot start, or when the
  // only video driver SDL found shows no window.
  explicit WindowBackend(const BackendOptions& options = {});
  ~WindowBackend() override;

  void PumpEvents() override;
  void Present(const DrawList& list) override;

  SDL_Window* window() const { return window_; }
  // Frames drawn and presented so far (unchanged ones are not).
  uint64_t presentedFrames() const { return presentedFrames_; }

 private:
  void UpdateScreen();
  void FocusChanged(bool hasFocus);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  float fixedDpi_;
  DrawListMemo shown_;
  FramePacer pacer_;
  uint64_t presentedFrames_ = 0;
};

}  // namespace eng
