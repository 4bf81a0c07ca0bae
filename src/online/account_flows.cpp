/*
 * Runs login, logout and anonymous registration as coroutines that wait for server calls and then
 * update the session, the stored identity and the local settings. Login obtains tokens,
 * synchronises the settings and then merges the anonymous player; logout undoes this by clearing
 * the session, restoring the local snapshot and registering the anonymous name again. The order
 * matters, because the snapshot and the anonymous total must be taken before the synchronisation
 * replaces the local data. Answers arrive through callbacks that write into shared_ptr results,
 * which the routines read after their wait.
 */
#include "src/online/account_flows.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/text_util.h"
#include "src/foundation/user_conf.h"
#include "src/online/anonymous_user_api.h"
#include "src/online/api_answer.h"
#include "src/online/auth_session.h"
#include "src/online/user_prefs_sync_service.h"
#include "src/online/vestro_api_client.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/shell/dispatcher_script.h"

namespace qm {

namespace {

using eng::Log;

// Shared by the waiting routine and the callback. `done` is separate from `ok`, so a failed step
// also ends the wait.
struct SyncOutcome {
  bool done = false;
  bool ok = false;
  std::string error;
};

// Starts the import or the pull on the routine host and waits for its callback.
eng::Routine RunSyncStep(UserConf* userConf, bool import, std::shared_ptr<SyncOutcome> outcome) {
  // Holds its own reference to the outcome, so a callback that comes after the waiting routine has
  // gone still writes into live memory.
  auto keep = [outcome](bool ok, std::string error) {
    outcome->done = true;
    outcome->ok = ok;
    outcome->error = std::move(error);
  };
  if (import) {
    UserPrefsSyncService::ImportLocalOnce(*userConf, keep);
  } else {
    UserPrefsSyncService::PullAndApply(*userConf, keep);
  }
  while (!outcome->done) {
    // Without the routine host the callback may not come, so the wait ends here. `ok` is still
    // false then, and LoginRoutine reports a failed step with an empty error text.
    if (!AuthRuntime::CoroutineHost()) co_return;
    co_await eng::NextFrame();
  }
}

// The anonymous total now lives on the server and in the settings record.
void TakeOverAnonymousScore(UserConf& userConf, int64_t total) {
  if (GameSettings* settings = userConf.MyGameSettings) settings->TotalScore = std::max<int64_t>(0, total);
  userConf.ClearLocalTotalScoreKey();
}

// Keeps the record an anonymous-player call delivers. Callbacks and other objects that need
// destroying are named before a co_await, never built in its expression (GCC 12 destroys such
// temporaries twice).
AnonymousUserApi::UserCallback KeepUser(std::shared_ptr<std::optional<ApiAnonymousUserResponse>> into) {
  // Drops the ApiResult: callers tell success from failure by whether a record was delivered.
  return [into](ApiResult, std::optional<ApiAnonymousUserResponse> user) { *into = std::move(user); };
}

void RefreshUpperMenu(DispatcherScript* disp) {
  if (disp && disp->UpperMenuControllerSCR) disp->UpperMenuControllerSCR->RefreshLevelInfo();
}

}  // namespace

eng::Routine AccountFlows::LoginRoutine(DispatcherScript* disp, UserConf* userConf, std::string login,
                                        std::string password, bool stayLoggedIn,
                                        std::function<void(LoginResult)> onDone) {
  LoginResult outcome;
  if (!VestroConnectivityService::IsOnline()) {
    outcome.outcome = LoginOutcome::Offline;
    if (onDone) onDone(std::move(outcome));
    co_return;
  }
  // Spaces around the login name are removed, while the password is sent exactly as typed.
  const std::string trimmed(TrimWhiteSpace(login));
  auto answer = std::make_shared<ApiResult>();
  const ApiLoginRequest request{trimmed, password};
  co_await SendForResult("POST", "/auth/login", request.ToJson(), false, answer);
  const auto tokens = answer->Success ? ApiTokenResponse::FromJson(answer->Body) : std::nullopt;
  // A successful status is not enough: an unreadable body or an empty access token also counts as
  // a failed login.
  if (!tokens || tokens->access_token.empty()) {
    const bool unverified = answer->StatusCode == 403 && answer->ErrorDetail == "EMAIL_NOT_VERIFIED";
    outcome.outcome = unverified ? LoginOutcome::EmailNotVerified : LoginOutcome::Failed;
    outcome.detail = answer->ErrorDetail;
    if (onDone) onDone(std::move(outcome));
    co_return;
  }
  // Reached after the server has accepted the credentials, so a mistyped password is not stored.
  // Logging in without the option also forgets credentials remembered earlier.
  if (stayLoggedIn) {
    StayLoggedInStorage::Save(trimmed, password);
  } else {
    StayLoggedInStorage::Clear();
  }
  AuthSession& session = AuthSession::Instance();
  session.SetTokens(tokens->access_token, tokens->refresh_token, stayLoggedIn);
  session.ExitOfflineSession();

  co_await UserPrefsSyncService::FetchCurrentUserRoutine();
  // The anonymous total lives in the settings record until the pull replaces it.
  std::optional<int64_t> anonymousTotal;
  if (AnonymousUserService::IsRegistered() && userConf->MyGameSettings) anonymousTotal = userConf->GetTotalScoreValue();
  // Taken before the import or pull, because LogoutRoutine restores this snapshot; saved later, it
  // would hold the account's data instead of the device's.
  userConf->SaveLocalSnapshot();
  // Read once before the step runs, so a failure below is reported for the step that was really
  // started, even if the flag changes meanwhile.
  const bool import = session.PendingLocalImport();
  auto sync = std::make_shared<SyncOutcome>();
  co_await RunSyncStep(userConf, import, sync);
  // A failed step does not undo the login: the merge still runs and the outcome is LoggedIn with
  // one of these flags set.
  if (!sync->ok) {
    (import ? outcome.importFailed : outcome.syncFailed) = true;
    outcome.syncError = sync->error;
  }
  co_await MergeAnonymousIntoAccountRoutine(userConf, anonymousTotal);
  if (disp) co_await disp->ShowAccountAgreementIfNeeded();
  RefreshUpperMenu(disp);
  outcome.outcome = LoginOutcome::LoggedIn;
  if (onDone) onDone(std::move(outcome));
}

eng::Routine AccountFlows::LogoutRoutine(DispatcherScript* disp, UserConf* userConf, std::function<void(bool)> onDone) {
  if (!VestroConnectivityService::IsOnline()) {
    if (onDone) onDone(false);
    co_return;
  }
  AuthSession& session = AuthSession::Instance();
  if (const std::string refresh = session.RefreshToken().value_or(""); !refresh.empty()) {
    const ApiRefreshRequest request{refresh};
    auto ignored = std::make_shared<ApiResult>();
    // The answer is not looked at, so the local logout goes on even when the server rejects the
    // token.
    co_await SendForResult("POST", "/auth/logout", request.ToJson(), false, ignored);
  }
  // Comes before the new anonymous registration, which returns at once while the session is logged
  // in.
  session.Clear();
  session.SetPendingLocalImport(false);
  StayLoggedInStorage::Clear();
  UserAgreementService::ClearLocalAcceptance();
  UserPrefsSyncService::ClearPushBlock();
  if (disp) {
    disp->RestoreLocalSnapshotAndApplyLanguage();
  } else {
    userConf->RestoreLocalSnapshot();
  }
  co_await ReRegisterAnonymousAfterLogoutRoutine(userConf);
  RefreshUpperMenu(disp);
  if (onDone) onDone(true);
}

eng::Routine AccountFlows::MergeAnonymousIntoAccountRoutine(UserConf* userConf, std::optional<int64_t> anonymousTotal) {
  const std::string id = AnonymousUserService::InstallationId();
  if (id.empty()) co_return;
  // Without a registration no score is sent, but the merge is still requested; a 404 answer to it
  // is passed over without a warning.
  if (AnonymousUserService::IsRegistered() && userConf->MyGameSettings && VestroConnectivityService::IsOnline()) {
    // Not the account's total, which the pull has just put locally: that would overwrite the
    // anonymous player's on the server and the merge would move nothing.
    co_await AnonymousUserApi::PutScore(id, anonymousTotal.value_or(userConf->GetTotalScoreValue()), nullptr);
  }
  auto merged = std::make_shared<ApiResult>();
  eng::Routine merge = AnonymousUserApi::Merge(
      id, [merged](ApiResult result, std::optional<ApiUserPrefsResponse>) { *merged = std::move(result); });
  co_await std::move(merge);
  if (merged->Success) {
    if (merged->Body.empty()) co_return;
    const auto prefs = UserPrefsSyncService::ReadPrefsAnswer(merged->Body);
    if (!prefs) {
      Log::Warning("Anonymous merge failed: unreadable answer");
      co_return;
    }
    // The prefs are applied before the registration is cleared. After an unreadable answer or an
    // error the registration stays, so a later login still sends the anonymous score and tries the
    // merge again.
    userConf->ApplyServerPrefs(prefs->game_settings, prefs->user_games, prefs->total_score);
    AnonymousUserService::ClearRegistrationAfterMerge();
    userConf->ClearLocalTotalScoreKey();
  } else if (merged->StatusCode != 404) {
    Log::Warning("Anonymous merge failed: " +
                 (merged->ErrorDetail.empty() ? std::to_string(merged->StatusCode) : merged->ErrorDetail));
  }
}

eng::Routine AccountFlows::ReRegisterAnonymousAfterLogoutRoutine(UserConf* userConf) {
  if (AuthSession::Instance().IsLoggedIn() || !VestroConnectivityService::IsOnline()) co_return;
  const std::string shortName = AnonymousUserService::ShortName();
  // An empty short name means there is no anonymous name to register again.
  if (shortName.empty()) co_return;
  auto got = std::make_shared<std::optional<ApiAnonymousUserResponse>>();
  eng::Routine request = AnonymousUserApi::Register(AnonymousUserService::EnsureInstallationId(), shortName, KeepUser(got));
  co_await std::move(request);
  if (!*got) co_return;
  AnonymousUserService::ApplyRegistration((*got)->short_name, (*got)->long_name);
  TakeOverAnonymousScore(*userConf, (*got)->total_score);
}

eng::Routine AccountFlows::RegisterAnonymousRoutine(DispatcherScript* disp, UserConf* userConf, std::string shortName,
                                                    std::function<void(bool)> onDone) {
  const std::string id = AnonymousUserService::EnsureInstallationId();
  auto got = std::make_shared<std::optional<ApiAnonymousUserResponse>>();
  eng::Routine request = AnonymousUserApi::Register(id, shortName, KeepUser(got));
  co_await std::move(request);
  if (!*got) {
    if (onDone) onDone(false);
    co_return;
  }
  AnonymousUserService::ApplyRegistration((*got)->short_name, (*got)->long_name);
  RefreshUpperMenu(disp);
  // Reading deletes the key, so this waits until the registration has succeeded; after a failed
  // one the old score is still there for the next attempt.
  const int64_t legacy = ReadAndClearLegacyLocalScore();
  int64_t total = std::max<int64_t>(0, (*got)->total_score);
  // The higher score wins. With 50 on the server and 120 kept here, 120 is uploaded and the total
  // comes from the answer, or stays 120 if the upload brings no record. With 200 on the server
  // nothing is uploaded.
  if (total < legacy) {
    auto uploaded = std::make_shared<std::optional<ApiAnonymousUserResponse>>();
    eng::Routine upload = AnonymousUserApi::PutScore(id, legacy, KeepUser(uploaded));
    co_await std::move(upload);
    total = *uploaded ? (*uploaded)->total_score : legacy;
  }
  TakeOverAnonymousScore(*userConf, total);
  // Started, not awaited, so `onDone` does not wait for the competition display to refresh.
  if (disp) disp->StartRoutine(disp->RefreshCompetitionUiRoutine());
  if (onDone) onDone(true);
}

int64_t AccountFlows::ReadAndClearLegacyLocalScore() {
  // A missing key gives 0, which cannot exceed the total in RegisterAnonymousRoutine, so nothing
  // is uploaded.
  if (!eng::PlayerPrefs::HasKey(UserConf::TOTAL_SCORE_KEY)) return 0;
  const int64_t score = UserConf::ReadTotalScoreFromPlayerPrefs();
  eng::PlayerPrefs::DeleteKey(UserConf::TOTAL_SCORE_KEY);
  eng::PlayerPrefs::Save();
  return score;
}

}  // namespace qm
