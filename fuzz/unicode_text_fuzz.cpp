// Names typed by the player (and, later, sent by the server) go through the UTF-8 decoder and the
// letter/digit classes: any bytes decode to valid code points, never more than there are bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/foundation/unicode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::u32string points = qm::UnicodeText::CodePoints(text);
  if (points.size() > size) std::abort();
  for (const char32_t c : points) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) std::abort();
    (void)qm::UnicodeText::IsLetterOrDigit(c);
  }
  if (qm::UnicodeText::CompareOrdinalIgnoreCase(text, text) != 0) std::abort();
  return 0;
}
