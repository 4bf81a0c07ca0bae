#include "src/online/vestro_online_services.h"

#include "src/online/auth_session.h"
#include "src/online/user_offline_prefs_cache.h"
#include "src/online/vestro_api_client.h"
#include "src/online/vestro_connectivity_service.h"

namespace qm {

void VestroOnlineServices::RegisterRoutineHost(eng::Component* host) { AuthRuntime::SetCoroutineHost(host); }

bool VestroOnlineServices::IsLoggedIn() const { return AuthSession::Instance().IsLoggedIn(); }

bool VestroOnlineServices::HasAccessToken() const {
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

eng::Signal<bool>& VestroOnlineServices::OnlineStateChanged() { return VestroConnectivityService::OnlineStateChanged(); }

void VestroOnlineServices::StartMonitoring(eng::Component* host) { VestroConnectivityService::StartMonitoring(host); }

void VestroOnlineServices::StopMonitoring() { VestroConnectivityService::StopMonitoring(); }

void VestroOnlineServices::ProbeNow() { VestroConnectivityService::ProbeNow(); }

eng::Routine VestroOnlineServices::PostJson(std::string path, std::string jsonBody,
                                            std::function<void(ApiResult)> onComplete, bool useAuth) {
  return VestroAPIClient::PostJson(std::move(path), std::move(jsonBody), std::move(onComplete), useAuth);
}

void VestroOnlineServices::SavePendingOfflineCopy(UserConf& userConf, int32_t userId) {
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
