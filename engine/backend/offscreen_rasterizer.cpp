/*
 * Draws a list once through a temporary surface, renderer and drawer, then moves the pixels into
 * the target. All three are made and released on each call, so no textures are kept between calls.
 */
#include "engine/backend/offscreen_rasterizer.h"

#include <SDL.h>

#include <string>

#include "engine/backend/draw_list_renderer.h"
#include "engine/core/log.h"

namespace eng {

bool RasterizeOffscreen(const DrawList& list, Image& target) {
  if (target.width <= 0 || target.height <= 0) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, target.width, target.height, 32, DrawListRenderer::kPixelFormat);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  bool ok = renderer != nullptr;
  if (ok) {
    // The drawer holds textures of this renderer, so it goes before the renderer does.
    DrawListRenderer drawer(renderer);
    drawer.Draw(list);
    Image pixels = drawer.ReadPixels();
    // On a size mismatch the target keeps its old pixels and version.
    ok = pixels.width == target.width && pixels.height == target.height;
    if (ok) {
      target.rgba = std::move(pixels.rgba);
      // The new version makes drawers that cached this image upload it again.
      target.Touch();
    }
  } else {
    Log::Error(std::string("RenderTexture: cannot make the offscreen renderer: ") + SDL_GetError());
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  return ok;
}

}  // namespace eng
