/*
 * Runs the anonymous player's calls against the fixture's server and checks both ends: the result
 * and record handed to the callback, and the request the server logged. User starts a call and
 * returns its outcome as a pair, so a test reads as a sequence of finished calls. Scripted replies
 * replace the server's own answer where a test needs a malformed body. The last test goes through
 * VestroOnlineServices instead, to check what that layer passes on.
 */
#include "src/online/anonymous_user_api.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/online/vestro_online_services.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;

// The tests share this id, and the 404 test expects it to be unknown, so the server must not carry
// players over from one test to the next.
const std::string kInstallation = "0123456789abcdef0123456789abcdef";

class AnonymousUserApiTest : public testing::OnlineTest {
 public:
  std::pair<ApiResult, std::optional<ApiAnonymousUserResponse>> User(
      std::function<eng::Routine(AnonymousUserApi::UserCallback)> start) {
    return RunForRecord<ApiAnonymousUserResponse>(start);
  }
};

TEST_F(AnonymousUserApiTest, RegisterFetchScoreAndMergeAgainstTheServer) {
  const auto registered = User([](auto done) { return AnonymousUserApi::Register(kInstallation, "Mira", done); });
  ASSERT_TRUE(registered.first.Success) << registered.first.Body;
  ASSERT_TRUE(registered.second);
  EXPECT_EQ(registered.second->short_name, "Mira");
  // rfind with position 0 can match only at the start, so this is a prefix check; whatever follows
  // the '#' is left to the server.
  EXPECT_EQ(registered.second->long_name.rfind("Mira#", 0), 0u) << registered.second->long_name;

  const auto scored = User([](auto done) { return AnonymousUserApi::PutScore(kInstallation, 120, done); });
  ASSERT_TRUE(scored.second);
  EXPECT_EQ(scored.second->total_score, 120);

  const auto me = User([](auto done) { return AnonymousUserApi::GetMe(kInstallation, done); });
  ASSERT_TRUE(me.second);
  // The name from registration must come back unchanged after the score update in between.
  EXPECT_EQ(me.second->long_name, registered.second->long_name);
  EXPECT_EQ(me.second->total_score, 120);

  const auto register0 = Logged("/anonymous/register");
  ASSERT_EQ(register0.size(), 1u);
  EXPECT_EQ(register0[0].query.find("app")->second, "quelmira");
  EXPECT_EQ(register0[0].headers.count("Authorization"), 0u);
  // Comparing parsed JSON keeps the check independent of member order and spacing.
  EXPECT_EQ(nlohmann::json::parse(register0[0].body),
            (nlohmann::json{{"installation_id", kInstallation}, {"short_name", "Mira"}}));
}

TEST_F(AnonymousUserApiTest, UnknownInstallationIs404WithoutRecord) {
  const auto me = User([](auto done) { return AnonymousUserApi::GetMe(kInstallation, done); });
  EXPECT_EQ(me.first.StatusCode, 404);
  EXPECT_FALSE(me.second);
}

TEST_F(AnonymousUserApiTest, NegativeScoreGoesOutAsZero) {
  // The outcome is ignored on purpose of the check: the player was not registered, and only the
  // request body matters here.
  User([](auto done) { return AnonymousUserApi::PutScore(kInstallation, -5, done); });
  const auto sent = Logged("/anonymous/me/score", "PUT");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(sent[0].body)["total_score"], 0);
}

// GetMe does not reject an empty id itself: the parameter is still sent, with nothing after the
// '='.
TEST_F(AnonymousUserApiTest, EmptyInstallationIdIsSentAsEmptyValue) {
  User([](auto done) { return AnonymousUserApi::GetMe("", done); });
  const auto sent = Logged("/anonymous/me");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query.find("installation_id")->second, "");
  EXPECT_EQ(sent[0].query.find("app")->second, "quelmira");
}

// Merge asks for authentication, but nobody has logged in, so there is no token to attach. The
// count is checked with "at least one", which leaves room for a repeated request.
TEST_F(AnonymousUserApiTest, MergeWithoutTokenHasNoAuthorizationAndIsRefused) {
  const auto merged = RunForRecord<ApiUserPrefsResponse>([](auto done) { return AnonymousUserApi::Merge(kInstallation, done); });
  EXPECT_FALSE(merged.first.Success);
  EXPECT_FALSE(merged.second);
  const auto sent = Logged("/anonymous/merge");
  ASSERT_GE(sent.size(), 1u);
  EXPECT_EQ(sent[0].headers.count("Authorization"), 0u);
}

TEST_F(AnonymousUserApiTest, MergeMovesTheScoreIntoTheAccountOnce) {
  User([](auto done) { return AnonymousUserApi::Register(kInstallation, "Mira", done); });
  User([](auto done) { return AnonymousUserApi::PutScore(kInstallation, 75, done); });
  LogInNewAccount("merger");
  // Each call of merge() makes a fresh starter, so the same request can be run twice.
  const auto merge = [] { return [](auto done) { return AnonymousUserApi::Merge(kInstallation, done); }; };
  const auto merged = RunForRecord<ApiUserPrefsResponse>(merge());
  ASSERT_TRUE(merged.first.Success) << merged.first.Body;
  ASSERT_TRUE(merged.second);
  EXPECT_EQ(merged.second->total_score, 75);
  EXPECT_EQ(Logged("/anonymous/merge")[0].headers.count("Authorization"), 1u);
  // The first merge used up the anonymous player, so a second one finds nothing and cannot add the
  // 75 points again.
  EXPECT_EQ(RunForRecord<ApiUserPrefsResponse>(merge()).first.StatusCode, 404);
}

// Success and record are separate answers: a 200 with an unreadable body keeps Success true but
// brings no record, so callers have to check both. The empty body is stopped in DeliverRecord
// before any parsing, while the other 200 bodies reach FromJson and fail there.
TEST_F(AnonymousUserApiTest, UnusableSuccessBodiesGiveNoRecord) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    bool success;
  };
  const std::vector<Case> cases = {
      {"empty body", ScriptedReply::Answer(200, ""), true},
      {"not json", ScriptedReply::Answer(200, "{\"short_name\":"), true},
      {"an array", ScriptedReply::Answer(200, "[1,2]"), true},
      {"a bare string", ScriptedReply::Answer(200, "\"Mira\""), true},
      {"server error", ScriptedReply::Answer(500, "<html>oops</html>", "text/html"), false},
  };
  for (const Case& c : cases) {
    // Script takes the path with its "/api/v1" prefix, while Logged is asked without it.
    server.Hooks().Script("GET", "/api/v1/anonymous/me", c.reply);
    const auto me = User([](auto done) { return AnonymousUserApi::GetMe(kInstallation, done); });
    EXPECT_EQ(me.first.Success, c.success) << c.what;
    EXPECT_FALSE(me.second) << c.what;
  }
  // Members of the wrong kind read as their defaults.
  server.Hooks().Script("GET", "/api/v1/anonymous/me",
                        ScriptedReply::Answer(200, R"({"short_name":7,"long_name":"M#1","total_score":"9"})"));
  // The number 7 is not turned into the text "7", nor the text "9" into a score; the valid
  // long_name beside them still comes through.
  const auto odd = User([](auto done) { return AnonymousUserApi::GetMe(kInstallation, done); });
  ASSERT_TRUE(odd.second);
  EXPECT_EQ(odd.second->short_name, "");
  EXPECT_EQ(odd.second->long_name, "M#1");
  EXPECT_EQ(odd.second->total_score, 0);
}

TEST_F(AnonymousUserApiTest, SeamHandsOnProfileAndScoreOutcome) {
  VestroOnlineServices online;
  User([](auto done) { return AnonymousUserApi::Register(kInstallation, "Tavi", done); });
  bool scored = false;
  ASSERT_TRUE(RunToEnd(online.PutScore(kInstallation, 33, [&](ApiResult r, bool profile) {
    // Both the request's success and the flag for a profile must hold, so a success without a
    // readable record would fail the test.
    scored = r.Success && profile;
  })));
  EXPECT_TRUE(scored);
  std::optional<AnonymousProfile> profile;
  ASSERT_TRUE(RunToEnd(online.GetMe(kInstallation, [&](ApiResult, std::optional<AnonymousProfile> p) { profile = p; })));
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->shortName, "Tavi");
  EXPECT_EQ(profile->totalScore, 33);
}

}  // namespace
}  // namespace qm
