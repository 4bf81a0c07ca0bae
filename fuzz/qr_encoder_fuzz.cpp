// Links from the server and the player's records become QR codes: any text must either encode to
// a well-formed symbol or be refused with a message, never crash or hang. The first byte picks the
// error-correction level and the quiet zone; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "src/records/qr_code_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto level = static_cast<qm::QrErrorCorrectionLevel>(data[0] & 3);
  const int quietZone = (data[0] >> 2) - 8;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<qm::QrMatrix> matrix;
  std::string error;
  const bool ok = qm::QrCodeEncoder::TryEncode(text, matrix, error, level, quietZone);
  if (ok != matrix.has_value() || ok != error.empty()) std::abort();
  if (!ok) return 0;
  const qm::QrMatrix& m = *matrix;
  const int border = quietZone < 0 ? 0 : quietZone;
  if (m.Version != qm::QrCodeEncoder::ChooseVersion(text.size(), level) || m.ModuleCount != 4 * m.Version + 17 ||
      m.QuietZone != border || m.Size != m.ModuleCount + 2 * border || m.modules.size() != static_cast<size_t>(m.Size)) {
    std::abort();
  }
  // The finder's corner, and light all round.
  if (!m.IsDark(border, border) || m.IsDark(border - 1, border) || m.IsDark(m.Size, 0)) std::abort();
  return 0;
}
