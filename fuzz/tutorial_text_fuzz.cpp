// Reads arbitrary bytes as a text a tutorial program writes into its bars: the highlights are
// rewritten to keep the label's colour, then the result is read as rich text. Nothing may crash or
// hang; a text without a highlight comes back unchanged, and every rewritten highlight adds
// exactly one colour tag around its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/text/rich_text.h"
#include "src/tutorial/tutorial_text_bar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string shown = qm::TutorialRichText::KeepStandardFontInsideMark(text, {0.2f, 0.4f, 0.6f, 1});
  // Each rewritten highlight gains "<color=#336699>" and "</color>", and nothing else changes length.
  constexpr size_t perMark = std::string_view("<color=#336699></color>").size();
  if (shown.size() < text.size() || (shown.size() - text.size()) % perMark != 0) std::abort();
  if (shown.size() == text.size() && shown != text) std::abort();
  (void)eng::ParseRichText(shown);
  return 0;
}
