// The whole start-up against the game server on loopback: a new player without an account gets an
// anonymous identity, wins, and later takes it into an account.

#include <gtest/gtest.h>


#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/platform/application.h"
#include "engine/platform/key_store.h"
#include "src/foundation/installation_services.h"
#include "src/online/account_flows.h"
#include "src/online/auth_session.h"
#include "src/online/ui/online_runtime.h"
#include "src/online/user_prefs_sync_service.h"
#include "src/online/vestro_api_config.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/shell/shell_scene.h"
#include "testing/server/test_server.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

// Puts the playable shell scene in front of a real test server. Preferences, session, connectivity
// and API settings are process-wide, so they are reset both before and after a test to keep one
// player's identity out of the next.
class AnonymousStartTest : public test_support::PlayableShellScene {
 protected:
  AnonymousStartTest() {
    eng::Application::SetPersistentDataPath(dir.path());
    eng::KeyStore::Reset();
    AuthSession::ResetForTests();
    VestroConnectivityService::ResetForTests();
    VestroAPIConfig::Reset();
    // The server member is already constructed when this body runs, so its address is known here,
    // before Start builds the scene.
    VestroAPIConfig::ApplyText("API_BASE_URL=" + server.ApiBaseUrl());
    OnlineServices::Install(&online);
    // The device agreement is the overlays' own tests'.
    DeviceAgreementService::AcceptLocally(DeviceAgreementService::CurrentVersion);
    eng::Log::SetQuiet(true);
  }
  ~AnonymousStartTest() override {
    eng::Log::SetQuiet(false);
    // Withdraws the pointer to `online` while that member still exists; members are destroyed
    // after this body.
    OnlineServices::Install(nullptr);
    VestroConnectivityService::ResetForTests();
    AuthSession::ResetForTests();
    UserPrefsSyncService::ClearPushBlock();
    VestroAPIConfig::Reset();
    eng::KeyStore::Reset();
    eng::Application::Reset();
  }

  // Frames with some real time, so the loopback server answers the start-up's probe within its
  // 2.5 s of frame time even on a loaded machine.
  template <class Pred>
  bool FramesUntil(Pred done, double seconds = 20) {
    // The limit is real time on a steady clock, so neither the game's frame time nor a change of
    // the system clock affects it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the first frame, so one that already holds costs no step.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
      harness.Step();
    }
    return true;
  }

  // Through start-up; a name question is answered with "Newbie".
  void Start() {
    disp = BuildShellScene();
    // The name question may appear on whichever frame, so the predicate tries to answer it on each
    // pass before it looks at the state.
    ASSERT_TRUE(FramesUntil([&] {
      test_support::AnswerTheNameQuestionIfAsked(harness, "Newbie");
      return disp->IsStartupComplete() && disp->MainState() == MainStateType::InGame;
    }));
    harness.StepFrames(2);
    // Fetched after start-up has reached the game, when the screen and its current game can be
    // used by the tests.
    screen = disp->GameControllerSCR;
    driver.Attach(*disp);
  }

  nlohmann::json AnonymousOnServer(int expectedStatus) const {
    // Asks the server directly, past the game's own online code, so the tests compare the local
    // state with what was really stored.
    const auto answer = api.Call("GET", "/anonymous/me?app=quelmira&installation_id=" + AnonymousUserService::InstallationId());
    EXPECT_EQ(answer.status, expectedStatus) << answer.body;
    return answer.json;
  }

  // Declared before `api`, which is built from it; members are initialised in the order of
  // declaration.
  testing::TestServer server;
  testing::ApiClient api{server};
  OnlineRuntime online;
};

TEST_F(AnonymousStartTest, ANewPlayerRegistersWinsAndTakesTheScoreIntoAnAccount) {
  Start();
  ASSERT_TRUE(AnonymousUserService::IsRegistered());
  const std::string shortName = AnonymousUserService::ShortName();
  // rfind with position 0 tests for a prefix: the long name must be the short name followed by "#"
  // and a suffix.
  EXPECT_EQ(AnonymousUserService::LongName().rfind(shortName + "#", 0), 0u) << AnonymousUserService::LongName();
  EXPECT_EQ(AnonymousOnServer(200)["long_name"], AnonymousUserService::LongName());

  // A copy, so the solution stays at hand while winning moves the shell on to another state.
  const Game game = *screen->MyGameLogic()->CurrentGame();
  ASSERT_TRUE(game.sol && !game.sol->empty());
  driver.Win(game);
  ASSERT_EQ(disp->MainState(), MainStateType::OuterGame);
  const int64_t score = disp->MyUserConf->GetTotalScoreValue();
  ASSERT_GT(score, 0);
  // The score reaches the server some frames after the win, so it is polled for instead of
  // compared once.
  ASSERT_TRUE(FramesUntil([&] { return AnonymousOnServer(200)["total_score"] == score; }));

  // A login merges the anonymous player into the account, score included.
  const nlohmann::json account = {{"username", "tom"}, {"email", "tom@example.org"}, {"password", "password1"}};
  ASSERT_EQ(api.Call("POST", "/auth/register", account.dump()).status, 201);
  // The address is confirmed with the mailed token first, because LoginRoutine has a separate
  // outcome, EmailNotVerified, for accounts that have not done so.
  const auto token = server.MailToken("tom@example.org");
  ASSERT_TRUE(token);
  ASSERT_EQ(api.Call("POST", "/auth/verify-email", nlohmann::json{{"token", *token}}.dump()).status, 200);
  std::optional<AccountFlows::LoginResult> login;
  // The spaces around the name check that the login is trimmed. The callback writes to the local
  // `login`, which the wait below keeps in scope until the result is there.
  disp->StartRoutine(AccountFlows::LoginRoutine(disp, disp->MyUserConf, " tom ", "password1", false,
                                                [&](AccountFlows::LoginResult r) { login = r; }));
  ASSERT_TRUE(FramesUntil([&] { return login.has_value(); }));
  EXPECT_EQ(login->outcome, AccountFlows::LoginOutcome::LoggedIn);
  EXPECT_FALSE(login->syncFailed);
  // After the merge the anonymous identity is gone on both sides, and the total equals the score
  // won: it was moved into the new account, neither lost to the account's own total nor counted
  // twice.
  EXPECT_FALSE(AnonymousUserService::IsRegistered());
  EXPECT_EQ(disp->MyUserConf->GetTotalScoreValue(), score);
  AnonymousOnServer(404);
  // A second, independent login reads the account's prefs, so the last check rests on the server's
  // record and not on the local copy.
  const auto tokens = api.Call("POST", "/auth/login", nlohmann::json{{"login", "tom"}, {"password", "password1"}}.dump());
  const auto prefs = api.Call("GET", "/users/me/prefs?app=quelmira", "", tokens.json.value("access_token", ""));
  EXPECT_EQ(prefs.json["total_score"], score);
}

TEST_F(AnonymousStartTest, AnInstallationTheServerForgotIsAskedForANameAgain) {
  const std::string id = AnonymousUserService::EnsureInstallationId();
  // Writes just the local half of a registration, so the device believes in a player that the
  // fresh server has no record of.
  AnonymousUserService::ApplyRegistration("Ghost", "Ghost#0001");  // registered on a server that lost it
  DeviceAgreementService::AcceptLocally(DeviceAgreementService::CurrentVersion);
  Start();
  ASSERT_TRUE(AnonymousUserService::IsRegistered());
  // The installation keeps its id and is registered under it again; the name alone is new.
  EXPECT_EQ(AnonymousUserService::InstallationId(), id);
  EXPECT_NE(AnonymousUserService::ShortName(), "Ghost");  // both names were cleared
  EXPECT_EQ(AnonymousOnServer(200)["long_name"], AnonymousUserService::LongName());
}

}  // namespace
}  // namespace qm
