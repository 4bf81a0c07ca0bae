/*
 * Keeps pixels in a shared Image and translates between its top-first byte rows and the bottom-up
 * coordinates callers use. Texture2D pixel access goes through At, which does the row flip, while
 * PNG decoding and encoding pass the image on as stored. RenderTexture hands its image to one
 * process-wide rasterizer, and ReadPixels turns the result into an independent Texture2D. Pixel
 * writes do not touch the image version; Apply or a successful Render does.
 */
#include "engine/world/texture.h"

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

// Rounds to the nearest byte after clamping, so 0.5 becomes 127.5 and is stored as 128; it reads
// back as about 0.502.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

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
  // Resources may use the full kMaxSide, not the smaller default limit of DecodePNG.
  auto texture = DecodePNG(bytes, kMaxSide);
  if (texture) texture->name = file->stem().string();
  return texture;
}

std::shared_ptr<Texture2D> Texture2D::DecodePNG(std::span<const uint8_t> bytes, int maxSide) {
  std::string error;
  // The eng:: prefix is needed, since the plain name would find this member function. A caller's
  // limit can lower the maximum but never raise it above kMaxSide.
  std::optional<Image> image = eng::DecodePNG(bytes, std::clamp(maxSide, 1, kMaxSide), error);
  if (!image) {
    Log::Warning("Texture2D: " + error);
    return nullptr;
  }
  return std::make_shared<Texture2D>(std::make_shared<Image>(std::move(*image)));
}

uint8_t* Texture2D::At(int x, int y) const {
  x = std::clamp(x, 0, width() - 1);
  y = std::clamp(y, 0, height() - 1);
  // In a 3 x 2 texture, y = 0 becomes row 1, so pixel (0, 0) starts at byte (1 * 3 + 0) * 4 = 12.
  const size_t row = static_cast<size_t>(height() - 1 - y);
  return image_->rgba.data() + (row * static_cast<size_t>(width()) + static_cast<size_t>(x)) * 4;
}

Color Texture2D::GetPixel(int x, int y) const {
  const uint8_t* p = At(x, y);
  return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color color) {
  // This test must come before At, which would clamp the coordinates and overwrite an edge pixel.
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
  // The first test guards the call, because calling an empty std::function throws. On failure the
  // image is not touched, though a rasterizer may already have written to it.
  if (!rasterizer || !rasterizer(list, *image_)) return false;
  image_->Touch();
  return true;
}

std::shared_ptr<Texture2D> RenderTexture::ReadPixels() const {
  // A new Image is filled instead of sharing image_, so later renders leave the returned texture
  // unchanged. Only the size and the pixels are carried over.
  auto copy = std::make_shared<Image>(image_->width, image_->height);
  copy->rgba = image_->rgba;
  return std::make_shared<Texture2D>(std::move(copy));
}

}  // namespace eng
