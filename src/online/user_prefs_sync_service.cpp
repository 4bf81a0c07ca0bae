/*
 * Moves three values, the settings, the saved games and the total score, between the configuration
 * in use and the account. The functions share two process-wide states: a flag that holds uploads
 * back and a queue that keeps PushAll to one running loop. Saves go up through PushLoop, while the
 * offline copy and the import go through UploadAndApply, which also applies the answer. Downloads
 * end in PullAndApplyRoutine, which sets or lifts the flag depending on whether the answer could
 * be read. A silent start takes the local snapshot first, then logs in, fetches the profile and
 * pulls, because the pull replaces the values in use.
 */
#include "src/online/user_prefs_sync_service.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/user_conf.h"
#include "src/online/anonymous_user_api.h"
#include "src/online/api_answer.h"
#include "src/online/auth_session.h"
#include "src/online/user_offline_prefs_cache.h"
#include "src/online/vestro_api_client.h"
#include "src/shell/dispatcher_script.h"

namespace qm {

namespace {

using eng::Log;

// One flag for the process, created at first use. A failed pull sets it, and so does a restore cut
// off with a token in place; a readable pull, a successful UploadAndApply or ClearPushBlock takes
// it back.
bool& BlockedSlot() {
  static bool blocked = false;
  return blocked;
}

eng::Component* HostOrWarn() {
  eng::Component* host = AuthRuntime::CoroutineHost();
  if (!host) Log::Warning("UserPrefsSyncService: no coroutine host set.");
  return host;
}

// The fallback keeps a failure callback from getting an empty text when the answer carried no
// detail.
std::string DetailOr(const ApiResult& result, const char* fallback) {
  return result.ErrorDetail.empty() ? std::string(fallback) : result.ErrorDetail;
}

// The server looked at the request and said no; anything else (no answer, a server fault) may
// pass on a later try.
bool IsRefusal(const ApiResult& result) {
  // During a silent start a 401 ends the session, while a 500, or a 200 without tokens, leads to
  // the offline session.
  return result.StatusCode == 400 || result.StatusCode == 401 || result.StatusCode == 403;
}

// A missing token and an empty one count the same. An offline session can have a user without a
// usable token, which is why PushOfflineCache asks about that session separately.
bool HasToken() { return !AuthSession::Instance().AccessToken().value_or("").empty(); }

// Zero stands for no known user. It never passes as an account: PushOfflineCache turns down ids of
// zero or less, and FetchCurrentUserRoutine stores positive ones only.
int32_t CurrentUserId() {
  const auto& user = AuthSession::Instance().CurrentUser();
  return user ? user->id : 0;
}

// The restore routines pass a null callback, and calling an empty std::function would throw, so
// the test is made here.
void Deliver(const UserPrefsSyncService::ResultCallback& onComplete, bool ok, std::string error) {
  if (onComplete) onComplete(ok, std::move(error));
}

// The language of the settings in use, normalised.
std::string LanguageBeforePull(const UserConf& userConf) {
  // The record in use comes first; the standard settings fill in when there is no record or its
  // code is empty.
  const GameSettings* record = userConf.MyGameSettings;
  std::string code = record ? record->LanguageCode : std::string();
  if (code.empty()) code = GameSettings::Standard().LanguageCode;
  return GameSettings::NormalizeLanguageCode(code);
}

// Enters the offline session from the stored profile, when there is one, with its pending copy.
void StartOffline(UserConf& userConf, const ApiResult& result, const char* what) {
  Log::Warning(std::string("UserPrefsSyncService: silent ") + what + " got no usable answer (status " +
               std::to_string(result.StatusCode) + "); the login is kept.");
  // The remembered credentials are not touched on this path, so they are still there for a later
  // start.
  AuthSession::Instance().EnterOfflineSession();
  userConf.ApplyOfflineCacheIfPending();
}

// The language and the interface style of the settings now in use.
void ApplyLanguageAndStyle(const UserConf& userConf) {
  const GameSettings* settings = userConf.MyGameSettings;
  if (!settings) return;
  // The cast gives null for a missing host or one of another type; then the language step is
  // skipped and the style is still applied.
  if (auto* disp = dynamic_cast<DispatcherScript*>(AuthRuntime::CoroutineHost())) {
    disp->ApplyLanguage(settings->LanguageCode, false);
  }
  KolvuUiStyleProvider::ApplyFromGameSettings(*settings);
  KolvuUiStyleProvider::ApplyAndRefresh();
}

// The body of a values upload; a text that cannot be written gives none.
std::optional<std::string> ValuesBody(const UserConf& userConf) {
  // Callers must test the result. Without a body PushLoop reports false, ImportLocalOnce reports
  // an error, and PullAndApplyRoutine goes on without its upload.
  auto body = UserPrefsSyncService::SyncedValues(userConf).ToJson();
  if (!body) Log::Warning("UserPrefsSyncService: the local values cannot be written as JSON; nothing is sent.");
  return body;
}

// One upload at a time: answers may come back in any order, and the server keeps the last one to
// arrive, so saves made while one is under way are sent together, with the values of then, after it.
struct PushQueue {
  // Set by PushAll before the loop starts; while it is true, further calls join the queue and
  // start no second loop.
  bool running = false;
  // Set when a save arrives during an upload, and asks the loop for one more round.
  bool again = false;
  // Callbacks for the next round; an entry may be empty, as PushAll accepts a call without a
  // callback.
  std::vector<UserPrefsSyncService::DoneCallback> waiting;
};

PushQueue& Pushes() {
  static PushQueue queue;
  return queue;
}

// Frees the queue however the loop ends (also when its host goes away).
struct PushLoopGuard {
  // Runs when the coroutine's frame is destroyed, so a loop stopped in the middle of a request
  // does not leave `running` set, which would keep later uploads from starting.
  ~PushLoopGuard() {
    Pushes().running = false;
    Pushes().again = false;
  }
};

// Each round sends the values as they are at its start and reports to the callbacks it took. Saves
// made during the first upload, however many, add a single further one. The configuration is held
// by pointer across the awaits, so it must outlive the loop.
eng::Routine PushLoop(UserConf* userConf) {
  const PushLoopGuard guard;
  PushQueue& queue = Pushes();
  do {
    // Cleared before the values are read: a save made later may be missing from this body, and it
    // sets the flag again.
    queue.again = false;
    // Taking the list out separates this round's callbacks from those that arrive during the
    // await, whose saves this body does not cover.
    const std::vector<UserPrefsSyncService::DoneCallback> callbacks = std::move(queue.waiting);
    // A moved-from vector has unspecified contents, so it is emptied before new entries are added.
    queue.waiting.clear();
    bool ok = false;
    if (const auto body = ValuesBody(*userConf)) {
      auto result = std::make_shared<ApiResult>();
      co_await SendForResult("PUT", UserPrefsSyncService::PrefsPath(""), *body, true, result);
      ok = result->Success;
    }
    for (const auto& callback : callbacks) {
      // A callback may call PushAll itself: `running` is still true, so that call joins the queue
      // for another round and leaves the list being walked alone.
      if (callback) callback(ok);
    }
  } while (queue.again && HasToken() && !UserPrefsSyncService::PushesBlocked());
  // Entries are left here when a save came in during the upload but the token went away or a pull
  // failed meanwhile. They had no upload of their own, so they hear false.
  const std::vector<UserPrefsSyncService::DoneCallback> unsent = std::move(queue.waiting);
  queue.waiting.clear();
  for (const auto& callback : unsent) {
    if (callback) callback(false);
  }
}

// Uploads the values (the import when `import`); the answer is the account's values, applied here
// after `onSuccess`.
void UploadAndApply(eng::Component* host, UserConf* conf, bool import, const std::string& body, const char* failure,
                    std::function<void()> onSuccess, UserPrefsSyncService::ResultCallback onComplete) {
  // The answer comes after this function has returned, so the callbacks are moved into the lambda.
  // `conf` and `failure` remain plain pointers: the configuration must outlive the request, and
  // both callers pass a string literal.
  auto done = [conf, failure, onSuccess = std::move(onSuccess), onComplete = std::move(onComplete)](ApiResult result) {
    if (!result.Success) {
      // Nothing else changes on a failure, so the offline copy or the import mark stays for
      // another try.
      Deliver(onComplete, false, DetailOr(result, failure));
      return;
    }
    // The offline copy is dropped, or the import mark removed, only once the server has confirmed
    // the upload.
    onSuccess();
    // The account now holds the values this device sent, so the reason for holding uploads back is
    // gone.
    BlockedSlot() = false;
    // An unreadable answer does not turn the upload into a failure; the device keeps the values it
    // has.
    if (const auto prefs = UserPrefsSyncService::ReadPrefsAnswer(result.Body)) {
      UserPrefsSyncService::ApplyReceived(*conf, *prefs);
    }
    Deliver(onComplete, true, "");
  };
  host->StartRoutine(import ? VestroAPIClient::PostJson(UserPrefsSyncService::PrefsPath("/import-local"), body, done, true)
                            : VestroAPIClient::PutJson(UserPrefsSyncService::PrefsPath(""), body, done, true));
}

}  // namespace

// The two texts travel as JSON strings, not as nested objects: settings of {"a":1} go out as
// "{\"a\":1}". An exception from the JSON writer becomes an empty result.
std::optional<std::string> ApiUserPrefsUpdateRequest::ToJson() const {
  try {
    return MyJsonUtil::ToJson(
        JsonValue{{"game_settings", game_settings}, {"user_games", user_games}, {"total_score", total_score}});
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string ApiLoginRequest::ToJson() const {
  try {
    return MyJsonUtil::ToJson(JsonValue{{"login", login}, {"password", password}});
  } catch (const std::exception&) {
    // Text that is not UTF-8 cannot be a valid login; the server refuses the empty one.
    return MyJsonUtil::ToJson(JsonValue{{"login", ""}, {"password", ""}});
  }
}

// The suffix goes before the query: with the application code quelmira an empty one gives
// "/users/me/prefs?app=quelmira".
std::string UserPrefsSyncService::PrefsPath(std::string_view suffix) {
  return "/users/me/prefs" + std::string(suffix) + "?" + AppQuery();
}

// The order must follow the members of the struct. The first two are both strings, so swapping
// them would still compile and send each under the other's name.
ApiUserPrefsUpdateRequest UserPrefsSyncService::SyncedValues(const UserConf& userConf) {
  return {userConf.GetGameSettingsJson(), userConf.GetUserGamesJson(), userConf.GetTotalScoreValue()};
}

// Presence and kind are checked before the body is parsed into the response. {"total_score":5}
// gives none because two members are missing, and a score of "9" gives none because it is a
// string.
std::optional<ApiUserPrefsResponse> UserPrefsSyncService::ReadPrefsAnswer(std::string_view body) {
  const auto object = ReadAnswerObject(body);
  if (!object) return std::nullopt;
  const auto settings = object->find("game_settings");
  const auto games = object->find("user_games");
  const auto score = object->find("total_score");
  if (settings == object->end() || !settings->is_string() || games == object->end() || !games->is_string() ||
      score == object->end() || !score->is_number_integer()) {
    return std::nullopt;
  }
  return ApiUserPrefsResponse::FromJson(body);
}

// Exactly these two texts count as no settings. An object with any member brings its own language.
bool UserPrefsSyncService::ShouldPreserveLocalLanguage(std::string_view gameSettingsJson) {
  return gameSettingsJson.empty() || gameSettingsJson == "{}";
}

bool UserPrefsSyncService::PushesBlocked() { return BlockedSlot(); }

void UserPrefsSyncService::ClearPushBlock() { BlockedSlot() = false; }

// ---- uploads ----

void UserPrefsSyncService::PushAll(UserConf& userConf, DoneCallback onComplete) {
  // This path ends without calling `onComplete`, unlike the blocked one below, which reports
  // false.
  if (!HasToken() || AuthSession::Instance().IsOfflineSession()) return;
  if (PushesBlocked()) {
    // The account's copy was never read in this session; keep the change for the reconnection.
    Log::Warning("UserPrefsSyncService: upload held back until the account's data has been read.");
    // Stored under the user's id, the key by which PushOfflineCache later looks it up.
    UserOfflinePrefsCache::SavePending(userConf, CurrentUserId());
    if (onComplete) onComplete(false);
    return;
  }
  eng::Component* host = HostOrWarn();
  if (!host) return;
  PushQueue& queue = Pushes();
  // Queued before `running` is tested, so the callback is kept whether this call starts the loop
  // or joins it.
  queue.waiting.push_back(std::move(onComplete));
  if (queue.running) {
    queue.again = true;
    return;
  }
  // Set before the loop starts, so a PushAll reached from inside it finds the queue taken.
  queue.running = true;
  host->StartRoutine(PushLoop(&userConf));
}

void UserPrefsSyncService::PushOfflineCache(UserConf& userConf, int32_t userId, ResultCallback onComplete) {
  const AuthSession& session = AuthSession::Instance();
  // Needs a token or an offline session with a known user, and a positive id in either case; a
  // token with id 0 is reported as "Not logged in".
  if (!(HasToken() || (session.IsOfflineSession() && session.CurrentUser())) || userId <= 0) {
    Deliver(onComplete, false, "Not logged in");
    return;
  }
  eng::Component* host = HostOrWarn();
  if (!host) return;
  // The values in use are the base, and each one with a pending copy is replaced by it. If only
  // the settings were changed offline, the games and the score still go up from the configuration.
  ApiUserPrefsUpdateRequest values = SyncedValues(userConf);
  std::string text;
  if (UserOfflinePrefsCache::TryGetPendingGameSettings(userId, text)) values.game_settings = text;
  if (UserOfflinePrefsCache::TryGetPendingUserGames(userId, text)) values.user_games = text;
  if (int64_t score = 0; UserOfflinePrefsCache::TryGetPendingTotalScore(userId, score)) values.total_score = score;
  const auto body = values.ToJson();
  if (!body) {
    Deliver(onComplete, false, "Failed to sync offline cache");
    return;
  }
  // The id is captured by value, so the copy that is cleared belongs to the account named in the
  // call.
  UploadAndApply(host, &userConf, false, *body, "Failed to sync offline cache",
                 [userId] { UserOfflinePrefsCache::Clear(userId); }, std::move(onComplete));
}

void UserPrefsSyncService::ImportLocalOnce(UserConf& userConf, ResultCallback onComplete) {
  if (!AuthSession::Instance().IsLoggedIn()) {
    Deliver(onComplete, false, "Not logged in");
    return;
  }
  eng::Component* host = HostOrWarn();
  if (!host) return;
  const auto body = ValuesBody(userConf);
  if (!body) {
    Deliver(onComplete, false, "Import failed");
    return;
  }
  // The mark is not tested here; a success clears it and a failure leaves it as it was.
  UploadAndApply(host, &userConf, true, *body, "Import failed",
                 [] { AuthSession::Instance().SetPendingLocalImport(false); }, std::move(onComplete));
}

// ---- downloads ----

void UserPrefsSyncService::PullAndApply(UserConf& userConf, ResultCallback onComplete) {
  if (!AuthSession::Instance().IsLoggedIn()) {
    Deliver(onComplete, false, "Not logged in");
    return;
  }
  if (eng::Component* host = HostOrWarn()) host->StartRoutine(PullAndApplyRoutine(&userConf, std::move(onComplete)));
}

// ApplyLanguageAndStyle reads the record in use, so the received values have to be in place first.
void UserPrefsSyncService::ApplyReceived(UserConf& userConf, const ApiUserPrefsResponse& prefs) {
  userConf.ApplyServerPrefs(prefs.game_settings, prefs.user_games, prefs.total_score);
  ApplyLanguageAndStyle(userConf);
}

eng::Routine UserPrefsSyncService::PullAndApplyRoutine(UserConf* userConf, ResultCallback onComplete) {
  // Read before the request, since applying the answer may replace the language that a new account
  // is to keep.
  const std::string language = LanguageBeforePull(*userConf);
  auto result = std::make_shared<ApiResult>();
  co_await SendForResult("GET", PrefsPath(""), "", true, result);
  const auto prefs = result->Success ? ReadPrefsAnswer(result->Body) : std::nullopt;
  if (!prefs) {
    // Reached for a failed request and for a 200 whose body ReadPrefsAnswer turns down. No local
    // value has been changed at this point.
    BlockedSlot() = true;
    Log::Warning("UserPrefsSyncService: the account's data could not be read (status " +
                 std::to_string(result->StatusCode) + "); uploads wait for the next successful read.");
    // A success with an unreadable body has no server error to quote, so the fixed text is given.
    Deliver(onComplete, false, result->Success ? "Failed to load prefs" : DetailOr(*result, "Failed to load prefs"));
    co_return;
  }
  // Lifted before the save below, because an upload asked for while the flag is set goes to the
  // offline copy instead.
  BlockedSlot() = false;
  const bool keepLanguage = ShouldPreserveLocalLanguage(prefs->game_settings);
  userConf->ApplyServerPrefs(prefs->game_settings, prefs->user_games, prefs->total_score);
  if (keepLanguage && userConf->MyGameSettings) {
    // A new account has no settings yet: it starts with this device's language and values.
    userConf->MyGameSettings->LanguageCode = language;
    userConf->SaveGameSettings();
    if (const auto body = ValuesBody(*userConf)) {
      auto ignored = std::make_shared<ApiResult>();
      // The outcome is not looked at: the pull has succeeded by then, and a later upload carries
      // all three values again.
      co_await SendForResult("PUT", PrefsPath(""), *body, true, ignored);
    }
  }
  // Comes after the language has been put back. With the device in "de" and account settings of
  // "{}", the interface stays in "de".
  ApplyLanguageAndStyle(*userConf);
  Deliver(onComplete, true, "");
}

// ---- session restore ----

eng::Routine UserPrefsSyncService::TrySilentRestoreRoutine(UserConf& userConf) {
  // Three sources are tried in order, and the first one found decides: a stored offline session,
  // remembered credentials, then a persisted refresh token.
  AuthSession& session = AuthSession::Instance();
  session.LoadOfflineSessionIfNeeded();
  // No request is made here; TryRestoreOnlineSessionRoutine takes such a session online later.
  if (session.IsOfflineSession()) {
    userConf.ApplyOfflineCacheIfPending();
    co_return;
  }
  std::string login;
  std::string password;
  if (StayLoggedInStorage::TryLoad(login, password)) {
    // Must come before the login: the pull replaces the values in use, and a refusal puts the
    // device's data back from this snapshot.
    userConf.SaveLocalSnapshot();
    // Braced temporaries stay out of co_await expressions (GCC 12 destroys them twice).
    const ApiLoginRequest request{login, password};
    co_await RunWithTimeout(SilentLoginRoutine(&userConf, "/auth/login", request.ToJson(), true),
                            SilentRestoreTimeoutSeconds);
    co_return;
  }
  session.LoadPersistedRefreshToken();
  const std::string refresh = session.RefreshToken().value_or("");
  // Nothing to restore, so the values in use stay and no snapshot is taken.
  if (refresh.empty()) co_return;
  userConf.SaveLocalSnapshot();
  const ApiRefreshRequest request{refresh};
  co_await RunWithTimeout(SilentLoginRoutine(&userConf, "/auth/refresh", request.ToJson(), false),
                          SilentRestoreTimeoutSeconds);
}

// Shared by the password login and the token refresh; `credentials` chooses the log wording and
// whether a refusal also removes the remembered login. Path and body are taken by value because
// they must survive the suspensions.
eng::Routine UserPrefsSyncService::SilentLoginRoutine(UserConf* userConf, std::string path, std::string body,
                                                      bool credentials) {
  auto result = std::make_shared<ApiResult>();
  co_await SendForResult("POST", std::move(path), std::move(body), false, result);
  const char* what = credentials ? "login" : "session refresh";
  const auto tokens = result->Success ? ApiTokenResponse::FromJson(result->Body) : std::nullopt;
  if (tokens && !tokens->access_token.empty()) {
    // Stored before CompleteSilentLogin, whose requests are sent as the logged-in user.
    AuthSession::Instance().SetTokens(tokens->access_token, tokens->refresh_token, true);
    AuthSession::Instance().ExitOfflineSession();
    co_await CompleteSilentLogin(userConf);
    co_return;
  }
  // A 200 without tokens ends here too, since 200 is not among the refusing codes.
  if (!IsRefusal(*result)) {
    StartOffline(*userConf, *result, what);
    co_return;
  }
  Log::Info(std::string("UserPrefsSyncService: silent ") + what + " refused (status " +
            std::to_string(result->StatusCode) + "); the session is cleared.");
  // A refused refresh token says nothing about a remembered password, so the password goes only
  // when it was itself refused.
  if (credentials) StayLoggedInStorage::Clear();
  AuthSession::Instance().Clear();
  // Without the account the device goes back to its own data, as at a logout.
  if (userConf->HasLocalSnapshot()) userConf->RestoreLocalSnapshot();
}

eng::Routine UserPrefsSyncService::FetchCurrentUserRoutine() {
  auto result = std::make_shared<ApiResult>();
  co_await SendForResult("GET", "/users/me", "", true, result);
  if (!result->Success) co_return;
  // An id of zero or less counts as no profile, because offline copies are kept by user id.
  if (auto profile = ApiUserProfileResponse::FromJson(result->Body); profile && profile->id > 0) {
    AuthSession::Instance().SetCurrentUser(std::move(profile));
  }
}

eng::Routine UserPrefsSyncService::CompleteSilentLogin(UserConf* userConf) {
  // The profile comes first: should the pull fail, later saves are stored under this user's id.
  co_await FetchCurrentUserRoutine();
  co_await PullAndApplyRoutine(userConf, nullptr);
}

// Starts the routine on the host and looks at it once a frame, so the wait can run past the limit
// by up to one frame. Without a host the routine is never started.
eng::Routine UserPrefsSyncService::RunWithTimeout(eng::Routine routine, double seconds) {
  eng::Component* host = HostOrWarn();
  if (!host) co_return;
  const eng::RoutineHandle handle = host->StartRoutine(std::move(routine));
  const double deadline = eng::Time::realtimeSinceStartup() + seconds;
  while (handle.IsRunning()) {
    if (eng::Time::realtimeSinceStartup() >= deadline) {
      // Stopping it keeps a late answer from being applied after startup has moved on.
      host->StopRoutine(handle);
      Log::Warning("UserPrefsSyncService: silent restore timed out; continuing startup.");
      // Cut off after the login, the account's data may not have been read: that is a failed pull.
      if (HasToken()) BlockedSlot() = true;
      co_return;
    }
    co_await eng::NextFrame();
  }
}

eng::Routine UserPrefsSyncService::TryRestoreOnlineSessionRoutine(UserConf& userConf) {
  AuthSession& session = AuthSession::Instance();
  UserConf* conf = &userConf;
  if (!session.IsOfflineSession()) {
    // Online all along, but the account's data was never read: read it now, unless changes made
    // meanwhile wait for the player's choice.
    if (PushesBlocked() && HasToken() && !UserOfflinePrefsCache::HasPendingChanges(CurrentUserId())) {
      co_await PullAndApplyRoutine(conf, nullptr);
    }
    co_return;
  }
  session.LoadPersistedRefreshToken();
  const std::string refresh = session.RefreshToken().value_or("");
  if (refresh.empty()) co_return;
  auto result = std::make_shared<ApiResult>();
  const ApiRefreshRequest request{refresh};
  co_await SendForResult("POST", "/auth/refresh", request.ToJson(), false, result);
  const auto tokens = result->Success ? ApiTokenResponse::FromJson(result->Body) : std::nullopt;
  // Any failure leaves the offline session and the stored login as they are, even a refusal, which
  // at a silent start would clear them.
  if (!tokens || tokens->access_token.empty()) co_return;
  session.SetTokens(tokens->access_token, tokens->refresh_token, true);
  session.ExitOfflineSession();
  // If the profile cannot be read, the offline session's user stays, so the test below still has
  // an id to look up.
  co_await FetchCurrentUserRoutine();
  // A pull now would replace the waiting changes with the account's values; they are left for
  // PushOfflineCache.
  if (UserOfflinePrefsCache::HasPendingChanges(CurrentUserId())) co_return;
  co_await PullAndApplyRoutine(conf, nullptr);
}

}  // namespace qm
