#pragma once

// The online subsystem behind its seam: the server client, the account session, the connectivity
// monitor, the per-account offline copy, preference synchronisation, the anonymous player's calls
// and short links. What is not built yet (the account screen and the prompts) keeps the seam's
// offline answers.

#include "src/foundation/online_services.h"

namespace qm {

class VestroOnlineServices : public OnlineServices {
 public:
  void RegisterRoutineHost(eng::Component* host) override;

  bool IsLoggedIn() const override;
  bool HasAccessToken() const override;
  bool IsOfflineSession() const override;
  std::optional<ApiUserProfileResponse> CurrentUser() const override;
  void SetCurrentUser(std::optional<ApiUserProfileResponse> profile) override;

  bool IsOnline() const override;
  eng::Signal<bool>& OnlineStateChanged() override;
  void StartMonitoring(eng::Component* host) override;
  void StopMonitoring() override;
  void ProbeNow() override;

  eng::Routine PostJson(std::string path, std::string jsonBody, std::function<void(ApiResult)> onComplete,
                        bool useAuth) override;
  eng::Routine PutScore(std::string installationId, int64_t totalScore,
                        std::function<void(ApiResult, bool)> onComplete) override;
  eng::Routine GetMe(std::string installationId,
                     std::function<void(ApiResult, std::optional<AnonymousProfile>)> onComplete) override;
  eng::Routine GetUrlShort(std::string id, std::function<void(ApiResult, std::string)> onComplete) override;
  eng::Routine CreateUrlShort(std::string targetQuery, std::function<void(ApiResult, std::string)> onComplete) override;
  eng::Routine GetGameList(std::string id, std::function<void(ApiResult, std::string)> onComplete) override;

  void PushAll(UserConf& userConf) override;
  eng::Routine TrySilentRestoreRoutine(UserConf& userConf) override;
  eng::Routine TryRestoreOnlineSessionRoutine(UserConf& userConf) override;
  void SavePendingOfflineCopy(UserConf& userConf, int32_t userId) override;
  void ClearOfflineUserGames(int32_t userId) override;
  void ApplyPendingOfflineCopy(UserConf& userConf, int32_t userId) override;
  bool HasPendingChanges(int32_t userId) const override;
};

}  // namespace qm
