/*
 * Keeps an account's offline state as PlayerPrefs entries under keys ending in its id, with a flag
 * that says whether they count. SavePending writes the data before the flag, and the reads test
 * the flag before the data, so entries without it are ignored. ApplyPendingToUserConf carries the
 * copy into the live configuration, and Clear removes it.
 */
#include "src/online/user_offline_prefs_cache.h"

#include <algorithm>
#include <charconv>

#include "engine/platform/player_prefs.h"
#include "src/foundation/user_conf.h"

namespace qm {

namespace {

// Id 42 with the first prefix below gives "USER_OFFLINE_PENDING_42".
std::string KeyFor(const char* prefix, int32_t userId) { return prefix + std::to_string(userId); }

// An empty stored text counts as missing, so true always comes with text in json.
bool TryGetText(const std::string& key, int32_t userId, std::string& json) {
  json.clear();
  if (!UserOfflinePrefsCache::HasPendingChanges(userId)) return false;
  json = eng::PlayerPrefs::GetString(key);
  return !json.empty();
}

}  // namespace

std::string UserOfflinePrefsCache::PendingKey(int32_t userId) { return KeyFor("USER_OFFLINE_PENDING_", userId); }
std::string UserOfflinePrefsCache::GameSettingsKey(int32_t userId) {
  return KeyFor("USER_OFFLINE_GAME_SETTINGS_", userId);
}
std::string UserOfflinePrefsCache::UserGamesKey(int32_t userId) { return KeyFor("USER_OFFLINE_USER_GAMES_", userId); }
std::string UserOfflinePrefsCache::TotalScoreKey(int32_t userId) { return KeyFor("USER_OFFLINE_TOTAL_SCORE_", userId); }

void UserOfflinePrefsCache::SavePending(const UserConf& userConf, int32_t userId) {
  if (userId <= 0) return;
  // Loaded settings win, with a negative score raised to 0; without them the score comes from
  // PlayerPrefs.
  const int64_t score = userConf.MyGameSettings ? std::max<int64_t>(0, userConf.MyGameSettings->TotalScore)
                                                : UserConf::ReadTotalScoreFromPlayerPrefs();
  eng::PlayerPrefs::SetString(GameSettingsKey(userId), userConf.GetGameSettingsJson());
  eng::PlayerPrefs::SetString(UserGamesKey(userId), userConf.GetUserGamesJson());
  eng::PlayerPrefs::SetString(TotalScoreKey(userId), std::to_string(score));
  eng::PlayerPrefs::SetInt(PendingKey(userId), 1);
  eng::PlayerPrefs::Save();
}

bool UserOfflinePrefsCache::HasPendingChanges(int32_t userId) {
  return userId > 0 && eng::PlayerPrefs::GetInt(PendingKey(userId), 0) == 1;
}

bool UserOfflinePrefsCache::TryGetPendingGameSettings(int32_t userId, std::string& json) {
  return TryGetText(GameSettingsKey(userId), userId, json);
}

bool UserOfflinePrefsCache::TryGetPendingUserGames(int32_t userId, std::string& json) {
  return TryGetText(UserGamesKey(userId), userId, json);
}

bool UserOfflinePrefsCache::TryGetPendingTotalScore(int32_t userId, int64_t& score) {
  score = 0;
  if (!HasPendingChanges(userId)) return false;
  const std::string text = eng::PlayerPrefs::GetString(TotalScoreKey(userId));
  int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "120" gives 120 and "-5" gives 0, while "12x" or a value
  // beyond 64 bits gives false.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return false;
  score = std::max<int64_t>(0, value);
  return true;
}

void UserOfflinePrefsCache::ApplyPendingToUserConf(UserConf& userConf, int32_t userId) {
  if (!HasPendingChanges(userId)) return;
  std::string settings;
  std::string games;
  int64_t score = 0;
  // The results are not needed: a part that cannot be read is passed on as empty text or a score
  // of 0.
  TryGetPendingGameSettings(userId, settings);
  TryGetPendingUserGames(userId, games);
  TryGetPendingTotalScore(userId, score);
  userConf.ApplyServerPrefs(settings, games, score);
}

void UserOfflinePrefsCache::Clear(int32_t userId) {
  if (userId <= 0) return;
  // The flag goes first, so the copy stops counting before its data disappears.
  for (const std::string& key : {PendingKey(userId), GameSettingsKey(userId), UserGamesKey(userId), TotalScoreKey(userId)}) {
    eng::PlayerPrefs::DeleteKey(key);
  }
  eng::PlayerPrefs::Save();
}

// The flag stays set, so the settings and the score remain pending without the games.
void UserOfflinePrefsCache::ClearUserGames(int32_t userId) {
  if (userId <= 0) return;
  eng::PlayerPrefs::DeleteKey(UserGamesKey(userId));
  eng::PlayerPrefs::Save();
}

}  // namespace qm
