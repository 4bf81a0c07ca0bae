/*
 * Runs the sharing calls against a test server and checks both what was sent and what came back.
 * Some tests let the server answer for itself, so a created link can be fetched again; others
 * script a reply for one path to feed the readers bodies of odd shape. The fixture's helpers run a
 * routine and return its ApiResult beside the optional record, and the server's request log shows
 * what left the client.
 */
#include "src/online/share_link_apis.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/online/vestro_online_services.h"
#include "testing/foundation/number_rules_testing.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;

class ShareLinkApisTest : public testing::OnlineTest {
 public:
  testing::FakeNumberRules numberRules;
  auto Create(const std::string& query) {
    return RunForRecord<UrlShortsApi::CreateResult>([&](auto done) { return UrlShortsApi::Create(query, done); });
  }
  auto Fetch(const std::string& id) {
    return RunForRecord<UrlShortsApi::FetchResult>([&](auto done) { return UrlShortsApi::Get(id, done); });
  }
  auto FetchList(const std::string& id) {
    return RunForRecord<GameListApi::FetchResult>([&](auto done) { return GameListApi::Get(id, done); });
  }
};

TEST_F(ShareLinkApisTest, ShortLinkRoundTripsThroughTheServer) {
  // Trimming gives "?g=abc&x=1", then the leading question mark goes, so "g=abc&x=1" is stored and
  // comes back below.
  const auto created = Create("  ?g=abc&x=1 ");
  ASSERT_TRUE(created.second) << created.first.Body;
  EXPECT_FALSE(created.second->short_id.empty());
  const auto fetched = Fetch(" " + created.second->short_id + " ");
  ASSERT_TRUE(fetched.second) << fetched.first.Body;
  EXPECT_EQ(fetched.second->target, "g=abc&x=1");
  EXPECT_EQ(fetched.second->short_id, created.second->short_id);
  const auto sent = Logged("/url-shorts/" + created.second->short_id);
  // The lookup uses the bare id, so finding the one request here also shows that the spaces around
  // the fetched id were cut.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query.find("app")->second, "quelmira");
}

TEST_F(ShareLinkApisTest, OnlyOneLeadingQuestionMarkIsDropped) {
  Create("??g=1");
  const auto sent = Logged("/url-shorts", "POST");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(sent[0].body), (nlohmann::json{{"target", "?g=1"}}));
}

TEST_F(ShareLinkApisTest, BlankArgumentsAreRefusedWithoutRequest) {
  for (const std::string blank : {"", "   ", "\t\n"}) {
    const auto created = Create(blank);
    EXPECT_EQ(created.first.StatusCode, 0);
    EXPECT_FALSE(created.first.Success);
    EXPECT_EQ(created.first.ErrorDetail, "empty target");
    EXPECT_FALSE(created.second);
    EXPECT_EQ(Fetch(blank).first.ErrorDetail, "empty id");
    EXPECT_EQ(FetchList(blank).first.ErrorDetail, "empty id");
  }
  // Status 0 alone could also come from a failed connection; the empty log proves that no blank
  // argument reached the server.
  EXPECT_TRUE(server.Hooks().Requests().empty());
}

TEST_F(ShareLinkApisTest, IdsAreTrimmedAndEscaped) {
  FetchList(" my list ");
  Fetch(" a b ");
  std::vector<std::string> paths;
  for (const auto& request : server.Hooks().Requests()) paths.push_back(request.path);
  // The server may log the path decoded; either way the id arrives trimmed, as one segment.
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_TRUE(paths[0] == "/api/v1/game-lists/my%20list" || paths[0] == "/api/v1/game-lists/my list") << paths[0];
  EXPECT_TRUE(paths[1] == "/api/v1/url-shorts/a%20b" || paths[1] == "/api/v1/url-shorts/a b") << paths[1];
}

TEST_F(ShareLinkApisTest, UnusableShortLinkAnswersGiveNoRecord) {
  struct Case {
    const char* what;
    const char* method;
    const char* path;
    ScriptedReply reply;
  };
  // The GET cases break the target and the POST cases the short id. All carry a success status, so
  // it must be the reader that rejects them, whether the text is empty or null, the JSON is cut
  // short, or the top level is an array.
  const std::vector<Case> cases = {
      {"empty target", "GET", "/api/v1/url-shorts/abcdefgh", ScriptedReply::Answer(200, R"({"short_id":"x","target":""})")},
      {"null target", "GET", "/api/v1/url-shorts/abcdefgh", ScriptedReply::Answer(200, R"({"target":null})")},
      {"not json", "GET", "/api/v1/url-shorts/abcdefgh", ScriptedReply::Answer(200, "{\"target")},
      {"array", "GET", "/api/v1/url-shorts/abcdefgh", ScriptedReply::Answer(200, "[\"g=1\"]")},
      {"no short id", "POST", "/api/v1/url-shorts", ScriptedReply::Answer(201, R"({"target":"g=1"})")},
      {"empty short id", "POST", "/api/v1/url-shorts", ScriptedReply::Answer(201, R"({"short_id":""})")},
      {"empty body", "POST", "/api/v1/url-shorts", ScriptedReply::Answer(201, "")},
  };
  for (const Case& c : cases) {
    server.Hooks().Script(c.method, c.path, c.reply);
    // Either branch yields true when no record came back, so ok means the answer was rejected.
    const bool ok = std::string(c.method) == "GET" ? !Fetch("abcdefgh").second.has_value()
                                                   : !Create("g=1").second.has_value();
    EXPECT_TRUE(ok) << c.what;
  }
  // No reply is scripted for this id, so the server itself answers that it is unknown.
  const auto missing = Fetch("zzzzzzzz");
  EXPECT_EQ(missing.first.StatusCode, 404);
  EXPECT_FALSE(missing.second);
}

TEST_F(ShareLinkApisTest, HostedListIsReadWithIdAndMessage) {
  // This list is served by the test server from its own content, with no scripted reply.
  const auto welcome = FetchList("welcome");
  ASSERT_TRUE(welcome.second) << welcome.first.Body;
  EXPECT_EQ(welcome.second->id, "welcome");
  EXPECT_EQ(welcome.second->msg, "Welcome: three short chains to start with");
  EXPECT_EQ(welcome.second->list.games.size(), 3u);
  EXPECT_EQ(FetchList("nope").first.StatusCode, 404);
}

TEST_F(ShareLinkApisTest, HostedListAnswerShapes) {
  const std::string games = R"([{"t":[[4,5,8]],"s":[[0,5,1],[1,5,2]]}])";
  struct Case {
    const char* what;
    std::string body;
    bool read;
    std::optional<std::string> msg;
  };
  // The first case is readable only after the schema is added. The bare array parses directly but
  // has no object to take an id or message from. "no games" is a valid object that holds no list,
  // so patching does not apply and the second parse fails as well.
  const std::vector<Case> cases = {
      {"games without schema", R"({"id":7,"games":)" + games + "}", true, std::nullopt},
      {"answer msg wins", R"({"schema":"quelmira.gamelist","v":1,"msg":"own","games":)" + games + R"(,"id":null})", true,
       "own"},
      {"bare array", games, true, std::nullopt},
      {"no games", R"({"id":"x","msg":"hi"})", false, std::nullopt},
      {"not json", "{\"games\":[", false, std::nullopt},
      {"empty", "", false, std::nullopt},
  };
  for (const Case& c : cases) {
    server.Hooks().Script("GET", "/api/v1/game-lists/h1", ScriptedReply::Answer(200, c.body));
    const auto got = FetchList("h1");
    // Success follows the HTTP status, not the body: even the empty answer counts as a success,
    // just without a record.
    EXPECT_TRUE(got.first.Success) << c.what;
    // This must be an ASSERT, because the message check below dereferences the record.
    ASSERT_EQ(got.second.has_value(), c.read) << c.what;
    if (c.read) {
      EXPECT_EQ(got.second->msg, c.msg) << c.what;
    }
  }
  server.Hooks().Script("GET", "/api/v1/game-lists/h1", ScriptedReply::Answer(200, R"({"id":7,"games":)" + games + "}"));
  // The id was sent as a number and arrives as its JSON text.
  EXPECT_EQ(FetchList("h1").second->id, "7");
}

TEST_F(ShareLinkApisTest, SeamResolvesShortLinks) {
  VestroOnlineServices online;
  const auto created = Create("g=seam");
  ASSERT_TRUE(created.second);
  std::string target;
  // The service interface hands over the target as a plain string instead of an optional record.
  ASSERT_TRUE(RunToEnd(online.GetUrlShort(created.second->short_id, [&](ApiResult, std::string t) { target = t; })));
  EXPECT_EQ(target, "g=seam");
}

}  // namespace
}  // namespace qm
