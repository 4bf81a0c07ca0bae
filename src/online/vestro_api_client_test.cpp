/*
 * Drives VestroAPIClient against a test server and checks both what the caller receives and what
 * the server logged. Tests script answers for a path or put tokens into AuthSession, make a Call,
 * and compare the ApiResult with the requests found through Logged, whose counts reveal refreshes
 * and repeats. The last two tests start routines on the host themselves, because they need several
 * requests under way at once or must stop one partway. AuthSession is shared state, so the order
 * of SetTokens and Call matters.
 */
#include "src/online/vestro_api_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/platform/player_prefs.h"
#include "src/online/auth_session.h"
#include "src/online/user_offline_prefs_cache.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;

class VestroAPIClientTest : public testing::OnlineTest {
 public:
  // A signed-in session with tokens the server never issued, user 12 and its offline copy.
  void FakeSessionWithOfflineCopy() {
    AuthSession& session = AuthSession::Instance();
    session.SetTokens("access-1", "refresh-1", false);
    ApiUserProfileResponse user;
    user.id = 12;
    session.SetCurrentUser(user);
    eng::PlayerPrefs::SetInt(UserOfflinePrefsCache::PendingKey(12), 1);
    eng::PlayerPrefs::SetString(UserOfflinePrefsCache::TotalScoreKey(12), "40");
    eng::PlayerPrefs::Save();
  }
};

TEST_F(VestroAPIClientTest, SuccessCarriesStatusBodyAndNoDetail) {
  LogInNewAccount("alice");
  const ApiResult me = Call("GET", "/users/me", "", true);
  EXPECT_TRUE(me.Success);
  EXPECT_EQ(me.StatusCode, 200);
  EXPECT_EQ(ApiUserProfileResponse::FromJson(me.Body)->username, "alice");
  EXPECT_EQ(me.ErrorDetail, "");

  server.Hooks().Script("DELETE", "/api/v1/users/me", ScriptedReply::Answer(204));
  const ApiResult gone = Call("DELETE", "/users/me", "", true);
  EXPECT_TRUE(gone.Success);
  EXPECT_EQ(gone.StatusCode, 204);
  EXPECT_EQ(gone.Body, "");
}

TEST_F(VestroAPIClientTest, ErrorAnswersGiveTheirStatusAndDetail) {
  struct Case {
    int status;
    std::string body;
    std::string contentType;
    std::string detail;
  };
  // The bodies take different ways to their detail. A plain string passes unchanged, a
  // string_too_short entry becomes a sentence chosen by the field in loc, and a value_error keeps
  // its msg with the escaped quotes decoded. The HTML pages hold no JSON detail, so BuildResult
  // falls back to the body text.
  const std::vector<Case> cases = {
      {403, R"({"detail":"EMAIL_NOT_VERIFIED"})", "application/json", "EMAIL_NOT_VERIFIED"},
      {422, R"({"detail":[{"type":"string_too_short","loc":["body","password"],"msg":"x"}]})", "application/json",
       "Password must be at least 8 characters."},
      {422, R"({"detail":[{"type":"string_too_short","loc":["body","username"],"msg":"x"}]})", "application/json",
       "Username must be at least 3 characters."},
      {422, R"({"detail":[{"type":"value_error","loc":["body","email"],"msg":"not an \"address\""}]})",
       "application/json", "not an \"address\""},
      {409, R"({"detail":"Username already taken"})", "application/json", "Username already taken"},
      {404, "<html><body>Not here</body></html>", "text/html", "<html><body>Not here</body></html>"},
      {500, "<html>oops</html>", "text/html", "<html>oops</html>"},
      {503, R"({"detail":"down for maintenance"})", "application/json", "down for maintenance"},
  };
  for (const Case& c : cases) {
    server.Hooks().Script("POST", "/api/v1/auth/login", ScriptedReply::Answer(c.status, c.body, c.contentType));
    const ApiResult result = Call("POST", "/auth/login", R"({"login":"a","password":"b"})");
    EXPECT_FALSE(result.Success) << c.body;
    EXPECT_EQ(result.StatusCode, c.status) << c.body;
    EXPECT_EQ(result.Body, c.body);
    EXPECT_EQ(result.ErrorDetail, c.detail) << c.body;
  }
}

TEST_F(VestroAPIClientTest, RequestCarriesBodyTypeAndTokenOnlyWhenAsked) {
  // The session holds a token during the logout call, so the missing Authorization header there
  // comes from useAuth being false and not from an empty session.
  AuthSession::Instance().SetTokens("tok", "ref", false);
  Call("POST", "/auth/logout", R"({"refresh_token":"ref"})", false);
  Call("GET", "/users/me", "", true);
  AuthSession::Instance().SetTokens("", "", false);
  Call("GET", "/collectibles?app=quelmira", "", true);

  const auto logout = Logged("/auth/logout");
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0].body, R"({"refresh_token":"ref"})");
  EXPECT_EQ(logout[0].headers.find("Content-Type")->second, "application/json");
  EXPECT_EQ(logout[0].headers.count("Authorization"), 0u);
  const auto me = Logged("/users/me");
  // At least one, not exactly one: the server may answer the made-up token with 401, and a renewal
  // would add a repeat. Only the first request has to carry "tok".
  ASSERT_GE(me.size(), 1u);
  EXPECT_EQ(me[0].headers.find("Authorization")->second, "Bearer tok");
  EXPECT_EQ(me[0].headers.count("Content-Type"), 0u);
  const auto collectibles = Logged("/collectibles");
  ASSERT_EQ(collectibles.size(), 1u);
  EXPECT_EQ(collectibles[0].headers.count("Authorization"), 0u);
  EXPECT_EQ(collectibles[0].query.find("app")->second, "quelmira");
}

TEST_F(VestroAPIClientTest, TransportFailuresAreStatusZero) {
  PointAtServer("REQUEST_TIMEOUT_SECONDS=1");
  struct Case {
    const char* what;
    ScriptedReply reply;
  };
  // The oversize body is one byte longer than the default limit, so its transfer fails although
  // the server answers 200, and BuildResult reports 0.
  const std::vector<Case> cases = {
      {"time-out", ScriptedReply::Hang()},
      {"closed connection", ScriptedReply::Close()},
      {"oversize body", ScriptedReply::Answer(200, std::string(eng::HttpRequestSpec::DefaultMaxResponseBytes + 1, 'x'))},
  };
  for (const Case& c : cases) {
    server.Hooks().Script("GET", "/api/v1/users/me", c.reply);
    const auto start = std::chrono::steady_clock::now();
    const ApiResult result = Call("GET", "/users/me");
    EXPECT_FALSE(result.Success) << c.what;
    EXPECT_EQ(result.StatusCode, 0) << c.what;
    EXPECT_EQ(result.Body, "") << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
  }
}

TEST_F(VestroAPIClientTest, RedirectIsAFailureAndNotFollowed) {
  server.Hooks().Script("GET", "/api/v1/users/me", ScriptedReply::Answer(302, "", "text/plain"));
  const ApiResult result = Call("GET", "/users/me");
  EXPECT_FALSE(result.Success);
  // The answer did arrive, so the status stays 302 instead of 0; it is a failure only because it
  // lies outside 200 to 299.
  EXPECT_EQ(result.StatusCode, 302);
  EXPECT_EQ(Logged("/users/me").size(), 1u);
}

TEST_F(VestroAPIClientTest, Unauthorized401RefreshesOnceAndRepeatsOnce) {
  LogInNewAccount("bob");
  const std::string oldAccess = *AuthSession::Instance().AccessToken();
  server.Advance(16 * 60);  // the access token has expired, the refresh token has not
  const ApiResult me = Call("GET", "/users/me", "", true);
  EXPECT_TRUE(me.Success) << me.Body;
  EXPECT_EQ(Logged("/auth/refresh").size(), 1u);
  EXPECT_EQ(Logged("/users/me").size(), 2u);
  EXPECT_NE(*AuthSession::Instance().AccessToken(), oldAccess);
  // Not remembered: the renewed refresh token stays in memory only.
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("AUTH_REFRESH_TOKEN"));
}

TEST_F(VestroAPIClientTest, RenewedRefreshTokenIsStoredOnlyWithStayLoggedIn) {
  LogInNewAccount("carol");
  // Must come before the Call, because TryRefreshToken asks StayLoggedInStorage::IsEnabled() at
  // the moment it stores the new tokens.
  StayLoggedInStorage::Save("carol", "password1");
  server.Advance(16 * 60);
  EXPECT_TRUE(Call("GET", "/users/me", "", true).Success);
  AuthSession::Instance().LoadPersistedRefreshToken();
  EXPECT_EQ(ReadProtectedPref("AUTH_REFRESH_TOKEN"), AuthSession::Instance().RefreshToken());
}

TEST_F(VestroAPIClientTest, A401OnTheRepetitionIsDeliveredUnchanged) {
  // The script answers 401 to the old and the new token alike. The request goes out with a1, the
  // refresh brings a2, the repeat gets 401 with budget 0, and that second answer is delivered: two
  // requests, one refresh.
  server.Hooks().Script("GET", "/api/v1/users/me", ScriptedReply::Answer(401, R"({"detail":"nope"})"));
  server.Hooks().Script("POST", "/api/v1/auth/refresh",
                        ScriptedReply::Answer(200, R"({"access_token":"a2","refresh_token":"r2","token_type":"bearer"})"));
  AuthSession::Instance().SetTokens("a1", "r1", false);
  const ApiResult result = Call("GET", "/users/me", "", true);
  EXPECT_EQ(result.StatusCode, 401);
  EXPECT_EQ(result.ErrorDetail, "nope");
  EXPECT_EQ(Logged("/auth/refresh").size(), 1u);
  EXPECT_EQ(Logged("/users/me").size(), 2u);
}

TEST_F(VestroAPIClientTest, NoRefreshWithoutTokenOrWithoutAuth) {
  server.Hooks().Script("GET", "/api/v1/users/me", ScriptedReply::Answer(401, R"({"detail":"nope"})"));
  // An authenticated 401 with an empty refresh token: there is nothing to renew with, so the
  // answer goes straight to the caller.
  AuthSession::Instance().SetTokens("a1", "", false);
  EXPECT_EQ(Call("GET", "/users/me", "", true).StatusCode, 401);
  // Now a refresh token exists but the request is not authenticated, so the 401 branch is skipped.
  AuthSession::Instance().SetTokens("a1", "r1", false);
  EXPECT_EQ(Call("GET", "/users/me", "", false).StatusCode, 401);
  EXPECT_TRUE(Logged("/auth/refresh").empty());
  EXPECT_EQ(Logged("/users/me").size(), 2u);
}

TEST_F(VestroAPIClientTest, FailedRefreshClearsOnlyOnRefusal) {
  PointAtServer("REQUEST_TIMEOUT_SECONDS=1");
  // `delivered` is the refresh's own status when the session is kept, but the request's original
  // 401 when the refresh is refused. That is why refusals with 400 and 403 still expect 401.
  struct Case {
    const char* what;
    ScriptedReply refresh;
    int64_t delivered;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"no answer", ScriptedReply::Hang(), 0, false},
      {"server error", ScriptedReply::Answer(502, "<html>bad gateway</html>", "text/html"), 502, false},
      {"refused 401", ScriptedReply::Answer(401, R"({"detail":"Invalid refresh token"})"), 401, true},
      {"refused 400", ScriptedReply::Answer(400, R"({"detail":"bad"})"), 401, true},
      {"refused 403", ScriptedReply::Answer(403, R"({"detail":"no"})"), 401, true},
  };
  for (const Case& c : cases) {
    // Each case needs fresh scripts and a rebuilt session, since a refusal wipes the tokens, the
    // user and the offline copy.
    server.Hooks().ClearScripts();
    server.Hooks().Script("GET", "/api/v1/users/me", ScriptedReply::Answer(401, R"({"detail":"Token expired"})"));
    server.Hooks().Script("POST", "/api/v1/auth/refresh", c.refresh);
    FakeSessionWithOfflineCopy();
    const ApiResult result = Call("GET", "/users/me", "", true);
    EXPECT_EQ(result.StatusCode, c.delivered) << c.what;
    AuthSession& session = AuthSession::Instance();
    EXPECT_EQ(session.RefreshToken().has_value(), !c.cleared) << c.what;
    EXPECT_EQ(session.CurrentUser().has_value(), !c.cleared) << c.what;
    EXPECT_EQ(eng::PlayerPrefs::HasKey("AUTH_LOCAL_PROFILE"), !c.cleared) << c.what;
    EXPECT_EQ(UserOfflinePrefsCache::HasPendingChanges(12), !c.cleared) << c.what;
  }
}

TEST_F(VestroAPIClientTest, RequestsRefusedDuringARefreshWaitForIt) {
  server.Hooks().Script("GET", "/api/v1/users/me", ScriptedReply::Answer(401, R"({"detail":"Token expired"})"));
  // The half-second delay keeps the refresh open long enough for the other two 401s to arrive,
  // which makes them wait instead of finding a2 already stored.
  server.Hooks().Script(
      "POST", "/api/v1/auth/refresh",
      ScriptedReply::Answer(200, R"({"access_token":"a2","refresh_token":"r2","token_type":"bearer"})").After(0.5));
  AuthSession::Instance().SetTokens("a1", "r1", false);
  std::vector<ApiResult> results;
  std::vector<eng::RoutineHandle> handles;
  for (int i = 0; i < 3; ++i) {
    // All three are started before FramesUntil runs and before any renewal, so each goes out with
    // a1.
    handles.push_back(host->StartRoutine(
        VestroAPIClient::Get("/users/me", [&](ApiResult r) { results.push_back(std::move(r)); }, true)));
  }
  EXPECT_TRUE(FramesUntil([&] { return results.size() == 3; }));
  EXPECT_EQ(Logged("/auth/refresh").size(), 1u);
  // Three requests with a1 plus three repeats with a2. The script refuses the repeats as well, but
  // their budget is used up, so no further refresh follows.
  EXPECT_EQ(Logged("/users/me").size(), 6u);
  int renewed = 0;
  for (const auto& request : Logged("/users/me")) renewed += request.headers.find("Authorization")->second == "Bearer a2";
  EXPECT_EQ(renewed, 3);
}

TEST_F(VestroAPIClientTest, AbandonedRefreshDoesNotBlockLaterOnes) {
  server.Hooks().Script("GET", "/api/v1/users/me", ScriptedReply::Answer(401, R"({"detail":"Token expired"})"));
  server.Hooks().Script("POST", "/api/v1/auth/refresh", ScriptedReply::Hang());
  AuthSession::Instance().SetTokens("a1", "r1", false);
  eng::RoutineHandle handle = host->StartRoutine(VestroAPIClient::Get("/users/me", nullptr, true));
  // Stopping earlier would end the routine during the first GET, before any InFlightGuard exists,
  // and the last check would prove nothing.
  ASSERT_TRUE(FramesUntil([] { return VestroAPIClient::IsRefreshInFlight(); }));
  host->StopRoutine(handle);
  // Checked without running another frame: StopRoutine itself must destroy the guard, which clears
  // the flag.
  EXPECT_FALSE(VestroAPIClient::IsRefreshInFlight());
}

}  // namespace
}  // namespace qm
