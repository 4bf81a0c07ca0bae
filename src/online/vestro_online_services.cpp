/*
 * Forwards the calls of the online seam to the static services and the session singleton that do
 * the work, and holds no state of its own. Account questions go to AuthSession, reachability to
 * the connectivity service, and server calls to the API classes. The server calls hand back a
 * routine for the caller to run and report through onComplete. Where an API answers with its own
 * type, a small lambda turns it into the plainer type the seam promises, so callers don't depend
 * on the API classes.
 */
#include "src/online/vestro_online_services.h"

#include "src/online/anonymous_user_api.h"
#include "src/online/share_link_apis.h"

#include "src/online/auth_session.h"
#include "src/online/user_offline_prefs_cache.h"
#include "src/online/user_prefs_sync_service.h"
#include "src/online/vestro_api_client.h"
#include "src/online/vestro_connectivity_service.h"

namespace qm {

// This host serves the account code only; the connectivity monitor gets its own through
// StartMonitoring.
void VestroOnlineServices::RegisterRoutineHost(eng::Component* host) { AuthRuntime::SetCoroutineHost(host); }

bool VestroOnlineServices::IsLoggedIn() const { return AuthSession::Instance().IsLoggedIn(); }

bool VestroOnlineServices::HasAccessToken() const {
  // A missing token and an empty one both count as no token.
  return !AuthSession::Instance().AccessToken().value_or("").empty();
}

bool VestroOnlineServices::IsOfflineSession() const { return AuthSession::Instance().IsOfflineSession(); }

std::optional<ApiUserProfileResponse> VestroOnlineServices::CurrentUser() const {
  return AuthSession::Instance().CurrentUser();
}

void VestroOnlineServices::SetCurrentUser(std::optional<ApiUserProfileResponse> profile) {
  AuthSession::Instance().SetCurrentUser(std::move(profile));
}

bool VestroOnlineServices::IsOnline() const { return VestroConnectivityService::IsOnline(); }

// Hands out the service's own signal, so subscribers here and those connected directly to the
// service hear the same events.
eng::Signal<bool>& VestroOnlineServices::OnlineStateChanged() { return VestroConnectivityService::OnlineStateChanged(); }

void VestroOnlineServices::StartMonitoring(eng::Component* host) { VestroConnectivityService::StartMonitoring(host); }

void VestroOnlineServices::StopMonitoring() { VestroConnectivityService::StopMonitoring(); }

void VestroOnlineServices::ProbeNow() { VestroConnectivityService::ProbeNow(); }

eng::Routine VestroOnlineServices::PostJson(std::string path, std::string jsonBody,
                                            std::function<void(ApiResult)> onComplete, bool useAuth) {
  return VestroAPIClient::PostJson(std::move(path), std::move(jsonBody), std::move(onComplete), useAuth);
}

eng::Routine VestroOnlineServices::PutScore(std::string installationId, int64_t totalScore,
                                            std::function<void(ApiResult, bool)> onComplete) {
  // The callback is moved into the lambda because the answer comes after this function has
  // returned; a reference to the parameter would dangle by then.
  return AnonymousUserApi::PutScore(
      std::move(installationId), totalScore,
      [onComplete = std::move(onComplete)](ApiResult result, std::optional<ApiAnonymousUserResponse> user) {
        // The bool says whether a user came back with the answer; it isn't taken from the result's
        // success flag. The check before the call matters because calling an empty std::function
        // throws.
        if (onComplete) onComplete(std::move(result), user.has_value());
      });
}

eng::Routine VestroOnlineServices::GetMe(std::string installationId,
                                         std::function<void(ApiResult, std::optional<AnonymousProfile>)> onComplete) {
  return AnonymousUserApi::GetMe(
      std::move(installationId),
      [onComplete = std::move(onComplete)](ApiResult result, std::optional<ApiAnonymousUserResponse> user) {
        std::optional<AnonymousProfile> profile;
        // Copies just the two names and the score. Without a user the profile stays empty, which
        // differs from a profile with a score of 0.
        if (user) profile = AnonymousProfile{user->short_name, user->long_name, user->total_score};
        if (onComplete) onComplete(std::move(result), std::move(profile));
      });
}

eng::Routine VestroOnlineServices::GetUrlShort(std::string id, std::function<void(ApiResult, std::string)> onComplete) {
  return UrlShortsApi::Get(std::move(id), [onComplete = std::move(onComplete)](
                                              ApiResult result, std::optional<UrlShortsApi::FetchResult> found) {
    // An empty string stands for "nothing found", so callers should look at the result to learn
    // why. The same holds for the short id and the game list below.
    if (onComplete) onComplete(std::move(result), found ? found->target : std::string());
  });
}

// Gives the caller nothing to wait on, unlike the two restore calls below, which return a routine.
void VestroOnlineServices::PushAll(UserConf& userConf) { UserPrefsSyncService::PushAll(userConf, nullptr); }

eng::Routine VestroOnlineServices::TrySilentRestoreRoutine(UserConf& userConf) {
  // Only a reference is passed on, so userConf should stay alive until the routine has ended.
  return UserPrefsSyncService::TrySilentRestoreRoutine(userConf);
}

eng::Routine VestroOnlineServices::TryRestoreOnlineSessionRoutine(UserConf& userConf) {
  return UserPrefsSyncService::TryRestoreOnlineSessionRoutine(userConf);
}

eng::Routine VestroOnlineServices::CreateUrlShort(std::string targetQuery,
                                                 std::function<void(ApiResult, std::string)> onComplete) {
  return UrlShortsApi::Create(std::move(targetQuery), [onComplete = std::move(onComplete)](
                                                          ApiResult result, std::optional<UrlShortsApi::CreateResult> made) {
    // Passes on the short id alone, not a full link.
    if (onComplete) onComplete(std::move(result), made ? made->short_id : std::string());
  });
}

eng::Routine VestroOnlineServices::GetGameList(std::string id, std::function<void(ApiResult, std::string)> onComplete) {
  return GameListApi::Get(std::move(id), [onComplete = std::move(onComplete)](
                                             ApiResult result, std::optional<GameListApi::FetchResult> found) {
    // The list crosses the seam as JSON text, so the caller has to parse it again.
    if (onComplete) onComplete(std::move(result), found ? found->list.ToJson() : std::string());
  });
}

void VestroOnlineServices::SavePendingOfflineCopy(UserConf& userConf, int32_t userId) {
  // Offline copies are kept per user id, so save, apply, clear and the pending check must all be
  // given the same id to meet the same copy.
  UserOfflinePrefsCache::SavePending(userConf, userId);
}

void VestroOnlineServices::ClearOfflineUserGames(int32_t userId) { UserOfflinePrefsCache::ClearUserGames(userId); }

void VestroOnlineServices::ApplyPendingOfflineCopy(UserConf& userConf, int32_t userId) {
  UserOfflinePrefsCache::ApplyPendingToUserConf(userConf, userId);
}

bool VestroOnlineServices::HasPendingChanges(int32_t userId) const {
  return UserOfflinePrefsCache::HasPendingChanges(userId);
}

}  // namespace qm
