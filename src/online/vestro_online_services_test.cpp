/*
 * Tests the online seam as the game uses it, with the real services behind it and a local server
 * in front. The fixture installs the object as the current online services, so saves made through
 * UserConf reach it too. The cases cover saving while logged in but offline, one post through the
 * client, and frames that keep running while requests hang.
 */
#include "src/online/vestro_online_services.h"

#include <gtest/gtest.h>

#include "engine/platform/player_prefs.h"
#include "src/foundation/user_conf.h"
#include "src/online/user_offline_prefs_cache.h"
#include "testing/foundation/number_rules_testing.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;

class VestroOnlineServicesTest : public testing::OnlineTest {
 public:
  VestroOnlineServicesTest() {
    // Installed before UserConf is reset, so the next instance is created with these services in
    // place.
    OnlineServices::Install(&online);
    UserConf::ResetInstance();
  }
  ~VestroOnlineServicesTest() override {
    // The reverse order of the constructor: UserConf goes first, then the pointer is cleared
    // before the member it points to is destroyed.
    UserConf::ResetInstance();
    OnlineServices::Install(nullptr);
  }
  testing::FakeNumberRules numberRules;
  VestroOnlineServices online;
};

TEST_F(VestroOnlineServicesTest, SavesOfALoggedInPlayerOfflineGoToTheOfflineCopy) {
  AuthSession::Instance().SetTokens("a", "r", false);
  ApiUserProfileResponse user;
  user.id = 21;
  online.SetCurrentUser(user);
  ASSERT_TRUE(online.IsLoggedIn());
  // Logged in yet not online is the combination under test; no probe has run, so the service is
  // still offline.
  ASSERT_FALSE(online.IsOnline());
  UserConf& conf = UserConf::Instance();
  conf.LoadGameSettings();
  conf.LoadUserGames();
  conf.MyGameSettings->TotalScore = 17;
  conf.SaveTotalScore();
  EXPECT_TRUE(online.HasPendingChanges(21));
  int64_t score = 0;
  EXPECT_TRUE(UserOfflinePrefsCache::TryGetPendingTotalScore(21, score));
  EXPECT_EQ(score, 17);
  std::string json;
  EXPECT_TRUE(UserOfflinePrefsCache::TryGetPendingGameSettings(21, json));
  EXPECT_TRUE(UserOfflinePrefsCache::TryGetPendingUserGames(21, json));
  conf.MyGameSettings->TotalScore = 30;
  conf.SaveTotalScore();
  EXPECT_TRUE(UserOfflinePrefsCache::TryGetPendingTotalScore(21, score));
  // The later save replaces the pending score, 17 becoming 30; the two aren't added up.
  EXPECT_EQ(score, 30);
  // The copy belongs to user 21, so another id finds nothing pending.
  EXPECT_FALSE(online.HasPendingChanges(22));
}

TEST_F(VestroOnlineServicesTest, SeamPostsThroughTheClient) {
  int calls = 0;
  ApiResult result;
  ASSERT_TRUE(RunToEnd(online.PostJson(
      "/url-shorts?app=quelmira", R"({"target":"g=abc"})",
      [&](ApiResult r) {
        ++calls;
        result = std::move(r);
      },
      false)));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result.Success) << result.Body;
}

TEST_F(VestroOnlineServicesTest, FramesGoOnWhileRequestsHang) {
  // The script names the whole server path, while the client below is given only the part after
  // the base URL.
  server.Hooks().Script("GET", "/api/v1/competitions/active", ScriptedReply::Hang());
  std::vector<eng::RoutineHandle> handles;
  std::vector<ApiResult> ended;
  for (int i = 0; i < 10; ++i) {
    handles.push_back(
        host->StartRoutine(VestroAPIClient::Get("/competitions/active", [&](ApiResult r) { ended.push_back(std::move(r)); }, false)));
  }
  const int startFrame = eng::Time::frameCount();
  harness.StepFrames(120);
  // A client that waited on the network would have ended the requests before the frames passed.
  EXPECT_EQ(eng::Time::frameCount() - startFrame, 120);
  EXPECT_EQ(eng::HttpClient::RunningCount(), 10);
  for (const auto& handle : handles) EXPECT_TRUE(handle.IsRunning());
  // Fails once for each request that ended early and prints its status and body to show why.
  for (const auto& r : ended) ADD_FAILURE() << r.StatusCode << " " << r.Body;
  for (const auto& handle : handles) host->StopRoutine(handle);
  EXPECT_EQ(eng::HttpClient::RunningCount(), 0);  // released when abandoned
}

}  // namespace
}  // namespace qm
