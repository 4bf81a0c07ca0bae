/*
 * Builds keypad layout keys, web addresses and version labels from the constants and the build
 * stamp. The addresses extend the web host with fixed paths, and the legal pages also normalise
 * the language code before it becomes part of the file name, as in "eula_en.html".
 */
#include "src/foundation/application_settings.h"

#include "src/foundation/game_settings.h"

namespace qm {

std::string GameApp::ChoiceFieldKey(bool isPlayLikeMode, bool base16) {
  // These texts have to match the keys of the default layouts exactly; true and true give
  // "TETPLAYER_BASE16".
  return std::string(isPlayLikeMode ? "TETPLAYER" : "TETCREATOR") + (base16 ? "_BASE16" : "");
}

std::string ApplicationSettings::LegalDocumentsBaseUrl() { return std::string(WebHost) + "/quelmira/legal/"; }
std::string ApplicationSettings::GameWebsiteUrl() { return std::string(WebHost) + "/quelmira"; }
std::string ApplicationSettings::GameWebGlShareBaseUrl() { return std::string(WebHost) + "/quelmira/play/current"; }
std::string ApplicationSettings::HelpGuideUrl() { return GameWebsiteUrl() + "#help"; }

std::string ApplicationSettings::GetEulaUrl(std::string_view languageCode) {
  return LegalDocumentsBaseUrl() + "eula_" + GameSettings::NormalizeLanguageCode(languageCode) + ".html";
}

std::string ApplicationSettings::GetPrivacyPolicyUrl(std::string_view languageCode) {
  return LegalDocumentsBaseUrl() + "privacy_" + GameSettings::NormalizeLanguageCode(languageCode) + ".html";
}

std::string BuildInfo::VersionLabel() { return std::string(BuildInfoData::StampedBranch); }

std::string BuildInfo::BuildLabel() {
  return "#" + std::string(BuildInfoData::StampedDate) + "-" + std::string(BuildInfoData::StampedCommit);
}

}  // namespace qm
