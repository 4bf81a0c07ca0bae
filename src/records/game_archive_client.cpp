/*
 * Reports a solved game to the archive. PostSolveRoutine skips games lacking targets, sources or a
 * solution, has BuildSolveRequestJson assemble the body, then awaits the post to SolvePath. An
 * exception while building and an unsuccessful result both end in a logged warning, so the caller
 * is not told of either.
 */
#include "src/records/game_archive_client.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/online_services.h"
#include "src/foundation/uri_text.h"
#include "src/records/game_payload.h"

namespace qm {

std::string GameArchiveClient::SolvePath() {
  return "/games/archive/solve?app=" + UriText::EscapeDataString(ApplicationSettings::AppCode);
}

std::string GameArchiveClient::BuildSolveRequestJson(const Game* game, int32_t solutionValue) {
  if (!game) throw std::invalid_argument("game");
  // The id is the same whatever representation the player used.
  Game task;
  // Targets and sources alone feed the id, so different solutions of one task share it.
  task.t = game->t;
  task.s = game->s;
  const NumberRepresentation::Spec& spec = game->Representation();
  const bool asString = !game->IsDecimalRepresentation();
  std::string body = "{\"game_id\":" + MyJsonUtil::ToJson(JsonValue(GamePayload::ComputeGameId(task)));
  body += ",\"task\":{\"t\":";
  Game::AppendXyValueArr(body, game->t, spec, asString, true);
  body += ",\"s\":";
  Game::AppendXyValueArr(body, game->s, spec, asString, false);
  body += "},\"solution\":{\"sol\":";
  // A missing solution is written from an empty list; PostSolveRoutine has already ruled that out,
  // but a direct call can reach it.
  Game::AppendXyValueArr(body, game->sol.value_or(GameEntries{}), spec, asString, false);
  // A negative value is sent as 0.
  body += "},\"solution_value\":" + std::to_string(std::max(0, solutionValue)) + "}";
  return body;
}

eng::Routine GameArchiveClient::PostSolveRoutine(Game game, int32_t solutionValue) {
  if (game.t.empty() || game.s.empty() || !game.sol || game.sol->empty()) co_return;
  std::string body;
  try {
    body = BuildSolveRequestJson(&game, solutionValue);
  } catch (const std::exception& e) {
    eng::Log::Warning(std::string("GameArchiveClient: failed to build request: ") + e.what());
    co_return;
  }
  co_await OnlineServices::Current().PostJson(
      SolvePath(), std::move(body),
      [](ApiResult result) {
        if (result.Success) return;
        // The response body stands in when there is no error detail.
        eng::Log::Warning("GameArchiveClient: archive upsert failed status=" + std::to_string(result.StatusCode) +
                          " detail=" + (result.ErrorDetail.empty() ? result.Body : result.ErrorDetail));
      },
      false);
}

}  // namespace qm
