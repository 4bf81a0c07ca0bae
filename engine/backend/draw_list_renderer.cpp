/*
 * Turns a draw list into SDL geometry calls. Draw clears the target, then walks the quads in
 * order, skips those that cannot show, finds a cached texture for each image and gathers quads
 * into a batch until texture or clip changes. The cache is keyed by image id and compares versions
 * to decide when to upload again. Draw ends by flushing the last batch and sweeping out textures
 * whose images have died; ReadPixels then sees the finished target.
 */
#include "engine/backend/draw_list_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace eng {
namespace {

// The header writes the format as a number to avoid including SDL; this stops the build if the two
// ever differ.
static_assert(DrawListRenderer::kPixelFormat == SDL_PIXELFORMAT_ARGB8888);

// Corners beyond this are broken geometry; the rasteriser must not see them.
constexpr float kFarthest = 1.0e7f;

// Rounds to nearest, so 0.5 gives 127.5 and then 128. The negated test is what catches NaN, for
// which every comparison is false.
Uint8 ToByte(float channel) {
  if (!(channel > 0)) return 0;  // NaN too
  if (channel >= 1) return 255;
  return static_cast<Uint8>(std::lround(channel * 255.0f));
}

// Keeps far-off or broken coordinates within int range.
int ToPixel(float value) {
  // clamp would let NaN through, and lround has no defined result for it.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::lround(std::clamp(value, -kFarthest, kFarthest)));
}

bool Drawable(const DrawQuad& quad) {
  return std::all_of(quad.corners.begin(), quad.corners.end(), [](const Vec2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest;
  });
}

// Pixels whose centres lie inside `rect`.
SDL_Rect ToClipRect(const RectF& rect) {
  // Pixel 10 has its centre at 10.5, so a left edge of 10.4 rounds to 10 and keeps it, while 10.6
  // rounds to 11 and drops it. Rounding both edges, and not the width, lets adjoining rectangles
  // meet without gap or overlap.
  const int x0 = ToPixel(rect.x), y0 = ToPixel(rect.y);
  const int x1 = ToPixel(rect.x + rect.w), y1 = ToPixel(rect.y + rect.h);
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

// Consecutive quads with the same texture and clip go to the renderer in one call.
struct DrawListRenderer::Batch {
  explicit Batch(SDL_Renderer* r) : renderer(r) {}

  SDL_Renderer* renderer;
  SDL_Texture* texture = nullptr;
  bool clip = false;
  SDL_Rect clipRect{};
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  // Empties the buffers even when SDL reports an error, so a failed batch is logged once and not
  // drawn again with the next.
  void Flush() {
    if (!indices.empty() &&
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size())) != 0) {
      Log::Error(std::string("DrawListRenderer: ") + SDL_GetError());
    }
    vertices.clear();
    indices.clear();
  }

  void SetState(SDL_Texture* newTexture, bool newClip, const SDL_Rect& newRect) {
    // The rectangles count only when the new state clips; unclipped quads stay in one batch
    // whatever rectangle they carry.
    const bool clipChanged = newClip != clip || (newClip && !SameRect(newRect, clipRect));
    if (newTexture == texture && !clipChanged) return;
    // The queued vertices belong to the old texture and clip, so they must go out before either
    // changes.
    Flush();
    texture = newTexture;
    if (clipChanged) {
      clip = newClip;
      clipRect = newRect;
      SDL_RenderSetClipRect(renderer, clip ? &clipRect : nullptr);
    }
  }
};

DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  // Solid quads have no texture and blend by the renderer's own mode; textures get theirs in
  // Upload.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

DrawListRenderer::~DrawListRenderer() {
  for (auto& [id, entry] : textures_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
}

void DrawListRenderer::Draw(const DrawList& list) {
  // A new Batch assumes that no clip is set, so the renderer has to start that way.
  SDL_RenderSetClipRect(renderer_, nullptr);
  const Color& c = list.clearColor;
  SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
  SDL_RenderClear(renderer_);

  Batch batch(renderer_);
  for (const DrawQuad& quad : list.Quads()) {
    if (!Drawable(quad)) continue;
    const SDL_Rect clipRect = quad.clip ? ToClipRect(quad.clipRect) : SDL_Rect{};
    // A clip can round away to nothing: x 0.6 and w 0.6 give edges 1 and 1, so width 0.
    if (quad.clip && (clipRect.w <= 0 || clipRect.h <= 0)) continue;
    SDL_Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    if (quad.image) {
      texture = TextureFor(quad.image);
      // A null texture means a solid quad to the batch, so without this skip a failed image would
      // appear as a block of its tint.
      if (!texture) continue;
      // The source is in pixels and SDL wants fractions: in a 2 x 2 image, source {1, 0, 1, 1}
      // becomes u 0.5 to 1 and v 0 to 0.5.
      const auto w = static_cast<float>(quad.image->width), h = static_cast<float>(quad.image->height);
      u0 = quad.source.x / w;
      v0 = quad.source.y / h;
      u1 = (quad.source.x + quad.source.w) / w;
      v1 = (quad.source.y + quad.source.h) / h;
    }
    // Must come before the base index is taken, since a flush empties the vertex list.
    batch.SetState(texture, quad.clip, clipRect);

    const SDL_Color tint{ToByte(quad.tint.r), ToByte(quad.tint.g), ToByte(quad.tint.b), ToByte(quad.tint.a)};
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const int base = static_cast<int>(batch.vertices.size());
    for (int i = 0; i < 4; ++i) {
      batch.vertices.push_back(SDL_Vertex{{quad.corners[i].x, quad.corners[i].y}, tint, uv[i]});
    }
    // Two triangles share the diagonal from corner 0 to corner 2; the second quad of a batch gets
    // 4, 5, 6, 4, 6, 7.
    for (int i : {0, 1, 2, 0, 2, 3}) batch.indices.push_back(base + i);
  }
  batch.Flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
  // Runs after the last flush, so no queued vertices still use a texture that it destroys.
  Sweep();
}

SDL_Texture* DrawListRenderer::TextureFor(const std::shared_ptr<const Image>& image) {
  auto [it, added] = textures_.try_emplace(image->id);
  CachedTexture& entry = it->second;
  // A new entry's version of 0 could equal the image's, so being new is reason enough to upload.
  if (added || entry.version != image->version) Upload(entry, *image);
  entry.image = image;
  // A changed filter needs no version bump, because it leaves the pixels alone.
  if (entry.texture && entry.linear != image->linearFilter) {
    entry.linear = image->linearFilter;
    SDL_SetTextureScaleMode(entry.texture, entry.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  return entry.texture;
}

void DrawListRenderer::Upload(CachedTexture& entry, const Image& image) {
  // Recorded before anything can fail, so a bad image is tried and logged once per version and not
  // on every frame.
  entry.version = image.version;
  // Four bytes per pixel, so 2 x 2 needs exactly 16. The product is taken in size_t because it
  // could overflow int.
  const bool sizeOk = image.width > 0 && image.height > 0 &&
                      image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
  if (!sizeOk) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
    Log::Error("DrawListRenderer: image " + std::to_string(image.id) + " has no pixels or a buffer of the wrong size");
    return;
  }
  // A texture's size is fixed when it is made, so only an image of unchanged size can reuse it.
  if (entry.texture && (entry.width != image.width || entry.height != image.height)) {
    SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
  }
  if (!entry.texture) {
    entry.texture = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!entry.texture) {
      Log::Error("DrawListRenderer: cannot make a texture of " + std::to_string(image.width) + " x " +
                 std::to_string(image.height) + ": " + SDL_GetError());
      return;
    }
    entry.width = image.width;
    entry.height = image.height;
    entry.linear = image.linearFilter;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, entry.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  // Images keep RGBA bytes; the renderer's own order is converted once per upload.
  staging_.resize(image.rgba.size());
  const int pitch = image.width * 4;
  if (SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), pitch, kPixelFormat,
                        staging_.data(), pitch) != 0 ||
      SDL_UpdateTexture(entry.texture, nullptr, staging_.data(), pitch) != 0) {
    Log::Error(std::string("DrawListRenderer: cannot upload image ") + std::to_string(image.id) + ": " + SDL_GetError());
  }
}

void DrawListRenderer::Sweep() {
  std::erase_if(textures_, [](const auto& item) {
    const CachedTexture& entry = item.second;
    if (!entry.image.expired()) return false;
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    return true;
  });
}

Image DrawListRenderer::ReadPixels() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The result has the output's size even when the read below fails.
  Image image(w, h);
  if (w > 0 && h > 0 && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0) {
    Log::Error(std::string("DrawListRenderer: cannot read pixels: ") + SDL_GetError());
  }
  return image;
}

}  // namespace eng
