// Reads arbitrary bytes as a shipped legal page. Nothing may crash or hang; a page that converts
// gives rich text whose only links are web, mail or legal-folder addresses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/text/rich_text.h"
#include "src/foundation/legal_document_page.h"

namespace {

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) { return p == (t | 0x20); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const qm::LegalDocumentResult result = qm::LegalDocumentPage::Convert(html);
  if (result.Document.has_value() == !result.Error.empty()) std::abort();
  if (!result.Document) return 0;
  for (const eng::TextRun& run : eng::ParseRichText(result.Document->Body)) {
    if (!run.link || qm::LegalDocumentPage::IsLegalUrl(*run.link)) continue;
    if (!StartsWithIgnoreCase(*run.link, "https://") && !StartsWithIgnoreCase(*run.link, "http://") &&
        !StartsWithIgnoreCase(*run.link, "mailto:")) {
      std::abort();
    }
  }
  return 0;
}
