#pragma once

#include <memory>

#include "engine/world/texture.h"
#include "src/records/qr_code_encoder.h"

namespace qm {

// The plain QR picture: each module a square of opaque black or white pixels, matrix row 0 at the
// top, point-filtered so it stays crisp when scaled.
class QrCodeTextureFactory {
 public:
  static constexpr const char* TextureName = "QrCode";

  // Throws std::invalid_argument("matrix") for a null matrix, and ("pixelsPerModule") when the
  // picture would exceed the largest texture side. A pixelsPerModule below 2 counts as 1.
  static std::shared_ptr<eng::Texture2D> Create(const QrMatrix* matrix, int pixelsPerModule);
};

}  // namespace qm
