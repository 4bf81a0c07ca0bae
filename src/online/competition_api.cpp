/*
 * Builds the competition requests and reads their answers into records. A request names the player
 * in its query and by the bearer choice; those that expect a record pass a parser to
 * DeliverRecord, the others hand the plain result to the callback. Missing or odd fields fall back
 * to defaults, but a game whose task cannot be built refuses the whole record. That refusal
 * travels as a BadTask exception from GameBlock up to ReadRecord, so GameBlock must run inside
 * ReadRecord.
 */
#include "src/online/competition_api.h"

#include <utility>

#include "src/online/api_answer.h"
#include "src/online/vestro_api_client.h"

namespace qm {

namespace {

// A task block is no game: the whole answer is refused.
struct BadTask {};

// "[[a,b,c],...]" of the triples under `key`; elements that are not arrays of three are left out.
std::string TripleArray(const JsonValue& task, const char* key) {
  std::string out = "[";
  const auto it = task.find(key);
  if (it != task.end() && it->is_array()) {
    bool first = true;
    for (const JsonValue& cell : *it) {
      // A longer array passes this check and gives its first three values.
      if (!cell.is_array() || cell.size() < 3) continue;
      // The comma depends on what has been written, not on the position: [null,[1,2,5]] becomes
      // [[1,2,5]] without a leading comma.
      if (!first) out += ",";
      first = false;
      out += "[" + std::to_string(AnswerIntValue(cell[0], 0)) + "," + std::to_string(AnswerIntValue(cell[1], 0)) +
             "," + std::to_string(AnswerIntValue(cell[2], 0)) + "]";
    }
  }
  return out + "]";
}

// Distinguishes three outcomes: none when the key holds no object, a block without a task when
// "task" is no object, and BadTask when there is a task object that forms no game.
std::optional<CompetitionApi::CompetitionGameTask> GameBlock(const JsonValue& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_object()) return std::nullopt;
  CompetitionApi::CompetitionGameTask block{AnswerInt(*it, "seq", 0), AnswerText(*it, "game_id"), std::nullopt};
  const auto task = it->find("task");
  if (task != it->end() && task->is_object()) {
    try {
      block.task = CompetitionApi::TaskToGame(*task);
    } catch (const std::exception&) {
      // Returning none here would look like an answer without a game, so the failure is raised
      // past the caller's record instead.
      throw BadTask{};
    }
  }
  return block;
}

// Calls fill only with a JSON object and turns BadTask into none. BadTask does not derive from
// std::exception, so a handler for that type would miss it; other exceptions pass through.
template <class Record, class Fill>
std::optional<Record> ReadRecord(std::string_view body, Fill fill) {
  const auto object = ReadAnswerObject(body);
  if (!object) return std::nullopt;
  try {
    return fill(*object);
  } catch (const BadTask&) {
    return std::nullopt;
  }
}

// The action brings its own leading slash: id 7 with "/cancel" gives "/competitions/7/cancel?"
// followed by the identity query.
std::string CompetitionPath(int32_t id, std::string_view action) {
  return "/competitions/" + std::to_string(id) + std::string(action) + "?" + PlayerIdentityQuery();
}

}  // namespace

// Writes a new JSON text from the two filtered lists, so other members of the task do not reach
// the game. A missing list becomes "[]", and Game::FromJson decides whether the result is a game.
Game CompetitionApi::TaskToGame(const JsonValue& task) {
  return Game::FromJson("{\"t\":" + TripleArray(task, "t") + ",\"s\":" + TripleArray(task, "s") + "}");
}

std::optional<std::vector<CompetitionApi::ActiveCompetition>> CompetitionApi::ParseActiveList(std::string_view body) {
  const auto object = ReadAnswerObject(body);
  if (!object) return std::nullopt;
  std::vector<ActiveCompetition> list;
  const auto items = object->find("items");
  if (items == object->end() || !items->is_array()) return list;
  for (const JsonValue& item : *items) {
    if (!item.is_object()) continue;
    ActiveCompetition c;
    // Read first because it decides whether the entry is kept. Without the field the count is 3
    // and the entry stays; 0 or a negative count drops it.
    c.games_total = AnswerInt(item, "games_total", 3);
    if (!c.HasPlayableTasks()) continue;
    c.id = AnswerInt(item, "id", 0);
    c.tournament_id = AnswerInt(item, "tournament_id", 0);
    c.tournament_code = AnswerText(item, "tournament_code");
    c.tournament_name = AnswerText(item, "tournament_name");
    c.period_kind = AnswerText(item, "period_kind");
    c.period_key = AnswerText(item, "period_key");
    c.complexity_level = AnswerInt(item, "complexity_level", 0);
    c.prize_collectible_code = AnswerText(item, "prize_collectible_code");
    c.prize_collectible_name = AnswerText(item, "prize_collectible_name");
    c.next_seq = AnswerInt(item, "next_seq", 1);
    c.starts_at = AnswerDate(item, "starts_at");
    c.ends_at = AnswerDate(item, "ends_at");
    c.started_at = AnswerDate(item, "started_at");
    list.push_back(std::move(c));
  }
  return list;
}

std::optional<CompetitionApi::StartResult> CompetitionApi::ParseStart(std::string_view body) {
  return ReadRecord<StartResult>(body, [](const JsonValue& o) {
    // The values are matched to the struct's fields by position. Swapping two neighbours of the
    // same type would still compile, so a change to the field order must be repeated here.
    return StartResult{AnswerInt(o, "competition_id", 0), AnswerInt(o, "tournament_id", 0),
                       AnswerText(o, "tournament_name"),  AnswerText(o, "period_key"),
                       AnswerInt(o, "games_total", 3),    AnswerInt(o, "next_seq", 1),
                       GameBlock(o, "game")};
  });
}

std::optional<CompetitionApi::SolveResult> CompetitionApi::ParseSolve(std::string_view body) {
  return ReadRecord<SolveResult>(body, [](const JsonValue& o) {
    return SolveResult{AnswerInt(o, "competition_id", 0),
                       AnswerInt(o, "solved_seq", 0),
                       AnswerInt(o, "next_seq", 0),
                       AnswerBool(o, "completed"),
                       GameBlock(o, "next_game"),
                       AnswerText(o, "awarded_collectible_code"),
                       AnswerInt(o, "awarded_quantity", 0),
                       AnswerText(o, "tournament_name"),
                       AnswerText(o, "period_key"),
                       AnswerInt(o, "games_total", 3)};
  });
}

std::string CompetitionApi::BuildSolveBody(const Game* game) {
  // A null game, a game without a solution and an empty solution all send an empty JSON object, so
  // the request still has a valid body.
  if (!game || !game->sol || game->sol->empty()) return "{}";
  std::string array = "[";
  for (size_t i = 0; i < game->sol->size(); ++i) {
    const GameEntry& cell = (*game->sol)[i];
    if (i > 0) array += ", ";
    // A short cell is written as zeros rather than skipped, so the array keeps one element per
    // solution cell and the comma can go by index.
    if (cell.size() < 3) {
      array += "[0, 0, 0]";
    } else {
      array += "[" + std::to_string(cell[0]) + ", " + std::to_string(cell[1]) + ", " + std::to_string(cell[2]) + "]";
    }
  }
  return "{\"solution\":{\"sol\":" + array + "]}}";
}

// The identity query and the bearer choice are evaluated at this call, not when the routine runs;
// the other requests here do the same.
eng::Routine CompetitionApi::GetActive(ActiveCallback onComplete) {
  return VestroAPIClient::Get("/competitions/active?" + PlayerIdentityQuery(),
                              DeliverRecord(std::move(onComplete), &CompetitionApi::ParseActiveList),
                              PlayerUsesBearer());
}

eng::Routine CompetitionApi::Start(int32_t competitionId, StartCallback onComplete) {
  return VestroAPIClient::PostJson(CompetitionPath(competitionId, "/start"), "{}",
                                   DeliverRecord(std::move(onComplete), &CompetitionApi::ParseStart),
                                   PlayerUsesBearer());
}

// No record is read from the answer, so the callback goes to the client unwrapped.
eng::Routine CompetitionApi::Cancel(int32_t competitionId, ResultCallback onComplete) {
  return VestroAPIClient::PostJson(CompetitionPath(competitionId, "/cancel"), "{}", std::move(onComplete),
                                   PlayerUsesBearer());
}

eng::Routine CompetitionApi::UnsubscribeTournament(int32_t tournamentId, ResultCallback onComplete) {
  return VestroAPIClient::PostJson("/tournaments/" + std::to_string(tournamentId) + "/unsubscribe?" + PlayerIdentityQuery(),
                                   "{}", std::move(onComplete), PlayerUsesBearer());
}

// The body is built before the routine is returned, so the game need not outlive this call.
eng::Routine CompetitionApi::Solve(int32_t competitionId, int32_t seq, const Game* game, SolveCallback onComplete) {
  return VestroAPIClient::PostJson(CompetitionPath(competitionId, "/games/" + std::to_string(seq) + "/solve"),
                                   BuildSolveBody(game), DeliverRecord(std::move(onComplete), &CompetitionApi::ParseSolve),
                                   PlayerUsesBearer());
}

}  // namespace qm
