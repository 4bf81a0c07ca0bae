#pragma once

#include <string>
#include <string_view>

namespace qm {

// The first-run legal notice: an introduction, links to the licence agreement and the privacy
// notice on the web host, and a footer, as rich text.
class LegalDocumentLoader {
 public:
  static constexpr std::string_view LinkColor = "#88CCFF";

  // Built once per normalised language code and kept for the process. Building switches the
  // localisation to that language.
  static std::string BuildFirstRunLegalBody(std::string_view languageCode);

  // Forgets the built texts (tests).
  static void Reset();
};

}  // namespace qm
