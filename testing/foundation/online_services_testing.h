/*
 * Answers session and connectivity queries from public fields, and turns requests into counters
 * and lists that a test reads afterwards. The two network routines record their arguments, wait
 * one frame and then deliver the result the test has prepared, so callers meet the same delayed
 * completion as with a server. Construction installs the object and destruction installs null, so
 * instances should not overlap.
 */
#pragma once

// Tests only: an account session, a server and a connectivity monitor that the test sets up,
// recording what was asked of them. Installed for the fake's lifetime.

#include <memory>
#include <set>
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

  // Counts what the dispatcher does with it.
  class FakeOfflineSyncPrompt final : public IOfflineSyncPromptPresenter {
   public:
    // Holds a reference, so a prompt must not be used after the fake that created it is gone.
    explicit FakeOfflineSyncPrompt(FakeOnlineServices& online) : online(online) {}
    void EnsureBuilt() override { ++online.promptBuilds; }
    // Ends without waiting for a choice, so a caller awaiting the prompt goes on as if it had been
    // resolved.
    eng::Routine RunUntilResolved() override {
      ++online.promptRuns;
      co_return;
    }

   private:
    FakeOnlineServices& online;
  };

  FakeOnlineServices() { Install(this); }
  ~FakeOnlineServices() override { Install(nullptr); }

  // Signed in with an access token, online or not.
  void SignIn(int32_t userId, bool isOnline) {
    // offlineSession keeps its value; the token alone makes IsLoggedIn true.
    accessToken = true;
    online = isOnline;
    ApiUserProfileResponse profile;
    profile.id = userId;
    currentUser = profile;
  }

  // Without a token, an offline session counts as logged in only when a user is known as well.
  bool IsLoggedIn() const override { return accessToken || (offlineSession && currentUser.has_value()); }
  bool HasAccessToken() const override { return accessToken; }
  bool IsOfflineSession() const override { return offlineSession; }
  std::optional<ApiUserProfileResponse> CurrentUser() const override { return currentUser; }
  void SetCurrentUser(std::optional<ApiUserProfileResponse> profile) override { currentUser = std::move(profile); }
  bool IsOnline() const override { return online; }
  // The monitor reports a reachability change.
  void Report(bool isOnline) {
    // Stored before the signal goes out, so a listener that calls IsOnline already gets the new
    // state.
    online = isOnline;
    OnlineStateChanged().Emit(isOnline);
  }
  void StartMonitoring(eng::Component* host) override { monitorHost = host; }
  void StopMonitoring() override { ++monitorStops; }
  void ProbeNow() override { ++probes; }
  eng::Routine TryRestoreOnlineSessionRoutine(UserConf&) override {
    ++restores;
    co_return;
  }
  // Looks only at pendingUsers, which the test fills; SavePendingOfflineCopy and
  // ApplyPendingOfflineCopy leave that set alone.
  bool HasPendingChanges(int32_t userId) const override { return pendingUsers.contains(userId); }
  std::unique_ptr<IOfflineSyncPromptPresenter> CreateOfflineSyncPrompt(eng::RectTransform*, eng::Component*,
                                                                      DispatcherScript&) override {
    // Each call makes a new prompt, but all of them count into this object's promptBuilds and
    // promptRuns.
    return std::make_unique<FakeOfflineSyncPrompt>(*this);
  }

  eng::Routine PostJson(std::string path, std::string jsonBody, std::function<void(ApiResult)> onComplete,
                        bool useAuth) override {
    // Recorded before the wait, so a test can inspect the request while its answer is still
    // outstanding.
    posts.push_back({std::move(path), std::move(jsonBody), useAuth});
    co_await eng::NextFrame();
    // postResult is read after the wait, so a value assigned in between is the one delivered. It
    // stays in place and answers later posts too.
    onComplete(postResult);
  }

  eng::Routine PutScore(std::string installationId, int64_t totalScore,
                        std::function<void(ApiResult, bool)> onComplete) override {
    scorePushes.emplace_back(std::move(installationId), totalScore);
    co_await eng::NextFrame();
    // The second argument simply repeats the Success flag of the prepared result.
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
  std::set<int32_t> pendingUsers;
  eng::Component* monitorHost = nullptr;
  int monitorStops = 0;
  int probes = 0;
  int restores = 0;
  int promptBuilds = 0;
  int promptRuns = 0;
};

}  // namespace qm::testing
