// The player half of the contract: anonymous players, preferences, awards, competitions,
// sharing, archive, tutorials and the probe, over real loopback HTTP.
#include <gtest/gtest.h>

#include "testing/server/contract_testing.h"

namespace qm::server {
namespace {

using contract::Body;
using nlohmann::json;

// Thirty-two lowercase hex digits, the shape the server accepts; upper case, a shorter text or a
// letter past f is refused below.
constexpr const char* kInstallation = "0123456789abcdef0123456789abcdef";
const std::string kApp = "app=quelmira";
// Identifies an anonymous player by query alone; account calls use kApp with a bearer token
// instead.
const std::string kAnon = "app=quelmira&installation_id=" + std::string(kInstallation);

// Task n asks for the value n at (0, 0); a solve counts when it puts that value there.
class CountingRules final : public CompetitionRules {
 public:
  // Ignores the first two arguments, so the tasks are the same in each period. For count 3 the
  // targets are 1, 2 and 3, which lets the tests write the answer to game seq as [0, 0, seq].
  std::vector<json> MakeTasks(uint64_t, int, int count) const override {
    std::vector<json> tasks;
    for (int i = 1; i <= count; ++i) tasks.push_back({{"t", {{0, 0, i}}}, {"s", {{1, 1, 0}, {2, 2, i}}}});
    return tasks;
  }
  // An empty result accepts the solution; other text is the reason, which the server puts after
  // "Solution refused: ". One matching cell is enough, and cells of another shape are skipped
  // before they are indexed.
  std::string CheckSolve(const json& task, const json& solution) const override {
    for (const auto& cell : solution) {
      if (cell.is_array() && cell.size() == 3 && cell[0] == 0 && cell[1] == 0 && cell[2] == task["t"][0][2]) return {};
    }
    return "wrong value";
  }
};

// The test framework builds this fixture anew for each test, so each has its own server. Derived
// fixtures pass other rules to the constructor.
class Play : public ::testing::Test {
 protected:
  explicit Play(std::shared_ptr<const CompetitionRules> rules = std::make_shared<CountingRules>())
      : server_(Options(std::move(rules))) {}

  // Static because the constructor calls it before server_ exists.
  static qm::testing::TestServer::Options Options(std::shared_ptr<const CompetitionRules> rules) {
    qm::testing::TestServer::Options options;
    options.rules = std::move(rules);
    return options;
  }

  json RegisterAnonymous(const std::string& shortName, const std::string& id = kInstallation) {
    const auto answer = api_.Call("POST", "/anonymous/register?" + kApp,
                                  Body({{"installation_id", id}, {"short_name", shortName}}));
    // ASSERT cannot be used in a function that returns a value, so a failed call is recorded here
    // and the test goes on.
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.json;
  }

  // Finds one tournament's entry in the caller's active list. When it is not listed the nullptr
  // becomes JSON null, so tests ask is_null for a competition that is finished, cancelled or
  // unsubscribed.
  json Competition(const std::string& identity, const std::string& code, const std::string& bearer = "") {
    const auto active = api_.Call("GET", "/competitions/active?" + identity, "", bearer);
    EXPECT_EQ(active.status, 200) << active.body;
    for (const auto& item : active.json["items"]) {
      if (item["tournament_code"] == code) return item;
    }
    return nullptr;
  }

  // Must stay above api_: members are built in declaration order, and api_ is constructed from the
  // server.
  qm::testing::TestServer server_;
  qm::testing::ApiClient api_{server_};
};

// Two installations share a short name but get different long names, which begin with the short
// name and a #. The score belongs to the installation, so it survives both a refused update and a
// rename.
TEST_F(Play, AnonymousPlayersGetUniqueLongNamesAndKeepTheirScore) {
  const auto first = RegisterAnonymous("Mira");
  EXPECT_EQ(first["installation_id"], kInstallation);
  EXPECT_EQ(first["short_name"], "Mira");
  const std::string longName = first["long_name"];
  EXPECT_EQ(longName.rfind("Mira#", 0), 0u);
  EXPECT_EQ(first["total_score"], 0);
  EXPECT_EQ(first["last_activity_at"].get<std::string>().back(), 'Z');
  const auto other = RegisterAnonymous("Mira", "ffffffffffffffffffffffffffffffff");
  EXPECT_NE(other["long_name"], longName);

  const auto score = api_.Call("PUT", "/anonymous/me/score?" + kApp, Body({{"installation_id", kInstallation}, {"total_score", 42}}));
  ASSERT_EQ(score.status, 200);
  EXPECT_EQ(score.json["total_score"], 42);
  EXPECT_EQ(api_.Call("PUT", "/anonymous/me/score?" + kApp,
                      Body({{"installation_id", kInstallation}, {"total_score", -1}}))
                .status,
            422);
  const auto me = api_.Call("GET", "/anonymous/me?installation_id=" + std::string(kInstallation) + "&" + kApp);
  EXPECT_EQ(me.json["total_score"], 42);
  EXPECT_EQ(me.json["long_name"], longName);
  // Renaming keeps the score.
  EXPECT_EQ(RegisterAnonymous("Nova")["total_score"], 42);
}

// Separates two refusals: a well-formed id that nobody registered gives 404, a malformed one 422.
TEST_F(Play, AnonymousRequestsRefuseUnknownAndMalformedInstallations) {
  const auto unknown = api_.Call("GET", "/anonymous/me?installation_id=00000000000000000000000000000000&" + kApp);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.json, json({{"detail", "Unknown installation"}}));
  for (const char* id : {"0123456789ABCDEF0123456789ABCDEF", "0123", "", "0123456789abcdef0123456789abcdeg"}) {
    EXPECT_EQ(api_.Call("GET", "/anonymous/me?installation_id=" + std::string(id) + "&" + kApp).status, 422) << id;
  }
  // Refused names: empty, with a space, with an exclamation mark, 21 characters long, or holding
  // the right-to-left override U+202E. The last literal is split so that the first e of evil is
  // not read as part of the hex escape.
  for (const char* name : {"", "with space", "bang!", "123456789012345678901", "\xE2\x80\xAE" "evil"}) {
    const auto answer = api_.Call("POST", "/anonymous/register?" + kApp,
                                  Body({{"installation_id", kInstallation}, {"short_name", name}}));
    EXPECT_EQ(answer.status, 422) << name;
  }
  // Letters beyond ASCII are allowed. The same installation takes these names in turn, so after
  // the first they are renames; the helper checks the status.
  for (const char* name : {"a", "Jo_e-1@x.y", "Zoë", "Влад"}) RegisterAnonymous(name);
  EXPECT_EQ(api_.Call("PUT", "/anonymous/me/score?" + kApp,
                      Body({{"installation_id", "ffffffffffffffffffffffffffffffff"}, {"total_score", 1}}))
                .status,
            404);
}

// Follows one account from the defaults through a stored set to refused writes, reading back after
// each stage. The last read shows that no refused body changed the score.
TEST_F(Play, PreferencesAreKeptPerAccountAndApp) {
  const auto login = contract::NewAccount(server_, api_, "alice");
  const auto empty = api_.Call("GET", "/users/me/prefs?" + kApp, "", login.access);
  ASSERT_EQ(empty.status, 200);
  // The settings travel as strings that hold JSON text, which is why a real object is refused
  // further down.
  EXPECT_EQ(empty.json, json({{"game_settings", "{}"}, {"user_games", "{}"}, {"total_score", 0}, {"local_import_done", false}}));

  // 9007199254740993 is 2^53 + 1, which a double cannot hold; it would come back as
  // 9007199254740992. Comparing as int64_t shows that the score stays an integer all the way.
  const json values = {{"game_settings", R"({"LanguageCode":"de"})"}, {"user_games", R"({"n":"Tavrimel"})"}, {"total_score", 9007199254740993}};
  const auto put = api_.Call("PUT", "/users/me/prefs?" + kApp, Body(values), login.access);
  ASSERT_EQ(put.status, 200) << put.body;
  const auto got = api_.Call("GET", "/users/me/prefs?" + kApp, "", login.access);
  EXPECT_EQ(got.json["game_settings"], values["game_settings"]);
  EXPECT_EQ(got.json["user_games"], values["user_games"]);
  EXPECT_EQ(got.json["total_score"].get<int64_t>(), 9007199254740993);
  EXPECT_EQ(api_.Call("GET", "/users/me/prefs?app=other", "", login.access).json["total_score"], 0);
  EXPECT_EQ(api_.Call("GET", "/users/me/prefs", "", login.access).status, 422);

  // One fault per body: a negative score, a missing score, an object where a string belongs, and a
  // string of 70000 characters.
  const json bad[] = {
      {{"game_settings", "{}"}, {"user_games", "{}"}, {"total_score", -1}},
      {{"game_settings", "{}"}, {"user_games", "{}"}},
      {{"game_settings", json::object()}, {"user_games", "{}"}, {"total_score", 1}},
      {{"game_settings", std::string(70000, 'x')}, {"user_games", "{}"}, {"total_score", 1}},
  };
  for (const auto& body : bad) {
    EXPECT_EQ(api_.Call("PUT", "/users/me/prefs?" + kApp, Body(body), login.access).status, 422) << body.dump().substr(0, 80);
  }
  EXPECT_EQ(api_.Call("GET", "/users/me/prefs?" + kApp, "", login.access).json["total_score"].get<int64_t>(), 9007199254740993);
}

// The first import wins. A later one from another device still answers 200 but returns the stored
// values, 7 and not 99, so repeating the call overwrites nothing.
TEST_F(Play, LocalDataIsImportedOnce) {
  const auto login = contract::NewAccount(server_, api_, "alice");
  const json device = {{"game_settings", R"({"a":1})"}, {"user_games", "{}"}, {"total_score", 7}};
  const auto first = api_.Call("POST", "/users/me/prefs/import-local?" + kApp, Body(device), login.access);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.json["total_score"], 7);
  EXPECT_EQ(first.json["local_import_done"], true);
  const json otherDevice = {{"game_settings", R"({"b":2})"}, {"user_games", "{}"}, {"total_score", 99}};
  const auto second = api_.Call("POST", "/users/me/prefs/import-local?" + kApp, Body(otherDevice), login.access);
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(second.json["total_score"], 7);
  EXPECT_EQ(second.json["game_settings"], R"({"a":1})");
}

// Gives the anonymous player a score of 30 and a finished competition, then merges and looks for
// both in the account. The prize must be won before the merge that moves it.
TEST_F(Play, MergeMovesTheAnonymousPlayerIntoTheAccount) {
  RegisterAnonymous("Mira");
  api_.Call("PUT", "/anonymous/me/score?" + kApp, Body({{"installation_id", kInstallation}, {"total_score", 30}}));
  // The anonymous player wins a competition first.
  const auto item = Competition(kAnon, "daily_easy");
  ASSERT_TRUE(item.is_object());
  const std::string id = std::to_string(item["id"].get<int64_t>());
  ASSERT_EQ(api_.Call("POST", "/competitions/" + id + "/start?" + kAnon, "{}").status, 200);
  for (int seq = 1; seq <= 3; ++seq) {
    const auto solved = api_.Call("POST", "/competitions/" + id + "/games/" + std::to_string(seq) + "/solve?" + kAnon,
                                  Body({{"solution", {{"sol", {{0, 0, seq}}}}}}));
    ASSERT_EQ(solved.status, 200) << solved.body;
  }

  const auto login = contract::NewAccount(server_, api_, "alice");
  // Merging needs a signed-in account. The refused call must leave the anonymous player in place,
  // since the next one still has to find it.
  EXPECT_EQ(api_.Call("POST", "/anonymous/merge?" + kApp, Body({{"installation_id", kInstallation}})).status, 401);
  const auto merged = api_.Call("POST", "/anonymous/merge?" + kApp, Body({{"installation_id", kInstallation}}), login.access);
  ASSERT_EQ(merged.status, 200) << merged.body;
  EXPECT_EQ(merged.json["total_score"], 30);
  EXPECT_TRUE(merged.json.contains("game_settings"));
  const auto awards = api_.Call("GET", "/collectibles?" + kApp, "", login.access);
  ASSERT_EQ(awards.json["items"].size(), 1u);
  EXPECT_EQ(awards.json["items"][0]["code"], "bronze_star");
  // The installation is gone; merging again finds nothing.
  EXPECT_EQ(api_.Call("GET", "/anonymous/me?installation_id=" + std::string(kInstallation) + "&" + kApp).status, 404);
  EXPECT_EQ(api_.Call("POST", "/anonymous/merge?" + kApp, Body({{"installation_id", kInstallation}}), login.access).status, 404);
}

// Walks one competition through its states: listed, started, solved game by game, completed with
// one prize, and then closed. The steps build on each other, because a solution is accepted just
// for the game that is next.
TEST_F(Play, ACompetitionIsPlayedToItsPrizeOnce) {
  RegisterAnonymous("Mira");
  EXPECT_EQ(api_.Call("GET", "/collectibles?" + kAnon).json, json({{"items", json::array()}}));
  const auto active = api_.Call("GET", "/competitions/active?" + kAnon);
  ASSERT_EQ(active.status, 200);
  ASSERT_EQ(active.json["items"].size(), 4u);
  const auto item = Competition(kAnon, "daily_easy");
  EXPECT_EQ(item["tournament_name"], "Daily Warm-up");
  EXPECT_EQ(item["period_kind"], "daily");
  EXPECT_EQ(item["games_total"], 3);
  EXPECT_EQ(item["next_seq"], 1);
  EXPECT_EQ(item["prize_collectible_code"], "bronze_star");
  EXPECT_EQ(item["prize_collectible_name"], "Bronze Star");
  EXPECT_TRUE(item["started_at"].is_null());
  EXPECT_EQ(item["period_key"].get<std::string>().size(), 10u);
  const std::string id = std::to_string(item["id"].get<int64_t>());
  const std::string base = "/competitions/" + id;

  // The value is right, but the competition has not been started, so the answer is 409.
  EXPECT_EQ(api_.Call("POST", base + "/games/1/solve?" + kAnon, Body({{"solution", {{"sol", {{0, 0, 1}}}}}})).status, 409);
  const auto start = api_.Call("POST", base + "/start?" + kAnon, "{}");
  ASSERT_EQ(start.status, 200) << start.body;
  EXPECT_EQ(start.json["competition_id"], item["id"]);
  EXPECT_EQ(start.json["tournament_id"], 1);
  EXPECT_EQ(start.json["next_seq"], 1);
  EXPECT_EQ(start.json["game"]["seq"], 1);
  EXPECT_EQ(start.json["game"]["task"], json({{"t", {{0, 0, 1}}}, {"s", {{1, 1, 0}, {2, 2, 1}}}}));
  EXPECT_EQ(start.json["game"]["game_id"].get<std::string>().rfind("sha256:", 0), 0u);
  EXPECT_TRUE(Competition(kAnon, "daily_easy")["started_at"].is_string());

  // Refusals: a wrong value, the wrong game, no solution at all.
  const auto wrong = api_.Call("POST", base + "/games/1/solve?" + kAnon, Body({{"solution", {{"sol", {{0, 0, 5}}}}}}));
  EXPECT_EQ(wrong.status, 422);
  EXPECT_EQ(wrong.json["detail"], "Solution refused: wrong value");
  // 409 speaks of state and 422 of content: the value is right for game 2, but game 1 is still
  // open.
  EXPECT_EQ(api_.Call("POST", base + "/games/2/solve?" + kAnon, Body({{"solution", {{"sol", {{0, 0, 2}}}}}})).status, 409);
  EXPECT_EQ(api_.Call("POST", base + "/games/1/solve?" + kAnon, "{}").status, 422);

  const auto one = api_.Call("POST", base + "/games/1/solve?" + kAnon, Body({{"solution", {{"sol", {{0, 0, 1}}}}}}));
  ASSERT_EQ(one.status, 200) << one.body;
  EXPECT_EQ(one.json["solved_seq"], 1);
  EXPECT_EQ(one.json["next_seq"], 2);
  EXPECT_EQ(one.json["completed"], false);
  EXPECT_EQ(one.json["awarded_quantity"], 0);
  EXPECT_EQ(one.json["next_game"]["seq"], 2);
  EXPECT_EQ(one.json["next_game"]["task"]["t"], json({{0, 0, 2}}));
  EXPECT_EQ(Competition(kAnon, "daily_easy")["next_seq"], 2);
  // A restart in the middle resumes at the next game.
  EXPECT_EQ(api_.Call("POST", base + "/start?" + kAnon, "{}").json["game"]["seq"], 2);

  // The answer is not checked here; game 3 could not be accepted below if this had failed.
  api_.Call("POST", base + "/games/2/solve?" + kAnon, Body({{"solution", {{"sol", {{0, 0, 2}}}}}}));
  const auto last = api_.Call("POST", base + "/games/3/solve?" + kAnon, Body({{"solution", {{"sol", {{0, 0, 3}}}}}}));
  ASSERT_EQ(last.status, 200);
  EXPECT_EQ(last.json["completed"], true);
  EXPECT_EQ(last.json["awarded_collectible_code"], "bronze_star");
  EXPECT_EQ(last.json["awarded_quantity"], 1);
  EXPECT_TRUE(last.json["next_game"].is_null());
  EXPECT_EQ(last.json["games_total"], 3);

  // Done: no second prize, and the competition leaves the mailbox.
  EXPECT_EQ(api_.Call("POST", base + "/games/3/solve?" + kAnon, Body({{"solution", {{"sol", {{0, 0, 3}}}}}})).status, 409);
  EXPECT_EQ(api_.Call("POST", base + "/start?" + kAnon, "{}").status, 409);
  EXPECT_TRUE(Competition(kAnon, "daily_easy").is_null());
  const auto awards = api_.Call("GET", "/collectibles?" + kAnon);
  ASSERT_EQ(awards.json["items"].size(), 1u);
  // Comparing the whole entry pins the quantity at 1, so the repeated solve above added no second
  // star.
  EXPECT_EQ(awards.json["items"][0],
            json({{"id", 1}, {"code", "bronze_star"}, {"name", "Bronze Star"}, {"rating", 1},
                  {"image_url", "/static/collectibles/bronze_star.png"}, {"quantity", 1}}));
}

// Shows two ways out for an account: cancelling drops one competition for good, and unsubscribing
// drops the entry of one tournament while others stay listed.
TEST_F(Play, CancellingAndLeavingTakeCompetitionsOutOfTheMailbox) {
  const auto login = contract::NewAccount(server_, api_, "alice");
  const auto item = Competition(kApp, "daily_easy", login.access);
  ASSERT_TRUE(item.is_object());
  const std::string id = std::to_string(item["id"].get<int64_t>());
  EXPECT_EQ(api_.Call("POST", "/competitions/" + id + "/cancel?" + kApp, "{}", login.access).status, 200);
  EXPECT_TRUE(Competition(kApp, "daily_easy", login.access).is_null());
  EXPECT_EQ(api_.Call("POST", "/competitions/" + id + "/start?" + kApp, "{}", login.access).status, 409);

  // Tournament 3 is weekly_medium: its entry disappears and daily_medium stays.
  EXPECT_EQ(api_.Call("POST", "/tournaments/3/unsubscribe?" + kApp, "{}", login.access).status, 200);
  EXPECT_TRUE(Competition(kApp, "weekly_medium", login.access).is_null());
  EXPECT_TRUE(Competition(kApp, "daily_medium", login.access).is_object());

  EXPECT_EQ(api_.Call("POST", "/tournaments/99/unsubscribe?" + kApp, "{}", login.access).status, 404);
  EXPECT_EQ(api_.Call("POST", "/competitions/999999/start?" + kApp, "{}", login.access).status, 404);
  // This number has twenty digits and does not fit 64 bits; the answer is the same 404 as for an
  // unknown id.
  EXPECT_EQ(api_.Call("POST", "/competitions/99999999999999999999/start?" + kApp, "{}", login.access).status, 404);
  // Without any identity, or with an unknown one.
  EXPECT_EQ(api_.Call("GET", "/competitions/active?" + kApp).status, 401);
  EXPECT_EQ(api_.Call("GET", "/collectibles?" + kAnon).status, 404);
}

// Starting a competition does not extend it: once the day is over even a right solution gets 409,
// and the tournament offers a new competition with its own id and period key.
TEST_F(Play, ACompetitionEndsWithItsPeriod) {
  RegisterAnonymous("Mira");
  const auto item = Competition(kAnon, "daily_easy");
  const std::string id = std::to_string(item["id"].get<int64_t>());
  ASSERT_EQ(api_.Call("POST", "/competitions/" + id + "/start?" + kAnon, "{}").status, 200);
  // A step of exactly one day, 86400 seconds, lands in the next daily period at whatever time the
  // test began.
  server_.Advance(24 * 3600);
  EXPECT_EQ(api_.Call("POST", "/competitions/" + id + "/games/1/solve?" + kAnon,
                      Body({{"solution", {{"sol", {{0, 0, 1}}}}}}))
                .status,
            409);
  const auto next = Competition(kAnon, "daily_easy");
  EXPECT_NE(next["id"], item["id"]);
  EXPECT_NE(next["period_key"], item["period_key"]);
}

// Swaps in ChainRules, so answers must come from ChainRules::ReferenceSolution instead of the
// fixed value at (0, 0).
class PlayByTheRules : public Play {
 protected:
  PlayByTheRules() : Play(std::make_shared<ChainRules>()) {}
};

TEST_F(PlayByTheRules, SolutionsAreCheckedByThePuzzleRules) {
  RegisterAnonymous("Mira");
  const auto item = Competition(kAnon, "daily_medium");
  const std::string base = "/competitions/" + std::to_string(item["id"].get<int64_t>());
  auto game = api_.Call("POST", base + "/start?" + kAnon, "{}").json["game"];
  // Everyone gets the same tasks of the period.
  const auto again = Competition(kAnon, "daily_medium");
  EXPECT_EQ(again["id"], item["id"]);
  for (int seq = 1; seq <= 3; ++seq) {
    ASSERT_EQ(game["seq"], seq);
    json solution = ChainRules::ReferenceSolution(game["task"]);
    json wrong = solution;
    // Raising the last cell's value by one spoils an otherwise right solution; an 8 there becomes
    // 9.
    wrong.back()[2] = wrong.back()[2].get<int>() + 1;
    const std::string path = base + "/games/" + std::to_string(seq) + "/solve?" + kAnon;
    // The wrong answer goes first: once the right one is accepted the game is closed, and this
    // call would meet 409 instead of 422.
    EXPECT_EQ(api_.Call("POST", path, Body({{"solution", {{"sol", wrong}}}})).status, 422);
    const auto solved = api_.Call("POST", path, Body({{"solution", {{"sol", solution}}}}));
    ASSERT_EQ(solved.status, 200) << solved.body;
    // An accepted solve carries the next game, so the loop needs no further start.
    game = solved.json["next_game"];
    if (seq == 3) {
      EXPECT_EQ(solved.json["awarded_collectible_code"], "silver_star");
    }
  }
}

class PlayTheContent : public Play {
 protected:
  PlayTheContent() : Play(nullptr) {}
};

// The server's own rules: games of the game's generator from the content's pools.
TEST_F(PlayTheContent, APeriodIsPlayedWithGeneratedGames) {
  // The solutions are looked up in the content pools, read here directly rather than through the
  // server.
  const auto pools = Content::Load(QM_SERVER_CONTENT_DIR).competitionGames;
  // Finds the pooled game whose t and s both equal the task's and returns its sol. With no match
  // it returns JSON null, which the is_array check in the loop turns into a failure.
  const auto solutionOf = [&](const json& task) {
    for (const auto& [level, games] : pools) {
      for (const auto& game : games) {
        if (game["t"] == task["t"] && game["s"] == task["s"]) return game["sol"];
      }
    }
    return json();
  };
  RegisterAnonymous("Mira");
  const auto item = Competition(kAnon, "weekly_medium");
  const std::string base = "/competitions/" + std::to_string(item["id"].get<int64_t>());
  auto game = api_.Call("POST", base + "/start?" + kAnon, "{}").json["game"];
  // weekly_medium has five games; the null after the loop shows that none is left.
  for (int seq = 1; seq <= 5; ++seq) {
    const json solution = solutionOf(game["task"]);
    ASSERT_TRUE(solution.is_array()) << game.dump();
    const std::string path = base + "/games/" + std::to_string(seq) + "/solve?" + kAnon;
    json wrong = solution;
    wrong.back()[2] = wrong.back()[2].get<int>() + 1;
    EXPECT_EQ(api_.Call("POST", path, Body({{"solution", {{"sol", wrong}}}})).status, 422);
    const auto solved = api_.Call("POST", path, Body({{"solution", {{"sol", solution}}}}));
    ASSERT_EQ(solved.status, 200) << solved.body;
    game = solved.json["next_game"];
  }
  EXPECT_TRUE(game.is_null());
  EXPECT_EQ(api_.Call("GET", "/collectibles?" + kAnon).json["items"][0]["code"], "gold_star");
}

// Stores a target and reads it back. The text holds quotes, angle brackets, an ampersand and a
// percent escape, so any escaping or decoding on the way would show up in the comparison.
TEST_F(Play, ShortLinksResolveToTheirTarget) {
  const std::string target = "g=eyJnYW1lIjp7InQiOltbMSwyLDVdXX19&x=%20\"'<script>";
  const auto made = api_.Call("POST", "/url-shorts?" + kApp, Body({{"target", target}}));
  ASSERT_EQ(made.status, 201) << made.body;
  const std::string id = made.json["short_id"];
  ASSERT_EQ(id.size(), 8u);
  // The cast is needed because isalnum is undefined for negative char values.
  for (const char c : id) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
  const auto got = api_.Call("GET", "/url-shorts/" + id + "?" + kApp);
  EXPECT_EQ(got.json, json({{"short_id", id}, {"target", target}}));
  // Storing the same target again makes a new id; equal targets do not share a link.
  EXPECT_NE(api_.Call("POST", "/url-shorts?" + kApp, Body({{"target", target}})).json["short_id"], id);

  // nothere1 has the length and characters of a real id, so this tests the lookup and not the
  // form.
  EXPECT_EQ(api_.Call("GET", "/url-shorts/nothere1?" + kApp).status, 404);
  EXPECT_EQ(api_.Call("GET", "/url-shorts/..%2F..%2Fx?" + kApp).status, 404);
  EXPECT_EQ(api_.Call("POST", "/url-shorts?" + kApp, Body({{"target", ""}})).status, 422);
  // A target of 16385 characters, one above 16 * 1024, is refused like the empty one.
  EXPECT_EQ(api_.Call("POST", "/url-shorts?" + kApp, Body({{"target", std::string(16385, 'g')}})).status, 422);
}

TEST_F(Play, HostedListsComeFromTheContent) {
  const auto list = api_.Call("GET", "/game-lists/welcome?" + kApp);
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.json["id"], "welcome");
  EXPECT_EQ(list.json["schema"], "quelmira.gamelist");
  EXPECT_EQ(list.json["games"].size(), 3u);
  EXPECT_FALSE(list.json["msg"].get<std::string>().empty());
  // An unknown name, one with an encoded path separator and one with a file extension all get 404,
  // with a text in detail.
  for (const char* id : {"missing", "..%2Fcollectibles", "welcome.json"}) {
    const auto answer = api_.Call("GET", "/game-lists/" + std::string(id) + "?" + kApp);
    EXPECT_EQ(answer.status, 404) << id;
    EXPECT_TRUE(answer.json["detail"].is_string()) << id;
  }
}

// Guards the content itself: ChainRules must accept the reference solution of each hosted game.
// The check runs in the test; the server just delivers the list.
TEST_F(Play, HostedListGamesAreSolvable) {
  const ChainRules rules;
  const auto list = api_.Call("GET", "/game-lists/welcome?" + kApp);
  for (const auto& game : list.json["games"]) {
    const json task = {{"t", game["t"]}, {"s", game["s"]}};
    EXPECT_EQ(rules.CheckSolve(task, ChainRules::ReferenceSolution(task)), "") << game.dump();
  }
}

// Archiving the same game again raises its count from 1 to 2, while a bad game_id or a missing
// task is refused.
TEST_F(Play, SolvedGamesAreArchived) {
  const json body = {{"game_id", "sha256:" + std::string(43, 'A')},
                     {"task", {{"t", {{4, 5, 8}}}, {"s", {{0, 5, 1}, {1, 5, 2}}}}},
                     {"solution", {{"sol", {{2, 5, 3}, {3, 5, 5}, {4, 5, 8}}}}},
                     {"solution_value", 12}};
  const auto first = api_.Call("POST", "/games/archive/solve?" + kApp, Body(body));
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.json["solves"], 1);
  EXPECT_EQ(api_.Call("POST", "/games/archive/solve?" + kApp, Body(body)).json["solves"], 2);
  // Each bad body starts as a copy of the good one and gets a single fault, so a 422 can be traced
  // to it.
  json bad = body;
  bad["game_id"] = "md5:abc";
  EXPECT_EQ(api_.Call("POST", "/games/archive/solve?" + kApp, Body(bad)).status, 422);
  bad = body;
  bad.erase("task");
  EXPECT_EQ(api_.Call("POST", "/games/archive/solve?" + kApp, Body(bad)).status, 422);
}

// START must exist in each of the six languages, and its content must end with the BLKSEP entry.
// No other language stands in for a missing one: pt answers 404.
TEST_F(Play, TutorialsComeByNameAndLanguage) {
  for (const char* lang : {"en", "de", "it", "ru", "fr", "es"}) {
    const auto answer = api_.Call("GET", std::string("/tutorials/START?lang=") + lang + "&api_version=3&app=quelmira");
    ASSERT_EQ(answer.status, 200) << lang;
    EXPECT_EQ(answer.json["name"], "START");
    EXPECT_EQ(answer.json["lang"], lang);
    ASSERT_TRUE(answer.json["content"].is_array());
    EXPECT_EQ(answer.json["content"].back(), json({"BLKSEP"}));
  }
  const auto missing = api_.Call("GET", "/tutorials/START?lang=pt&api_version=3&app=quelmira");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.json, json({{"detail", "Tutorial not available"}}));
  EXPECT_EQ(api_.Call("GET", "/tutorials/NOPE?lang=en&api_version=3&app=quelmira").status, 404);
  EXPECT_EQ(api_.Call("GET", "/tutorials/START?lang=..%2F..&api_version=3&app=quelmira").status, 404);
}

// The health and picture paths begin with two slashes, unlike the API calls, which begin with one.
TEST_F(Play, HealthAndPicturesLieOutsideTheApi) {
  const auto health = api_.Call("GET", "//health");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.json, json({{"status", "ok"}}));
  const auto picture = api_.Call("GET", "//static/collectibles/gold_star.png");
  ASSERT_EQ(picture.status, 200);
  // These are the eight bytes of the PNG signature. None of them is zero, so comparing with a C
  // string covers them all.
  EXPECT_EQ(picture.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(api_.Call("GET", "//static/collectibles/unknown.png").status, 404);
  const auto unknown = api_.Call("GET", "/no/such/route");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.json, json({{"detail", "Not Found"}}));
}

}  // namespace
}  // namespace qm::server
