#pragma once

// The platform side of the frame loop: OS events in, pixels out. The window backend runs on the
// desktop; the headless one renders into memory and never opens a display.

#include <functional>
#include <memory>

#include "engine/core/draw.h"
#include "engine/input/input_events.h"

namespace eng {

class DrawListRenderer;

using RawInputSink = std::function<void(const RawInputEvent&)>;

struct BackendOptions {
  int width = 540;
  int height = 960;
  // Screen::dpi(); negative means "ask the display" (unknown, 0, when headless).
  float dpi = -1;
};

class Backend {
 public:
  virtual ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // Delivers pending OS events: input to the sink, size and focus changes to Screen and the
  // engine, close requests to Application::Quit. Call before each frame.
  virtual void PumpEvents() = 0;
  // Draws `list` and shows it.
  virtual void Present(const DrawList& list) = 0;
  // Draws `list` and returns the pixels Present would show.
  Image Capture(const DrawList& list);

  DrawListRenderer& renderer() { return *drawer_; }

  // Receives every input event from now on; an empty sink drops them.
  void SetInputSink(RawInputSink sink) { sink_ = std::move(sink); }

 protected:
  Backend();
  void Emit(const RawInputEvent& event) const;

  std::unique_ptr<DrawListRenderer> drawer_;

 private:
  RawInputSink sink_;
};

}  // namespace eng
