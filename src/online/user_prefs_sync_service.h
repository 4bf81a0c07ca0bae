#pragma once

// Moves a logged-in player's settings, saved-games tree and total score between the device and the
// account on the server: uploads after local changes, downloads and applies the account's copy
// after a login, uploads the device's data once after a registration, and restores the session
// silently at start and when the server becomes reachable again. Routines run on the routine host
// of AuthRuntime; without one, nothing starts and nothing is called back.
//
// A download that failed blocks uploads until one succeeds: until then the device may hold its own
// or a stale copy, and uploading it would overwrite the account's. Saves made meanwhile go to the
// account's offline copy, which is offered for upload at the next reconnection.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"
#include "src/online/anonymous_user_api.h"

namespace qm {

class UserConf;

// The three synced values, as sent.
struct ApiUserPrefsUpdateRequest {
  std::string game_settings;
  std::string user_games;
  int64_t total_score = 0;
  // None when a text cannot be written as JSON.
  std::optional<std::string> ToJson() const;
};
using ApiImportLocalPrefsRequest = ApiUserPrefsUpdateRequest;

struct ApiLoginRequest {
  std::string login;
  std::string password;
  std::string ToJson() const;
};

class UserPrefsSyncService {
 public:
  using DoneCallback = std::function<void(bool)>;
  using ResultCallback = std::function<void(bool ok, std::string error)>;

  static constexpr double SilentRestoreTimeoutSeconds = 45.0;

  // "/users/me/prefs" + suffix + "?app=" and the escaped application code.
  static std::string PrefsPath(std::string_view suffix);
  // The values of `userConf` as they are sent.
  static ApiUserPrefsUpdateRequest SyncedValues(const UserConf& userConf);
  // A prefs answer with all three members of the right kind; none otherwise, so a partial answer
  // never wipes what the device holds.
  static std::optional<ApiUserPrefsResponse> ReadPrefsAnswer(std::string_view body);

  // One upload at a time; saves made meanwhile go up together once it has ended, with the values
  // of then, so the server never ends with an older state than the device's.
  static void PushAll(UserConf& userConf, DoneCallback onComplete);
  static void PullAndApply(UserConf& userConf, ResultCallback onComplete);
  static void PushOfflineCache(UserConf& userConf, int32_t userId, ResultCallback onComplete);
  static void ImportLocalOnce(UserConf& userConf, ResultCallback onComplete);
  static eng::Routine TrySilentRestoreRoutine(UserConf& userConf);
  static eng::Routine TryRestoreOnlineSessionRoutine(UserConf& userConf);
  static bool ShouldPreserveLocalLanguage(std::string_view gameSettingsJson);

  // The body of PullAndApply, for routines that wait for it; `onComplete` may be null.
  static eng::Routine PullAndApplyRoutine(UserConf* userConf, ResultCallback onComplete);
  // GET "/users/me"; a readable profile becomes the current user, a failure keeps the previous one.
  static eng::Routine FetchCurrentUserRoutine();
  // Applies received values with the language and style they carry.
  static void ApplyReceived(UserConf& userConf, const ApiUserPrefsResponse& prefs);

  // Uploads wait for a successful download.
  static bool PushesBlocked();
  // Uploads go out again (a logout; tests).
  static void ClearPushBlock();

 private:
  static eng::Routine SilentLoginRoutine(UserConf* userConf, std::string path, std::string body, bool credentials);
  static eng::Routine CompleteSilentLogin(UserConf* userConf);
  static eng::Routine RunWithTimeout(eng::Routine routine, double seconds);
};

}  // namespace qm
