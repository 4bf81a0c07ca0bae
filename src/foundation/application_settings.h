#pragma once

// Fixed values of this edition: the game's codes, the addresses on the maker's web host and the
// build stamp shown in the About box.

#include <string>
#include <string_view>

namespace qm {

class GameApp {
 public:
  static constexpr bool IsSquare = true;
  static constexpr bool DiagonalProduct = true;
  static constexpr std::string_view AppCode = "quelmira";
  static constexpr std::string_view GameSchema = "quelmira.game";
  static constexpr std::string_view PayloadSchema = "quelmira.payload";
  static constexpr std::string_view GameListSchema = "quelmira.gamelist";
  static constexpr std::string_view SavedGamesRoot = "Tavrimel";

  // The keypad layout key: "TETPLAYER" in the play-like modes, "TETCREATOR" in creator mode, each
  // with "_BASE16" for the hexadecimal keypad.
  static std::string ChoiceFieldKey(bool isPlayLikeMode, bool base16);
};

class ApplicationSettings {
 public:
  static constexpr std::string_view GameDisplayName = "QUELMIRA";
  static constexpr std::string_view AndroidPackageName = "net.quelmira.game";
  // The maker's web host, over HTTPS.
  static constexpr std::string_view WebHost = "https://www.quelmira.net";
  static std::string LegalDocumentsBaseUrl();
  static std::string GameWebsiteUrl();
  static std::string GameWebGlShareBaseUrl();
  static std::string HelpGuideUrl();
  static constexpr std::string_view AppCode = GameApp::AppCode;

  // The legal pages in a supported language; any other code gives the English page.
  static std::string GetEulaUrl(std::string_view languageCode);
  static std::string GetPrivacyPolicyUrl(std::string_view languageCode);
};

// The build stamp, which the build generates from git: branch, date (yyyy-MM-dd) and short
// commit; "dev", the build date and "unknown" when the tree was built without git.
class BuildInfoData {
 public:
  static const std::string_view StampedBranch;
  static const std::string_view StampedDate;
  static const std::string_view StampedCommit;
};

class BuildInfo {
 public:
  static std::string VersionLabel();
  // "#" + date + "-" + commit.
  static std::string BuildLabel();
};

}  // namespace qm
