/*
 * Owns an offscreen surface and its software renderer, and hands the renderer to the drawer that
 * Capture uses.
 */
#include "engine/backend/headless_backend.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "engine/backend/draw_list_renderer.h"
#include "engine/platform/screen.h"

namespace eng {

HeadlessBackend::HeadlessBackend(const BackendOptions& options) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, DrawListRenderer::kPixelFormat);
  renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  if (!renderer_) {
    // Copied first, since later SDL calls may replace the message.
    const std::string error = SDL_GetError();
    SDL_FreeSurface(surface_);
    throw std::runtime_error("headless renderer: " + error);
  }
  drawer_ = std::make_unique<DrawListRenderer>(renderer_);
  Screen::Set(options.width, options.height, options.dpi < 0 ? 0 : options.dpi);
}

HeadlessBackend::~HeadlessBackend() {
  // Goes first because its destructor destroys textures that belong to the renderer.
  drawer_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
}

}  // namespace eng
