#pragma once

#include "engine/backend/backend.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace eng {

// Renders with SDL's software renderer into an offscreen surface of the given size; sets Screen to
// that size and DPI (0 when not given). Has no OS events: tests and scripts feed input directly.
// Nothing is shown, so only Capture rasterises.
class HeadlessBackend final : public Backend {
 public:
  // Throws std::runtime_error when the surface or renderer cannot be made.
  explicit HeadlessBackend(const BackendOptions& options = {});
  ~HeadlessBackend() override;

  void PumpEvents() override {}
  void Present(const DrawList&) override {}

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace eng
