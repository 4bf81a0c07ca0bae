#pragma once

// The server's competitions for the player (an account by bearer, an anonymous player by
// installation id): the active ones, starting and cancelling one, leaving a tournament and
// sending the solution of one game. Each routine delivers its callback once; a record is none
// unless the answer is a success whose body reads as one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"
#include "src/online/answer_values.h"
#include "src/puzzle/record/game.h"

namespace qm {

class CompetitionApi {
 public:
  struct ActiveCompetition {
    int32_t id = 0;
    int32_t tournament_id = 0;
    std::string tournament_code;
    std::string tournament_name;
    std::string period_kind;
    std::string period_key;
    int32_t complexity_level = 0;
    std::string prize_collectible_code;
    std::string prize_collectible_name;
    int32_t next_seq = 1;
    int32_t games_total = 3;
    std::optional<AnswerDateTime> starts_at;
    std::optional<AnswerDateTime> ends_at;
    std::optional<AnswerDateTime> started_at;
    bool HasPlayableTasks() const { return games_total > 0; }
  };

  struct CompetitionGameTask {
    int32_t seq = 0;
    std::string game_id;
    std::optional<Game> task;  // targets and sources only
  };

  struct StartResult {
    int32_t competition_id = 0;
    int32_t tournament_id = 0;
    std::string tournament_name;
    std::string period_key;
    int32_t games_total = 3;
    int32_t next_seq = 1;
    std::optional<CompetitionGameTask> game;
  };

  struct SolveResult {
    int32_t competition_id = 0;
    int32_t solved_seq = 0;
    int32_t next_seq = 0;
    bool completed = false;
    std::optional<CompetitionGameTask> next_game;
    std::string awarded_collectible_code;
    int32_t awarded_quantity = 0;
    std::string tournament_name;
    std::string period_key;
    int32_t games_total = 3;
  };

  using ActiveCallback = std::function<void(ApiResult, std::optional<std::vector<ActiveCompetition>>)>;
  using StartCallback = std::function<void(ApiResult, std::optional<StartResult>)>;
  using SolveCallback = std::function<void(ApiResult, std::optional<SolveResult>)>;
  using ResultCallback = std::function<void(ApiResult)>;

  static eng::Routine GetActive(ActiveCallback onComplete);
  static eng::Routine Start(int32_t competitionId, StartCallback onComplete);
  static eng::Routine Cancel(int32_t competitionId, ResultCallback onComplete);
  static eng::Routine UnsubscribeTournament(int32_t tournamentId, ResultCallback onComplete);
  static eng::Routine Solve(int32_t competitionId, int32_t seq, const Game* game, SolveCallback onComplete);

  // None for a body that is no JSON object, or whose game block holds a task that is no game.
  // Competitions without games are left out of the list.
  static std::optional<std::vector<ActiveCompetition>> ParseActiveList(std::string_view body);
  static std::optional<StartResult> ParseStart(std::string_view body);
  static std::optional<SolveResult> ParseSolve(std::string_view body);
  // {"solution":{"sol":[[x, y, v], ...]}}, or "{}" without a solution.
  static std::string BuildSolveBody(const Game* game);
  // The game of a task object's "t" and "s" triples; throws when they form no game.
  static Game TaskToGame(const JsonValue& task);
};

}  // namespace qm
