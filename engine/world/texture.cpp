#include "engine/world/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/platform/png.h"
#include "engine/platform/resources.h"

namespace eng {
namespace {

std::shared_ptr<Image> NewImage(int width, int height) {
  if (width < 1 || height < 1 || width > Texture2D::kMaxSide || height > Texture2D::kMaxSide) {
    throw std::invalid_argument("texture size out of range: " + std::to_string(width) + " x " + std::to_string(height));
  }
  return std::make_shared<Image>(width, height);
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

RenderTexture::Rasterizer& InstalledRasterizer() {
  static RenderTexture::Rasterizer rasterizer;
  return rasterizer;
}

}  // namespace

Texture2D::Texture2D(int width, int height) : image_(NewImage(width, height)) {}

Texture2D::Texture2D(std::shared_ptr<Image> image) : image_(std::move(image)) {}

std::shared_ptr<Texture2D> Texture2D::Load(std::string_view resourcePath) {
  const auto file = Resources::Find(resourcePath, {".png"});
  if (!file) return nullptr;
  std::ifstream in(*file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto texture = DecodePNG(bytes, kMaxSide);
  if (texture) texture->name = file->stem().string();
  return texture;
}

std::shared_ptr<Texture2D> Texture2D::DecodePNG(std::span<const uint8_t> bytes, int maxSide) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    Log::Warning("Texture2D: not a PNG image");
    return nullptr;
  }
  const uint32_t width = BigEndian32(bytes.data() + 16), height = BigEndian32(bytes.data() + 20);
  const auto limit = static_cast<uint32_t>(std::clamp(maxSide, 1, kMaxSide));
  if (width < 1 || height < 1 || width > limit || height > limit) {
    Log::Warning("Texture2D: PNG of " + std::to_string(width) + " x " + std::to_string(height) + " exceeds " + std::to_string(limit));
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
  if (rw) SDL_RWclose(rw);
  SDL_Surface* rgba = decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (decoded) SDL_FreeSurface(decoded);
  if (!rgba || rgba->w != static_cast<int>(width) || rgba->h != static_cast<int>(height)) {
    Log::Warning(std::string("Texture2D: cannot decode PNG: ") + IMG_GetError());
    if (rgba) SDL_FreeSurface(rgba);
    return nullptr;
  }
  auto texture = std::make_shared<Texture2D>(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(texture->image_->rgba.data() + static_cast<size_t>(y) * row,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch, row);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return texture;
}

uint8_t* Texture2D::At(int x, int y) const {
  x = std::clamp(x, 0, width() - 1);
  y = std::clamp(y, 0, height() - 1);
  const size_t row = static_cast<size_t>(height() - 1 - y);
  return image_->rgba.data() + (row * static_cast<size_t>(width()) + static_cast<size_t>(x)) * 4;
}

Color Texture2D::GetPixel(int x, int y) const {
  const uint8_t* p = At(x, y);
  return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  uint8_t* p = At(x, y);
  p[0] = ToByte(color.r);
  p[1] = ToByte(color.g);
  p[2] = ToByte(color.b);
  p[3] = ToByte(color.a);
}

void Texture2D::Fill(Color color) {
  const uint8_t px[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
  for (size_t i = 0; i < image_->rgba.size(); i += 4) std::memcpy(&image_->rgba[i], px, 4);
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const { return eng::EncodeToPNG(*image_); }

void RenderTexture::SetRasterizer(Rasterizer rasterizer) { InstalledRasterizer() = std::move(rasterizer); }

RenderTexture::RenderTexture(int width, int height) : image_(NewImage(width, height)) {}

bool RenderTexture::Render(const DrawList& list) {
  const Rasterizer& rasterizer = InstalledRasterizer();
  if (!rasterizer || !rasterizer(list, *image_)) return false;
  image_->Touch();
  return true;
}

std::shared_ptr<Texture2D> RenderTexture::ReadPixels() const {
  auto copy = std::make_shared<Image>(image_->width, image_->height);
  copy->rgba = image_->rgba;
  return std::make_shared<Texture2D>(std::move(copy));
}

}  // namespace eng
