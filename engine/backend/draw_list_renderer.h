#pragma once

// Rasterises the engine's DrawList with an SDL renderer: quads as two triangles each, textured
// quads tinted, solid quads in their colour, clip rectangles honoured. Textures are cached per image
// and uploaded again when the image's version changes; textures of images no longer alive go.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/draw.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class DrawListRenderer {
 public:
  // Textures, and the software targets made for this drawer, use 32-bit ARGB: the order SDL's
  // software blitters have fast paths for (blending, tinting, scaling). Images stay RGBA.
  static constexpr uint32_t kPixelFormat = 0x16362004u;  // SDL_PIXELFORMAT_ARGB8888

  // `renderer` is not owned and must outlive this object.
  explicit DrawListRenderer(SDL_Renderer* renderer);
  ~DrawListRenderer();
  DrawListRenderer(const DrawListRenderer&) = delete;
  DrawListRenderer& operator=(const DrawListRenderer&) = delete;

  // Clears to the list's colour and draws every quad in order (not presented).
  void Draw(const DrawList& list);
  // The render target's pixels as they are now.
  Image ReadPixels() const;
  int cachedTextureCount() const { return static_cast<int>(textures_.size()); }

 private:
  struct CachedTexture {
    std::weak_ptr<const Image> image;
    SDL_Texture* texture = nullptr;  // null when the image cannot be uploaded
    uint64_t version = 0;
    int width = 0;
    int height = 0;
    bool linear = false;
  };
  struct Batch;

  SDL_Texture* TextureFor(const std::shared_ptr<const Image>& image);
  void Upload(CachedTexture& entry, const Image& image);
  // Drops the textures of images that no longer exist.
  void Sweep();

  SDL_Renderer* renderer_;
  std::unordered_map<uint64_t, CachedTexture> textures_;
  std::vector<uint8_t> staging_;
};

}  // namespace eng
