#pragma once

// The process-wide persistence service: it owns the settings record and the saved-games tree the
// program works on, and keeps them and the total score in the preference store. Every save writes
// and saves the store at once, then hands the change to synchronisation: a push when an account
// session is online, else the account's offline copy, else nothing. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "src/foundation/game_settings.h"
#include "src/foundation/string_store.h"

namespace qm {

class UserConf {
 public:
  static constexpr std::string_view GAME_SETTINGS_KEY = "GAME_SETTINGS";
  static constexpr std::string_view USER_GAMES_KEY = "USER_GAMES";
  static constexpr std::string_view TOTAL_SCORE_KEY = "TOTAL_SCORE";
  static constexpr std::string_view LOCAL_GAME_SETTINGS_BACKUP_KEY = "LOCAL_GAME_SETTINGS_BACKUP";
  static constexpr std::string_view LOCAL_USER_GAMES_BACKUP_KEY = "LOCAL_USER_GAMES_BACKUP";
  static constexpr std::string_view LOCAL_TOTAL_SCORE_BACKUP_KEY = "LOCAL_TOTAL_SCORE_BACKUP";
  static constexpr std::string_view LEGACY_TOTAL_SCORE_SETTINGS_FIELD = "TotalScore";
  // 1 while the backups hold the device's own data and the main keys may hold an account's.
  static constexpr std::string_view LOCAL_SNAPSHOT_HELD_KEY = "LOCAL_SNAPSHOT_HELD";
  // The last stored tree text the reader refused, kept before the tree is reset.
  static constexpr std::string_view USER_GAMES_UNREADABLE_BACKUP_KEY = "USER_GAMES_UNREADABLE_BACKUP";

  // The one instance, created on first use.
  static UserConf& Instance();
  // Replaces the instance with a new one (tests).
  static void ResetInstance();

  // Null until the settings are first loaded; then the loaded record (GameSettings::Standard()
  // unless a record was passed to LoadGameSettings), which must outlive this service.
  GameSettings* MyGameSettings = nullptr;
  // The saved-games tree; reset to an empty tree in place, so references to it stay valid.
  StringStore MyUserGames;

  // An access token is held, the session is not offline, and the server is reachable.
  bool IsCloudSyncEnabled() const;

  GameSettings& LoadGameSettings();
  GameSettings& LoadGameSettings(GameSettings& record);
  // A stored tree that the reader refuses is copied to USER_GAMES_UNREADABLE_BACKUP_KEY, then
  // deleted, and the tree starts empty.
  StringStore& LoadUserGames();

  void SaveGameSettings();
  // Refuses (logs, writes nothing, returns false) a tree deeper than StringStoreLimits::MaxPathDepth,
  // with more entries than StringStoreLimits::MaxTreeVisitCount or a text longer than
  // MyJsonUtil::MaxTextBytes, which the reader would refuse. Otherwise true exactly when the store
  // saved it.
  bool SaveUserGames();
  // Nothing is written while an anonymous identity is active; a negative score becomes 0 first.
  void SaveTotalScore();
  void ClearLocalTotalScoreKey();

  int64_t GetTotalScoreValue() const;
  // A missing, unreadable or negative stored score reads as 0.
  static int64_t ReadTotalScoreFromPlayerPrefs();

  std::string GetGameSettingsJson() const;
  std::string GetUserGamesJson() const;

  // Copies the three keys to their backups, unless a snapshot is already held: then the main keys
  // may hold an account's data, and the device's own data is already in the backups.
  void SaveLocalSnapshot();
  bool HasLocalSnapshot() const;
  // Puts the snapshot back and reloads from it: a key it lacked gives defaults or an empty tree.
  void RestoreLocalSnapshot();

  // Stores and applies data received from the server or the account's offline copy, without
  // pushing it back. Received text that cannot be read is refused and the current data stays.
  void ApplyServerPrefs(std::string_view gameSettingsJson, std::string_view userGamesJson, int64_t totalScore);
  void ApplyOfflineCacheIfPending();

  // True once while the preference store cannot keep changes (it could only be read, or not even
  // that), so the player is told once; false while it keeps them.
  bool TakeChangesNotKeptNotice();

 private:
  GameSettings& SettingsOrStandard();
  bool ApplyTreeText(std::string_view text, bool received);
  void ClearOfflineUserGamesCacheIfLoggedIn();
  void HandOffToSync();

  bool changesNotKeptTold_ = false;
};

}  // namespace qm
