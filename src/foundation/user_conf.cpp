/*
 * Moves settings, saved games and score between memory and the preference store. A load reads the
 * text under a key, parses it into the object in memory and fills in defaults; a save serialises
 * the object, writes the key, saves the store and ends in HandOffToSync. Received data passes
 * through the same two parsers, ApplySettingsText and ApplyTreeText, but skips the hand-off, so it
 * is not sent back. The snapshot methods work on the stored texts, and restoring then reloads
 * memory from them.
 */
#include "src/foundation/user_conf.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "src/foundation/game_settings_player_prefs.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/online_services.h"
#include "src/foundation/text_util.h"

namespace qm {

namespace {

using eng::Log;
using eng::PlayerPrefs;

// A local static is built on first call, so the slot exists whenever Instance or ResetInstance
// asks for it, whatever the start-up order of other files.
std::unique_ptr<UserConf>& InstanceSlot() {
  static std::unique_ptr<UserConf> instance;
  return instance;
}

// Compares the exact text: "{ }" is not taken as empty and goes to the JSON reader.
bool IsEmptySettingsText(std::string_view text) { return text.empty() || text == "{}"; }

// Takes a decimal number with optional outer white space and plus sign. from_chars accepts
// neither, so both are stripped first: " +12 " gives 12.
std::optional<int64_t> ParseInt64(std::string_view text) {
  text = TrimWhiteSpace(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Stopping before the end counts as failure, so "12x" gives none instead of 12, and so does a
  // number beyond the 64-bit range.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Defaults of the parts the persisted settings do not hold, then the codes normalised.
void CompleteLoadedSettings(GameSettings& record) {
  record.ApplyProgramDefaults();
  record.ApplyGeometryDefaults();
  record.ApplyColorDefaults();
  record.ApplyLevelDefaults();
  record.BringValueRangesIntoEffect();
  record.EnsureChoiceFieldsSynced();
  record.LanguageCode = GameSettings::NormalizeLanguageCode(record.LanguageCode);
  record.UiStyleCode = GameSettings::NormalizeUiStyleCode(record.UiStyleCode);
}

// Applies a persisted settings text to the record; an unreadable text changes nothing.
bool ApplySettingsText(GameSettings& record, std::string_view text) {
  if (!IsEmptySettingsText(text)) {
    try {
      // The text is parsed into a temporary first, so a read error is thrown before the record is
      // touched.
      GameSettingsPlayerPrefs::FromJson(text).ApplyTo(record);
    } catch (const JsonReadError& ex) {
      Log::Warning(std::string("GAME_SETTINGS: settings text is unreadable; keeping the current settings. Reason: ") +
                   ex.what());
      return false;
    }
  }
  // Also reached for an empty or "{}" text, which is how a first start gets its defaults. A
  // refused text has returned above, so that record is not completed here.
  CompleteLoadedSettings(record);
  return true;
}

// The score of an older settings text; none when the text cannot be read.
std::optional<int64_t> LegacyTotalScore(std::string_view text) {
  std::optional<JsonValue> object;
  try {
    object = MyJsonUtil::FromJson(text);
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
  if (!object) return std::nullopt;
  const auto it = object->find(UserConf::LEGACY_TOTAL_SCORE_SETTINGS_FIELD);
  // A missing or non-integer field counts as 0, not as none, so the caller still writes a score
  // key and does not look again at the next load.
  const int64_t score = it != object->end() && it->is_number_integer() ? it->get<int64_t>() : 0;
  return std::max<int64_t>(0, score);
}

// A missing source removes the target, so an old value there cannot pass for a copy. The store is
// not saved here; the callers do that once after the last pair.
void CopyOrDelete(std::string_view from, std::string_view to) {
  if (PlayerPrefs::HasKey(from)) {
    PlayerPrefs::SetString(to, PlayerPrefs::GetString(from));
  } else {
    PlayerPrefs::DeleteKey(to);
  }
}

// Main key first, backup second: SaveLocalSnapshot copies left to right, RestoreLocalSnapshot
// right to left. A key that is to take part in both belongs in this table.
constexpr std::pair<std::string_view, std::string_view> kSnapshotPairs[] = {
    {UserConf::GAME_SETTINGS_KEY, UserConf::LOCAL_GAME_SETTINGS_BACKUP_KEY},
    {UserConf::USER_GAMES_KEY, UserConf::LOCAL_USER_GAMES_BACKUP_KEY},
    {UserConf::TOTAL_SCORE_KEY, UserConf::LOCAL_TOTAL_SCORE_BACKUP_KEY},
};

}  // namespace

UserConf& UserConf::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) slot = std::make_unique<UserConf>();
  return *slot;
}

// Destroys the old instance, so references from an earlier Instance() call are invalid afterwards.
// The new one has no settings record and an empty tree.
void UserConf::ResetInstance() { InstanceSlot() = std::make_unique<UserConf>(); }

bool UserConf::IsCloudSyncEnabled() const {
  const OnlineServices& online = OnlineServices::Current();
  return online.HasAccessToken() && !online.IsOfflineSession() && online.IsOnline();
}

GameSettings& UserConf::SettingsOrStandard() { return MyGameSettings ? *MyGameSettings : GameSettings::Standard(); }

// ---- settings ----

GameSettings& UserConf::LoadGameSettings() { return LoadGameSettings(GameSettings::Standard()); }

GameSettings& UserConf::LoadGameSettings(GameSettings& record) {
  const std::string text = PlayerPrefs::GetString(GAME_SETTINGS_KEY, "{}");
  ApplySettingsText(record, text);
  // The older score moves just while no score key exists, so a stored score wins over the settings
  // field: with "40" stored, a field of 99 is ignored. The text search spares a second parse when
  // the field name is absent.
  if (!PlayerPrefs::HasKey(TOTAL_SCORE_KEY) && !IsEmptySettingsText(text) &&
      text.find(LEGACY_TOTAL_SCORE_SETTINGS_FIELD) != std::string::npos) {
    if (const auto legacy = LegacyTotalScore(text)) {
      PlayerPrefs::SetString(TOTAL_SCORE_KEY, std::to_string(*legacy));
      PlayerPrefs::Save();
    }
  }
  // Read after the move above, so a score just moved is seen, and after the settings are applied,
  // so the separate key decides the value.
  record.TotalScore = ReadTotalScoreFromPlayerPrefs();
  MyGameSettings = &record;
  return record;
}

void UserConf::SaveGameSettings() {
  // Without a record GetGameSettingsJson gives "{}", which would replace the stored settings.
  if (!MyGameSettings) return;
  PlayerPrefs::SetString(GAME_SETTINGS_KEY, GetGameSettingsJson());
  PlayerPrefs::Save();
  HandOffToSync();
}

std::string UserConf::GetGameSettingsJson() const {
  if (!MyGameSettings) return "{}";
  return GameSettingsPlayerPrefs::FromGameSettings(*MyGameSettings).ToJson();
}

// ---- total score ----

void UserConf::SaveTotalScore() {
  if (!MyGameSettings) return;
  MyGameSettings->TotalScore = std::max<int64_t>(0, MyGameSettings->TotalScore);
  // Comes after the clamp, so the score in memory is corrected even though neither the store nor
  // synchronisation gets it.
  if (AnonymousUserService::IsAnonymousActive()) return;
  PlayerPrefs::SetString(TOTAL_SCORE_KEY, std::to_string(MyGameSettings->TotalScore));
  PlayerPrefs::Save();
  HandOffToSync();
}

// The score in memory stays. With the key gone, the next LoadGameSettings may again take a score
// from an older settings text.
void UserConf::ClearLocalTotalScoreKey() {
  PlayerPrefs::DeleteKey(TOTAL_SCORE_KEY);
  PlayerPrefs::Save();
}

int64_t UserConf::GetTotalScoreValue() const {
  // Memory wins while a record is set, so the result can differ from the stored score until
  // SaveTotalScore runs.
  return MyGameSettings ? std::max<int64_t>(0, MyGameSettings->TotalScore) : ReadTotalScoreFromPlayerPrefs();
}

int64_t UserConf::ReadTotalScoreFromPlayerPrefs() {
  const auto value = ParseInt64(PlayerPrefs::GetString(TOTAL_SCORE_KEY, "0"));
  return value && *value > 0 ? *value : 0;
}

// ---- saved-games tree ----

StringStore& UserConf::LoadUserGames() {
  const std::string text = PlayerPrefs::GetString(USER_GAMES_KEY);
  if (!text.empty()) Log::Info("USER_GAMES: loading local tree JSON (" + std::to_string(Utf16Length(text)) + " chars).");
  ApplyTreeText(text, false);
  return MyUserGames;
}

bool UserConf::SaveUserGames() {
  // Checked before serialising, and before the key is touched, so a refusal leaves the last good
  // text stored.
  const auto report = StringStoreValidator::Validate(MyUserGames, StringStoreLimits::MaxPathDepth);
  if (report.ExceedsDepthLimit) {
    Log::Warning("USER_GAMES: refusing to save tree; nesting depth " + std::to_string(report.MaxDepth) +
                 " exceeds limit " + std::to_string(StringStoreLimits::MaxPathDepth) +
                 " hierarchy levels. Move or delete deeper folders first.");
    return false;
  }
  if (report.ExceedsVisitLimit) {
    Log::Warning("USER_GAMES: refusing to save tree; it holds more than " +
                 std::to_string(StringStoreLimits::MaxTreeVisitCount) +
                 " entries, root included, which could not be loaded again. Delete some entries first.");
    return false;
  }
  const std::string json = GetUserGamesJson();
  if (json.size() > MyJsonUtil::MaxTextBytes) {
    Log::Warning("USER_GAMES: refusing to save tree; its text of " + std::to_string(json.size()) +
                 " bytes exceeds the limit of " + std::to_string(MyJsonUtil::MaxTextBytes) +
                 " bytes, which could not be loaded again. Delete some games first.");
    return false;
  }
  PlayerPrefs::SetString(USER_GAMES_KEY, json);
  const bool saved = PlayerPrefs::Save();
  // Handed on whatever Save returned; the result tells the caller about the local store alone.
  HandOffToSync();
  return saved;
}

std::string UserConf::GetUserGamesJson() const { return StringStoreJson::ToJson(MyUserGames); }

bool UserConf::ApplyTreeText(std::string_view text, bool received) {
  // An empty text is success and leaves the tree in memory as it is. A caller that wants an empty
  // tree must reset it first, as RestoreLocalSnapshot does.
  if (text.empty()) return true;
  Log::Info("USER_GAMES: deserializing tree JSON (path depth limit " + std::to_string(StringStoreLimits::MaxPathDepth) +
            ", JSON nesting limit " + std::to_string(StringStoreLimits::MaxJsonNestingDepth) + ").");
  std::string error;
  if (!StringStoreJson::TryPopulateFromJson(text, MyUserGames, error)) {
    // Text from the local key is set aside and the key deleted, so the next start does not fail on
    // it again. Received text was never stored, so a refusal leaves key and tree alone.
    if (!received) {
      Log::Warning("USER_GAMES: failed to load saved games tree; resetting to empty. Reason: " + error);
      // One bad byte must not silently cost the player the whole library.
      PlayerPrefs::SetString(USER_GAMES_UNREADABLE_BACKUP_KEY, text);
      Log::Warning("USER_GAMES: the unreadable text (" + std::to_string(text.size()) + " bytes) is kept under " +
                   std::string(USER_GAMES_UNREADABLE_BACKUP_KEY) + ".");
      PlayerPrefs::DeleteKey(USER_GAMES_KEY);
      PlayerPrefs::Save();
      MyUserGames = StringStore();
    }
    ClearOfflineUserGamesCacheIfLoggedIn();
    return false;
  }
  // An accepted tree already passed the depth and size checks of the reader.
  if (received) PlayerPrefs::SetString(USER_GAMES_KEY, text);
  return true;
}

void UserConf::ClearOfflineUserGamesCacheIfLoggedIn() {
  OnlineServices& online = OnlineServices::Current();
  if (const auto user = online.CurrentUser(); user && user->id > 0) online.ClearOfflineUserGames(user->id);
}

// ---- snapshots and received data ----

void UserConf::SaveLocalSnapshot() {
  if (HasLocalSnapshot()) {
    Log::Info("UserConf: the local snapshot taken earlier is kept.");
    return;
  }
  for (const auto& [key, backup] : kSnapshotPairs) CopyOrDelete(key, backup);
  // A separate flag is needed because a device with nothing stored leaves no backup keys, yet its
  // snapshot still counts as held.
  PlayerPrefs::SetInt(LOCAL_SNAPSHOT_HELD_KEY, 1);
  PlayerPrefs::Save();
}

bool UserConf::HasLocalSnapshot() const { return PlayerPrefs::GetInt(LOCAL_SNAPSHOT_HELD_KEY, 0) == 1; }

// Needs a held snapshot: with no backups present, the loop deletes the three main keys.
void UserConf::RestoreLocalSnapshot() {
  for (const auto& [key, backup] : kSnapshotPairs) {
    CopyOrDelete(backup, key);
    PlayerPrefs::DeleteKey(backup);
  }
  PlayerPrefs::DeleteKey(LOCAL_SNAPSHOT_HELD_KEY);
  PlayerPrefs::Save();
  // A key the snapshot lacked means defaults and an empty library, not what the account left in
  // memory (which the next save would otherwise write into the local keys).
  GameSettings::Standard().ApplyPersistedSettingsDefaults();
  MyUserGames = StringStore();
  // Reloads into GameSettings::Standard(), which becomes MyGameSettings even if another record was
  // in use before.
  LoadGameSettings();
  LoadUserGames();
}

// The three parts are handled separately: refused settings do not stop the tree or the score from
// being applied. An empty text is not a refusal but a reset, which deletes the key and restores
// the defaults.
void UserConf::ApplyServerPrefs(std::string_view gameSettingsJson, std::string_view userGamesJson, int64_t totalScore) {
  GameSettings& record = SettingsOrStandard();
  MyGameSettings = &record;
  if (IsEmptySettingsText(gameSettingsJson)) {
    PlayerPrefs::DeleteKey(GAME_SETTINGS_KEY);
    record.ApplyPersistedSettingsDefaults();
    CompleteLoadedSettings(record);
  } else if (ApplySettingsText(record, gameSettingsJson)) {
    // The received text is stored as it came, not serialised again from the record.
    PlayerPrefs::SetString(GAME_SETTINGS_KEY, gameSettingsJson);
  }

  if (IsEmptySettingsText(userGamesJson)) {
    PlayerPrefs::DeleteKey(USER_GAMES_KEY);
    MyUserGames = StringStore();
  } else if (!ApplyTreeText(userGamesJson, true)) {
    Log::Warning("USER_GAMES: rejected server/offline user_games blob; keeping current local tree.");
  }

  // Set after the settings, so the score passed in wins over one the settings step may have left.
  record.TotalScore = std::max<int64_t>(0, totalScore);
  PlayerPrefs::SetString(TOTAL_SCORE_KEY, std::to_string(record.TotalScore));
  PlayerPrefs::Save();
}

void UserConf::ApplyOfflineCacheIfPending() {
  OnlineServices& online = OnlineServices::Current();
  // A profile with id 0 counts as no account.
  if (const auto user = online.CurrentUser(); user && user->id > 0) online.ApplyPendingOfflineCopy(*this, user->id);
}

bool UserConf::TakeChangesNotKeptNotice() {
  // The flag is set just when the notice is given, so a store that loses write access later is
  // still reported. It lives in the instance, so ResetInstance allows the notice again.
  if (changesNotKeptTold_ || PlayerPrefs::Access() == eng::PreferenceAccess::ReadWrite) return false;
  changesNotKeptTold_ = true;
  return true;
}

// Passes the whole service rather than the single change, so callers update memory and the store
// first.
void UserConf::HandOffToSync() {
  OnlineServices& online = OnlineServices::Current();
  if (IsCloudSyncEnabled()) {
    online.PushAll(*this);
  } else if (const auto user = online.CurrentUser(); online.IsLoggedIn() && user) {
    online.SavePendingOfflineCopy(*this, user->id);
  }
}

}  // namespace qm
