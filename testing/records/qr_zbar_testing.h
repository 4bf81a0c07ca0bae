#pragma once

// Test support: reads QR symbols back with zbar, a decoder written independently of ours. The
// symbol bytes come back raw (no character-set guessing), so a test compares exactly what was
// encoded.

#include <zbar.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "src/records/qr_code_encoder.h"

namespace qm::testing {

// Every QR symbol zbar finds in an 8-bit grey picture (rows top first).
inline std::vector<std::string> ZbarDecodeGray(const std::vector<uint8_t>& gray, int width, int height) {
  using namespace ::zbar;
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
  zbar_image_set_data(image, gray.data(), gray.size(), nullptr);
  std::vector<std::string> found;
  if (zbar_scan_image(scanner, image) > 0) {
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
      found.emplace_back(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
    }
  }
  zbar_image_destroy(image);
  zbar_image_scanner_destroy(scanner);
  return found;
}

// A picture's luminance, alpha ignored.
inline std::vector<std::string> ZbarDecode(const eng::Image& picture) {
  std::vector<uint8_t> gray(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (size_t i = 0; i < gray.size(); ++i) {
    const uint8_t* p = &picture.rgba[i * 4];
    gray[i] = static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
  }
  return ZbarDecodeGray(gray, picture.width, picture.height);
}

// The matrix drawn at `pixelsPerModule`, dark black on white.
inline std::vector<std::string> ZbarDecode(const QrMatrix& matrix, int pixelsPerModule = 3) {
  const int side = matrix.Size * pixelsPerModule;
  std::vector<uint8_t> gray(static_cast<size_t>(side) * static_cast<size_t>(side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      gray[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] =
          matrix.IsDark(x / pixelsPerModule, y / pixelsPerModule) ? 0 : 255;
    }
  }
  return ZbarDecodeGray(gray, side, side);
}

}  // namespace qm::testing
