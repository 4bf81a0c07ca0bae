/*
 * Checks the collectible and competition clients in two parts. The first feeds literal bodies to
 * the parsers and the body builder, without a server, and pins down fallbacks, rounding and
 * refusals. The second runs the routines against a test server, as an anonymous player and as a
 * logged-in account, and looks both at the delivered records and at the requests the server
 * logged. Scripted replies there replace the server's own answers to produce faults and a timeout.
 */
#include "src/online/competition_api.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/foundation/installation_services.h"
#include "src/online/collectible_api.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;
using Entries = CollectibleApi::Entries;
using Active = std::vector<CompetitionApi::ActiveCompetition>;

// ---- answer readers ----

TEST(CollectibleAnswer, EntriesAreReadKeyByKeyAndSortedByRating) {
  // The input ratings are 5, 1 and the text "3", so the expected order a, b, ruby shows both the
  // sorting and the reading of numbers from text. The elements that are no objects vanish, and the
  // quantity "x" becomes 0 without costing its entry.
  const auto list = CollectibleApi::ParseList(R"({"items":[
      {"id":7,"code":"ruby","name":"Ruby","rating":5,"image_url":"/static/collectibles/ruby.png","quantity":2},
      3, "text", null,
      {"code":"a","rating":1},
      {"code":"b","rating":"3","quantity":"x"}]})");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].code, "a");
  EXPECT_EQ((*list)[1].code, "b");
  EXPECT_EQ((*list)[1].quantity, 0);
  const auto& ruby = (*list)[2];
  EXPECT_EQ(ruby.id, 7);
  EXPECT_EQ(ruby.name, "Ruby");
  EXPECT_EQ(ruby.image_url, "/static/collectibles/ruby.png");
  EXPECT_EQ(ruby.quantity, 2);
}

TEST(CollectibleAnswer, IntegersConvertWithTheirFallback) {
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text must hold a whole number,
  // blanks around it allowed, so "1.5" as text falls back although the number 1.5 would round.
  // Values outside 32 bits give the fallback 0 and are not clamped: 2147483647 is kept, 2147483648
  // reads as 0.
  const struct {
    const char* value;
    int32_t read;
  } cases[] = {{"2.5", 2},       {"3.5", 4},          {"-2.5", -2},  {"\"7\"", 7},         {"\" -8 \"", -8},
               {"\"x\"", 0},     {"\"1.5\"", 0},      {"true", 1},   {"false", 0},         {"null", 0},
               {"[1]", 0},       {"{}", 0},           {"2147483647", 2147483647},          {"2147483648", 0},
               {"-2147483649", 0}, {"1e300", 0},      {"18446744073709551615", 0}};
  for (const auto& c : cases) {
    // The value is pasted in as raw JSON, so each case keeps its own type, such as text, boolean
    // or array.
    const auto list = CollectibleApi::ParseList(std::string(R"({"items":[{"rating":)") + c.value + "}]}");
    ASSERT_TRUE(list) << c.value;
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().rating, c.read) << c.value;
  }
}

TEST(CollectibleAnswer, BodiesWithoutItemsAreEmptyAndNonObjectsAreNone) {
  // An object without a usable list means that the player has no collectibles, which callers must
  // be able to tell from an answer that could not be read.
  for (const char* body : {"{}", R"({"items":{}})", R"({"items":"x"})"}) {
    const auto list = CollectibleApi::ParseList(body);
    ASSERT_TRUE(list) << body;
    EXPECT_TRUE(list->empty()) << body;
  }
  // The last body holds a complete entry but is cut off before its closing brackets; nothing is
  // salvaged from it.
  for (const char* body : {"", "[1,2]", "\"items\"", "<html>oops</html>", R"({"items":[{"id":1})"}) {
    EXPECT_FALSE(CollectibleApi::ParseList(body)) << body;
  }
}

TEST(CompetitionAnswer, ActiveListKeepsOrderFallsBackAndDropsEmptySeries) {
  // Entries 5 and 6 have no games and are dropped. Entry 4 stays ahead of entry 1, so the server's
  // order is kept and not replaced by one by id.
  const auto list = CompetitionApi::ParseActiveList(R"({"items":[
      {"id":4,"tournament_id":2,"tournament_name":"Daily","prize_collectible_code":"ruby","complexity_level":3,
       "started_at":"2026-12-27T08:30:15Z","starts_at":"","ends_at":"2026-12-28T00:00:00"},
      {"id":5,"games_total":0},
      {"id":6,"games_total":-2},
      {"id":1,"games_total":5,"next_seq":3,"started_at":"soon","ends_at":"2026-12-28T01:00:00+01:00"}]})");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  const auto& first = (*list)[0];
  EXPECT_EQ(first.id, 4);
  // The entry names neither a count nor a next game, so both come from the fallbacks.
  EXPECT_EQ(first.games_total, 3);
  EXPECT_EQ(first.next_seq, 1);
  EXPECT_EQ(first.tournament_name, "Daily");
  EXPECT_EQ(first.complexity_level, 3);
  ASSERT_TRUE(first.started_at);
  EXPECT_EQ(first.started_at->kind, AnswerDateTime::Kind::Utc);
  EXPECT_EQ(first.started_at->epochSeconds, 1798360215);
  // Empty text is no date, and it costs the entry only this one field.
  EXPECT_FALSE(first.starts_at);
  ASSERT_TRUE(first.ends_at);
  // Without "Z" or an offset the time is marked as having no stated zone, which the caller has to
  // interpret.
  EXPECT_EQ(first.ends_at->kind, AnswerDateTime::Kind::Unspecified);
  const auto& second = (*list)[1];
  EXPECT_EQ(second.id, 1);
  EXPECT_EQ(second.games_total, 5);
  EXPECT_EQ(second.next_seq, 3);
  EXPECT_FALSE(second.started_at);
  ASSERT_TRUE(second.ends_at);
  // 01:00 at offset +01:00 is midnight UTC. The first entry's midnight has no zone, so equality
  // shows that such a time is counted as if it were UTC.
  EXPECT_EQ(second.ends_at->epochSeconds, first.ends_at->epochSeconds);
}

TEST(CompetitionAnswer, DateTimesReadInIsoFormOnly) {
  // Seconds, the "T" and the colon in an offset may be missing, and a date may stand alone.
  // Refused are a day the month does not have, hour 24, another date order, blank text and text
  // left over after the zone.
  const struct {
    const char* text;
    bool read;
  } cases[] = {{"2026-12-27", true},          {"2026-12-27T08:30", true},      {"2026-12-27 08:30:15.250", true},
               {"2026-12-27T08:30:15+0530", true}, {"2026-02-30", false},      {"2026-12-27T24:00", false},
               {"27.12.2026", false},         {"  ", false},                   {"2026-12-27T08:30Zx", false}};
  for (const auto& c : cases) EXPECT_EQ(AnswerDateTime::Parse(c.text).has_value(), c.read) << c.text;
  EXPECT_EQ(AnswerDateTime::Parse("2026-12-27 08:30:15.250")->millisecond, 250);
}

TEST(CompetitionAnswer, StartAndSolveReadTheirGameBlocks) {
  // Of the targets, null and the two-element array are left out, so one triple remains. Of the
  // sources, "x" is left out and 2.5 is rounded to 2.
  const auto start = CompetitionApi::ParseStart(R"({"competition_id":9,"tournament_name":"Weekly",
      "game":{"seq":1,"game_id":"sha256:x","task":{"t":[[1,2,5],null,[0,3]],"s":[[0,0,1],[1,1,2.5],"x"]}}})");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->competition_id, 9);
  EXPECT_EQ(start->games_total, 3);
  EXPECT_EQ(start->next_seq, 1);
  ASSERT_TRUE(start->game);
  EXPECT_EQ(start->game->seq, 1);
  EXPECT_EQ(start->game->game_id, "sha256:x");
  ASSERT_TRUE(start->game->task);
  EXPECT_EQ(start->game->task->t, (GameEntries{{1, 2, 5}}));
  EXPECT_EQ(start->game->task->s, (GameEntries{{0, 0, 1}, {1, 1, 2}}));

  // A task that is no object leaves the block in place without a task; only a task object that
  // forms no game refuses the record.
  const auto noTask = CompetitionApi::ParseStart(R"({"game":{"seq":"2","task":[1]}})");
  ASSERT_TRUE(noTask && noTask->game);
  EXPECT_EQ(noTask->game->seq, 2);
  EXPECT_FALSE(noTask->game->task);
  // A "game" that is no object counts as no game, and the rest of the record is still delivered.
  EXPECT_FALSE(CompetitionApi::ParseStart(R"({"game":3})")->game);

  // The flag accepts the boolean and the word in capitals, but not 1. This is stricter than the
  // integer fields, where true does read as 1.
  const struct {
    const char* completed;
    bool read;
  } flags[] = {{"true", true}, {"\"TRUE\"", true}, {"1", false}, {"\"yes\"", false}, {"null", false}};
  for (const auto& f : flags) {
    const auto solve = CompetitionApi::ParseSolve(std::string(R"({"completed":)") + f.completed + "}");
    ASSERT_TRUE(solve) << f.completed;
    EXPECT_EQ(solve->completed, f.read) << f.completed;
    EXPECT_EQ(solve->games_total, 3);
    EXPECT_EQ(solve->next_seq, 0);
    EXPECT_FALSE(solve->next_game);
  }
  // A number where text is expected is taken over as its digits.
  EXPECT_EQ(CompetitionApi::ParseSolve(R"({"awarded_collectible_code":7,"awarded_quantity":1.5})")->awarded_collectible_code,
            "7");
}

TEST(CompetitionAnswer, MalformedAnswersGiveNoRecord) {
  // A value the decimal representation cannot show makes the task no game.
  for (const char* body : {"", "[]", "<html></html>", R"({"game":{"task":{"t":[[0,0,1000000]],"s":[[1,1,2]]}}})",
                           R"({"competition_id":1)"}) {
    // The body with 1000000 is well-formed JSON, so its refusal comes from building the game and
    // not from the JSON parser.
    EXPECT_FALSE(CompetitionApi::ParseStart(body)) << body;
  }
  // The same rule for the following game: one bad task discards the whole solve answer, including
  // its other fields.
  EXPECT_FALSE(CompetitionApi::ParseSolve(R"({"next_game":{"task":{"t":[[0,0,1]],"s":[[1,1,1000000]]}}})"));
  EXPECT_FALSE(CompetitionApi::ParseActiveList("[]"));
}

TEST(CompetitionAnswer, SolveBodyListsTheSolution) {
  EXPECT_EQ(CompetitionApi::BuildSolveBody(nullptr), "{}");
  Game game;
  EXPECT_EQ(CompetitionApi::BuildSolveBody(&game), "{}");
  game.sol = GameEntries{};
  EXPECT_EQ(CompetitionApi::BuildSolveBody(&game), "{}");
  // The short cell {4} must keep its place as zeros, and the fourth value of the last cell is not
  // sent.
  game.sol = GameEntries{{1, 2, 3}, {4}, {-1, 0, 7, 9}};
  EXPECT_EQ(CompetitionApi::BuildSolveBody(&game), R"({"solution":{"sol":[[1, 2, 3], [0, 0, 0], [-1, 0, 7]]}})");
}

// ---- against the server ----

const std::string kInstallation = "0123456789abcdef0123456789abcdef";

// Starts each test with an anonymous player whom both sides know: the client finds the
// installation id in its preferences, and the server has it registered.
class CompetitionApiTest : public testing::OnlineTest {
 public:
  CompetitionApiTest() {
    // Must hold the same id as the registration below, since the client's queries take it from the
    // preferences.
    eng::PlayerPrefs::SetString(std::string(AnonymousUserService::InstallationIdKey), kInstallation);
    const testing::ApiClient api(server);
    const nlohmann::json body = {{"installation_id", kInstallation}, {"short_name", "Mira"}};
    // The registration goes straight to the server and not through the clients under test. A
    // failure shows up here instead of as an odd error in a later request.
    EXPECT_EQ(api.Call("POST", "/anonymous/register?app=quelmira", body.dump()).status, 200);
  }

  // Returns the call's result beside the record, so a test can tell a failed call from a
  // successful one whose body gave nothing.
  std::pair<ApiResult, std::optional<Entries>> Collectibles() {
    return RunForRecord<Entries>([](auto done) { return CollectibleApi::GetCollectibles(done); });
  }
  std::pair<ApiResult, std::optional<Active>> ActiveList() {
    return RunForRecord<Active>([](auto done) { return CompetitionApi::GetActive(done); });
  }
  // The pointer refers into the list passed in, so the list must stay alive and unchanged while it
  // is used. Null means that no entry has the code.
  const CompetitionApi::ActiveCompetition* Find(const Active& list, const std::string& code) {
    for (const auto& c : list) {
      if (c.tournament_code == code) return &c;
    }
    return nullptr;
  }
};

TEST_F(CompetitionApiTest, AnAnonymousPlayerWinsACompetitionAndOwnsItsPrize) {
  auto awards = Collectibles();
  ASSERT_TRUE(awards.first.Success) << awards.first.Body;
  ASSERT_TRUE(awards.second);
  // The list is present but empty, which sets the starting point for the prize check at the end.
  EXPECT_TRUE(awards.second->empty());

  const auto active = ActiveList();
  ASSERT_TRUE(active.second);
  const auto* daily = Find(*active.second, "daily_easy");
  ASSERT_TRUE(daily);
  EXPECT_EQ(daily->games_total, 3);
  EXPECT_EQ(daily->prize_collectible_code, "bronze_star");
  EXPECT_FALSE(daily->started_at);
  ASSERT_TRUE(daily->ends_at);
  EXPECT_EQ(daily->ends_at->kind, AnswerDateTime::Kind::Utc);
  const int32_t id = daily->id;

  // The start answer already brings the first game, so no separate request is needed to get it.
  const auto started = RunForRecord<CompetitionApi::StartResult>([&](auto done) { return CompetitionApi::Start(id, done); });
  ASSERT_TRUE(started.second) << started.first.Body;
  ASSERT_TRUE(started.second->game && started.second->game->task);
  EXPECT_EQ(started.second->game->seq, 1);
  std::optional<CompetitionApi::CompetitionGameTask> next = started.second->game;
  std::optional<CompetitionApi::SolveResult> solved;
  // Each round solves the game that the answer before it delivered: the start gives game 1,
  // solving it gives game 2, and so on up to the three games checked above.
  for (int seq = 1; seq <= 3; ++seq) {
    // Stops with the number of the round if the server ended the series early or sent a game
    // without a task.
    ASSERT_TRUE(next && next->task) << seq;
    const Game game = testing::PoolSolution(*next->task, 1);
    solved = RunForRecord<CompetitionApi::SolveResult>(
                 [&](auto done) { return CompetitionApi::Solve(id, seq, &game, done); })
                 .second;
    ASSERT_TRUE(solved) << seq;
    EXPECT_EQ(solved->solved_seq, seq);
    next = solved->next_game;
  }
  // Only the last answer is kept after the loop. It must report the end of the series, the prize
  // and no further game.
  EXPECT_TRUE(solved->completed);
  EXPECT_EQ(solved->awarded_collectible_code, "bronze_star");
  EXPECT_EQ(solved->awarded_quantity, 1);
  EXPECT_FALSE(solved->next_game);

  // Asks again to see that the prize named in the solve answer is now also in the player's list.
  awards = Collectibles();
  ASSERT_TRUE(awards.second);
  ASSERT_EQ(awards.second->size(), 1u);
  EXPECT_EQ(awards.second->front().code, "bronze_star");
  EXPECT_EQ(awards.second->front().name, "Bronze Star");
  EXPECT_EQ(awards.second->front().image_url, "/static/collectibles/bronze_star.png");
  EXPECT_EQ(awards.second->front().quantity, 1);

  // Every call named the player by installation id, without a bearer.
  for (const auto& request : server.Hooks().Requests()) {
    // The fixture's registration carries the id in its body and not in the query, so it is left
    // out of this check.
    if (request.path.starts_with("/api/v1/anonymous")) continue;
    EXPECT_EQ(request.query.find("installation_id")->second, kInstallation) << request.path;
    EXPECT_EQ(request.query.find("app")->second, "quelmira") << request.path;
    EXPECT_EQ(request.headers.count("Authorization"), 0u) << request.path;
  }
  const auto solves = Logged("/competitions/" + std::to_string(id) + "/games/1/solve", "POST");
  ASSERT_EQ(solves.size(), 1u);
  // Looks only at the opening of the logged body, enough to see that a real solution was sent and
  // not the empty object.
  EXPECT_TRUE(solves[0].body.starts_with(R"({"solution":{"sol":[[)")) << solves[0].body;
}

TEST_F(CompetitionApiTest, CancelAndLeaveTakeCompetitionsOutOfTheList) {
  const auto active = ActiveList();
  ASSERT_TRUE(active.second);
  const auto* daily = Find(*active.second, "daily_easy");
  const auto* weekly = Find(*active.second, "weekly_hard");
  ASSERT_TRUE(daily && weekly);
  // The two calls take different ids: cancelling names one competition, leaving names the
  // tournament behind it.
  const int32_t dailyId = daily->id;
  const int32_t weeklyTournament = weekly->tournament_id;
  // Counts the callbacks of both routines together. With the success checks below, a total of 2
  // means that each was called exactly once.
  int calls = 0;
  ApiResult cancelled, left;
  ASSERT_TRUE(RunToEnd(CompetitionApi::Cancel(dailyId, [&](ApiResult r) { ++calls, cancelled = r; })));
  ASSERT_TRUE(RunToEnd(CompetitionApi::UnsubscribeTournament(weeklyTournament, [&](ApiResult r) { ++calls, left = r; })));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(cancelled.Success) << cancelled.Body;
  EXPECT_TRUE(left.Success) << left.Body;
  const auto after = ActiveList();
  ASSERT_TRUE(after.second);
  EXPECT_FALSE(Find(*after.second, "daily_easy"));
  EXPECT_FALSE(Find(*after.second, "weekly_hard"));
  // Together with the two searches above, this shows that no other competition left the list.
  EXPECT_EQ(after.second->size(), active.second->size() - 2);
  EXPECT_EQ(Logged("/competitions/" + std::to_string(dailyId) + "/cancel")[0].body, "{}");
}

TEST_F(CompetitionApiTest, AfterALoginTheBearerNamesThePlayer) {
  LogInNewAccount("mira_acc");
  // The account was logged in before the request was built, so the identity query must already
  // leave out the installation id.
  const auto awards = Collectibles();
  ASSERT_TRUE(awards.second) << awards.first.Body;
  const auto sent = Logged("/collectibles");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query.count("installation_id"), 0u);
  // The app name is sent for accounts too; only the player's identification moves to the header.
  EXPECT_EQ(sent[0].query.find("app")->second, "quelmira");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix of
  // the header.
  EXPECT_EQ(sent[0].headers.find("Authorization")->second.rfind("Bearer ", 0), 0u);
}

// Scripted faults: each reaches the callback once as a failure or without a record.
TEST_F(CompetitionApiTest, FaultyAnswersGiveNoRecord) {
  // Success tells whether an answer arrived with a good status, not whether it could be read. The
  // unreadable bodies with status 200 therefore expect true and still no record. The oversized
  // body expects false despite its status 200, because the client refuses an answer of that size.
  const struct {
    const char* name;
    ScriptedReply reply;
    bool success;
  } faults[] = {
      {"server error", ScriptedReply::Answer(500, R"({"detail":"boom"})"), false},
      {"html", ScriptedReply::Answer(200, "<html>oops</html>", "text/html"), true},
      {"partial", ScriptedReply::Answer(200, R"({"items":[{"code":"ruby","rating":)"), true},
      {"array", ScriptedReply::Answer(200, "[1,2,3]"), true},
      {"empty", ScriptedReply::Answer(200, ""), true},
      {"closed", ScriptedReply::Close(), false},
      {"oversized", ScriptedReply::Answer(200, R"({"items":[")" + std::string(5 * 1024 * 1024, 'x') + R"("]})"), false},
  };
  for (const auto& fault : faults) {
    // Removes the scripts of the previous fault, so each round is answered by its own.
    server.Hooks().ClearScripts();
    // The same fault is set for all three paths, as each of them goes through a different parser.
    server.Hooks().Script("GET", "/api/v1/collectibles", fault.reply);
    server.Hooks().Script("GET", "/api/v1/competitions/active", fault.reply);
    server.Hooks().Script("POST", "/api/v1/competitions/1/start", fault.reply);
    const auto awards = Collectibles();
    EXPECT_EQ(awards.first.Success, fault.success) << fault.name;
    EXPECT_FALSE(awards.second) << fault.name;
    EXPECT_FALSE(ActiveList().second) << fault.name;
    EXPECT_FALSE(RunForRecord<CompetitionApi::StartResult>([](auto done) { return CompetitionApi::Start(1, done); }).second)
        << fault.name;
  }
}

TEST_F(CompetitionApiTest, ANoAnswerTimesOutAsStatusZero) {
  // The shortened limit keeps the test to about a second, since the scripted request gets no
  // answer.
  PointAtServer("REQUEST_TIMEOUT_SECONDS=1\n");
  server.Hooks().Script("GET", "/api/v1/collectibles", ScriptedReply::Hang());
  const auto awards = Collectibles();
  EXPECT_FALSE(awards.first.Success);
  // No HTTP answer came, so there is no status to report, and 0 marks that.
  EXPECT_EQ(awards.first.StatusCode, 0);
  EXPECT_FALSE(awards.second);
}

}  // namespace
}  // namespace qm
