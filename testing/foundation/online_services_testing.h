#pragma once

// Tests only: an account session and server that the test sets up, recording what was asked of it.
// Installed for the fake's lifetime.

#include <string>
#include <utility>
#include <vector>

#include "src/foundation/online_services.h"

namespace qm::testing {

class FakeOnlineServices final : public OnlineServices {
 public:
  struct Post {
    std::string path;
    std::string body;
    bool useAuth;
  };

  FakeOnlineServices() { Install(this); }
  ~FakeOnlineServices() override { Install(nullptr); }

  // Signed in with an access token, online or not.
  void SignIn(int32_t userId, bool isOnline) {
    accessToken = true;
    online = isOnline;
    ApiUserProfileResponse profile;
    profile.id = userId;
    currentUser = profile;
  }

  bool IsLoggedIn() const override { return accessToken || (offlineSession && currentUser.has_value()); }
  bool HasAccessToken() const override { return accessToken; }
  bool IsOfflineSession() const override { return offlineSession; }
  std::optional<ApiUserProfileResponse> CurrentUser() const override { return currentUser; }
  void SetCurrentUser(std::optional<ApiUserProfileResponse> profile) override { currentUser = std::move(profile); }
  bool IsOnline() const override { return online; }

  eng::Routine PostJson(std::string path, std::string jsonBody, std::function<void(ApiResult)> onComplete,
                        bool useAuth) override {
    posts.push_back({std::move(path), std::move(jsonBody), useAuth});
    co_await eng::NextFrame();
    onComplete(postResult);
  }

  eng::Routine PutScore(std::string installationId, int64_t totalScore,
                        std::function<void(ApiResult, bool)> onComplete) override {
    scorePushes.emplace_back(std::move(installationId), totalScore);
    co_await eng::NextFrame();
    onComplete(putScoreResult, putScoreResult.Success);
  }

  void PushAll(UserConf&) override { ++pushes; }
  void SavePendingOfflineCopy(UserConf&, int32_t userId) override { pendingSaved.push_back(userId); }
  void ClearOfflineUserGames(int32_t userId) override { userGamesCleared.push_back(userId); }
  void ApplyPendingOfflineCopy(UserConf&, int32_t userId) override { pendingApplied.push_back(userId); }

  bool accessToken = false;
  bool offlineSession = false;
  bool online = false;
  std::optional<ApiUserProfileResponse> currentUser;
  ApiResult postResult;
  ApiResult putScoreResult;

  std::vector<Post> posts;
  std::vector<std::pair<std::string, int64_t>> scorePushes;
  int pushes = 0;
  std::vector<int32_t> pendingSaved;
  std::vector<int32_t> userGamesCleared;
  std::vector<int32_t> pendingApplied;
};

}  // namespace qm::testing
