/*
 * Paints a QR matrix into a square RGBA texture: the pixel line for each module row is computed
 * once, then copied down to fill that row's height. The size check comes before the allocation,
 * and Apply runs after the last pixel is written.
 */
#include "src/records/qr_code_texture_factory.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace qm {

std::shared_ptr<eng::Texture2D> QrCodeTextureFactory::Create(const QrMatrix* matrix, int pixelsPerModule) {
  if (!matrix) throw std::invalid_argument("matrix");
  const int ppm = pixelsPerModule < 2 ? 1 : pixelsPerModule;
  // The 64-bit product lets a huge scale be refused instead of overflowing int, and Size 0 is
  // refused as well. 41 modules at 12 pixels give 492.
  const int64_t side64 = int64_t{matrix->Size} * ppm;
  if (side64 < 1 || side64 > eng::Texture2D::kMaxSide) throw std::invalid_argument("pixelsPerModule");
  const int side = static_cast<int>(side64);

  auto texture = std::make_shared<eng::Texture2D>(side, side);
  texture->name = TextureName;
  texture->SetFilterMode(eng::FilterMode::Point);
  // The image is stored top row first, which is the matrix's row order.
  std::vector<uint8_t>& rgba = texture->image()->rgba;
  const auto rowBytes = static_cast<size_t>(side) * 4;
  for (int row = 0; row < matrix->Size; ++row) {
    uint8_t* line = rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(ppm) * rowBytes;
    for (int x = 0; x < side; ++x) {
      // At 12 pixels per module, x from 0 to 11 reads module 0.
      const uint8_t v = matrix->IsDark(x / ppm, row) ? 0 : 255;
      uint8_t* p = line + static_cast<size_t>(x) * 4;
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
    for (int copy = 1; copy < ppm; ++copy) std::copy_n(line, rowBytes, line + static_cast<size_t>(copy) * rowBytes);
  }
  texture->Apply();
  return texture;
}

}  // namespace qm
