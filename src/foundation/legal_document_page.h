#pragma once

// The legal documents shipped with the app: the licence agreement and the privacy notice in every
// language, as HTML pages named as on the web host ("eula_de.html", "privacy_fr.html") under the
// resource folder "Legal/". A page is read in a fixed subset of HTML (headings h1-h3, paragraphs,
// lists, line breaks, bold and italic, links, entities) and turned into rich text; every text of
// the page is escaped, so a page cannot inject rich-text tags of its own. Anything outside the
// subset makes the whole page unreadable rather than half shown.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct LegalDocument {
  std::string Title;  // plain text, from <title>
  std::string Body;   // rich text
};

struct LegalDocumentResult {
  std::optional<LegalDocument> Document;
  std::string Error;  // English, with the line, for the log; empty on success
};

class LegalDocumentPage {
 public:
  static constexpr std::string_view ResourceFolder = "Legal/";
  static constexpr size_t MaxBytes = 256 * 1024;
  static constexpr int MaxDepth = 16;
  static constexpr int MaxInlineDepth = 6;
  static constexpr size_t MaxLinkLength = 200;
  static constexpr std::string_view LinkColor = "#88CCFF";

  // The address lies in the legal documents' folder on the web host.
  static bool IsLegalUrl(std::string_view url);
  // The resource a legal address names ("Legal/eula_de.html"); none for another address or a page
  // name other than lower-case letters, digits, '_' and '-' before ".html".
  static std::optional<std::string> ResourceForUrl(std::string_view url);

  static LegalDocumentResult Convert(std::string_view html);
  // The shipped page of a legal address, converted.
  static LegalDocumentResult Load(std::string_view url);
};

}  // namespace qm
