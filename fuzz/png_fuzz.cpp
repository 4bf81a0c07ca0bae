// Pictures arrive from the server's image cache: decoding must refuse bad or huge files cleanly.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/world/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto texture = eng::Texture2D::DecodePNG(std::span<const uint8_t>(data, size), 1024);
  if (texture) (void)texture->EncodeToPNG();
  return 0;
}
