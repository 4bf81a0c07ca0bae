#pragma once

// Per account, the settings, saved games and total score saved while the account could not reach
// the server, kept until they are uploaded or discarded. Ids of 0 or less are never used.

#include <cstdint>
#include <string>

namespace qm {

class UserConf;

class UserOfflinePrefsCache {
 public:
  static std::string PendingKey(int32_t userId);
  static std::string GameSettingsKey(int32_t userId);
  static std::string UserGamesKey(int32_t userId);
  static std::string TotalScoreKey(int32_t userId);

  static void SavePending(const UserConf& userConf, int32_t userId);
  static bool HasPendingChanges(int32_t userId);
  static bool TryGetPendingGameSettings(int32_t userId, std::string& json);
  static bool TryGetPendingUserGames(int32_t userId, std::string& json);
  // A negative stored score reads as 0; on false the score is 0.
  static bool TryGetPendingTotalScore(int32_t userId, int64_t& score);
  // Applies the copy locally; it stays pending.
  static void ApplyPendingToUserConf(UserConf& userConf, int32_t userId);
  static void Clear(int32_t userId);
  static void ClearUserGames(int32_t userId);
};

}  // namespace qm
