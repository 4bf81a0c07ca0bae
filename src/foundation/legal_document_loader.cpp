/*
 * Assembles the first-run notice from localised texts and two links, and caches it under the
 * normalised code, so spellings that normalise alike share one entry.
 */
#include "src/foundation/legal_document_loader.h"

#include <map>

#include "src/foundation/application_settings.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"

namespace qm {

namespace {

// A function-local static, built on first use, that BuildFirstRunLegalBody and Reset share.
std::map<std::string, std::string, std::less<>>& BodyCache() {
  static std::map<std::string, std::string, std::less<>> cache;
  return cache;
}

std::string Link(const std::string& url, std::string_view labelKey) {
  return "<link=\"" + url + "\"><color=" + std::string(LegalDocumentLoader::LinkColor) + ">" +
         HexLocalization::Get(labelKey) + "</color></link>";
}

}  // namespace

std::string LegalDocumentLoader::BuildFirstRunLegalBody(std::string_view languageCode) {
  const std::string code = GameSettings::NormalizeLanguageCode(languageCode);
  if (const auto it = BodyCache().find(code); it != BodyCache().end()) return it->second;
  // Has to come before the Get calls, which take their texts from the active language. A cache hit
  // returns earlier and leaves that language as it is.
  HexLocalization::Initialize(code);
  std::string body = HexLocalization::Get("device_agreement.urls_intro") + "\n\n" +
                     Link(ApplicationSettings::GetEulaUrl(code), "about.button.eula") + "\n" +
                     Link(ApplicationSettings::GetPrivacyPolicyUrl(code), "about.button.privacy") + "\n\n" +
                     HexLocalization::Get("device_agreement.footer");
  return BodyCache().emplace(code, std::move(body)).first->second;
}

void LegalDocumentLoader::Reset() { BodyCache().clear(); }

}  // namespace qm
