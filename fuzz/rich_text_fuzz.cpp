// Markup comes from dictionaries, server texts and players' names: parsing and laying it out must
// never crash or grow without bound, and escaped text must never turn into markup.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/text/font.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool rich : {true, false}) {
    auto runs = eng::ParseRichText(text, rich);
    (void)eng::VisibleText(runs);
    eng::TextLayoutOptions options;
    options.fontSize = 24;
    options.boxWidth = 300;
    options.boxHeight = 200;
    options.overflow = eng::TextOverflow::Ellipsis;
    (void)eng::LayoutText(eng::Font::Default().get(), runs, options);
  }
  // Escaped, any text shows exactly as written.
  if (eng::VisibleText(eng::ParseRichText(eng::EscapeRichText(text))) != text) std::abort();
  return 0;
}
