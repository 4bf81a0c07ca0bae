/*
 * Takes the player through a numbered series of games that the server hands out one by one. Begin
 * stores the series and its position, hides the awards bar and shows the status line. A solve
 * starts SolveRoutine, which sends the game while the fanfare plays, then either gives the
 * dispatcher the next task as PendingPresetGame or clears the session and shows the award. A
 * competitionId above zero is what makes the session active, and solvePending stops another solve
 * from being sent while a request is in flight. The routine reaches the controller through a
 * handle and resolves it again after its waits.
 */
#include "src/bars/competition_session_controller.h"

#include <memory>
#include <utility>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/game_message_bar_controller.h"
#include "src/foundation/hex_localization.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"

namespace qm {

std::string CompetitionSessionController::ErrorDetailOrUnknown(const ApiResult& result) {
  return result.ErrorDetail.empty() ? std::string("unknown") : result.ErrorDetail;
}

void CompetitionSessionController::Begin(int32_t id, int32_t firstSeq, const std::optional<std::string>& name,
                                         const std::optional<std::string>& key, int32_t total) {
  competitionId = id;
  currentSeq = firstSeq;
  tournamentName = name.value_or("");
  periodKey = key.value_or("");
  solvePending = false;
  // A total of zero or less falls back to the default, so Begin with total 0 counts as a series of
  // 3.
  gamesTotal = total > 0 ? total : DefaultGamesTotal;
  AwardsBarController::SetBarVisible(disp, false);
  // Comes last because the line is formatted from the fields set above, and is empty unless
  // competitionId is positive.
  PushStatusToMessageBar();
}

void CompetitionSessionController::Clear() {
  competitionId = 0;
  currentSeq = 0;
  gamesTotal = DefaultGamesTotal;
  tournamentName.clear();
  periodKey.clear();
  solvePending = false;
  AwardsBarController::SetBarVisible(disp, true);
  // Only a bar that exists loses the line; clearing builds none.
  if (disp && disp->UpperMenuControllerGO) {
    if (auto* bar = disp->UpperMenuControllerGO->GetComponentInChildren<GameMessageBarController>(true)) {
      bar->SetCompetitionStatus(std::nullopt);
    }
  }
}

std::string CompetitionSessionController::FormatStatusLine() const {
  if (!IsActive()) return "";
  return HexLocalization::Format("messages.play_status", {"name", tournamentName, "key", periodKey, "seq",
                                                          std::to_string(currentSeq), "total", std::to_string(gamesTotal)});
}

void CompetitionSessionController::PushStatusToMessageBar() const {
  if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(disp)) bar->SetCompetitionStatus(FormatStatusLine());
}

// The server's own verdict comes first and the counts are only a fallback. With no completed flag,
// no next task, games_total 0, a session total of 5 and seq 5, the total becomes 5 and the series
// is finished. A null result never finishes it.
bool CompetitionSessionController::IsCompetitionFinished(const CompetitionApi::SolveResult* result, int32_t seq,
                                                         int32_t sessionTotal) {
  if (!result) return false;
  if (result->completed) return true;
  // A task still to play keeps the series open even when the counts below would end it.
  if (result->next_game && result->next_game->task) return false;
  const int32_t total = result->games_total > 0 ? result->games_total
                        : sessionTotal > 0      ? sessionTotal
                                                : DefaultGamesTotal;
  return result->solved_seq >= total || seq >= total;
}

double CompetitionSessionController::FanfareSeconds() const {
  if (disp && disp->GameAudioSCR) return disp->GameAudioSCR->VictoryFanfareDurationSeconds();
  return DefaultFanfareSeconds;
}

eng::Routine CompetitionSessionController::HandleSolveRoutine(Game solvedGame, int32_t) {
  return SolveRoutine(eng::Handle<CompetitionSessionController>(this), std::move(solvedGame));
}

eng::Routine CompetitionSessionController::SolveRoutine(eng::Handle<CompetitionSessionController> self, Game solvedGame) {
  CompetitionSessionController* s = self.get();
  if (!s || !s->IsActive() || s->solvePending || !s->disp) co_return;
  // The deadline is fixed before the request, so the reply time counts towards the fanfare: with 7
  // s of fanfare, a reply after 2 s leaves 5 s to wait, and one after 9 s leaves none.
  const double deadline = eng::Time::realtimeSinceStartup() + s->FanfareSeconds();
  s->solvePending = true;
  struct Outcome {
    ApiResult result;
    std::optional<CompetitionApi::SolveResult> record;
  };
  // Shared with the callback, which holds its own reference and so can write the outcome whether
  // or not this routine still exists.
  auto outcome = std::make_shared<Outcome>();
  // Routines are built before they are awaited: GCC 12 mishandles temporaries inside a co_await
  // expression.
  eng::Routine request = CompetitionApi::Solve(s->competitionId, s->currentSeq, &solvedGame,
                                               [outcome](ApiResult result, std::optional<CompetitionApi::SolveResult> record) {
                                                 outcome->result = std::move(result);
                                                 outcome->record = std::move(record);
                                               });
  co_await std::move(request);
  s = self.get();
  if (!s) co_return;
  s->solvePending = false;
  const double remaining = deadline - eng::Time::realtimeSinceStartup();
  if (remaining > 0) co_await eng::WaitForSeconds(remaining);

  // The component may have gone during the fanfare, so the handle is resolved again before disp is
  // read.
  s = self.get();
  if (!s || !s->disp) co_return;
  DispatcherScript* disp = s->disp;
  disp->DismissEndOfGameUi();
  const CompetitionApi::SolveResult* record = outcome->record ? &*outcome->record : nullptr;
  if (!outcome->result.Success || !record) {
    eng::Log::Warning("Competition solve failed: " + ErrorDetailOrUnknown(outcome->result));
    co_return;
  }
  // Judged against the position stored for the game just solved, before the fields are overwritten
  // below.
  if (IsCompetitionFinished(record, s->currentSeq, s->gamesTotal)) {
    AwardsBarController::ApplyGrantedAward(record->awarded_collectible_code, record->awarded_quantity);
    s->Clear();
    if (AwardsBarController* bar = AwardsBarController::EnsureOn(disp)) bar->RefreshDisplay();
    // The controller is not used past this point; the dispatcher has to survive the refresh, so a
    // handle tells whether the raw pointer still holds.
    eng::Handle<DispatcherScript> dispHandle(disp);
    eng::Routine refresh = RefreshUiRoutine(disp);
    co_await std::move(refresh);
    if (!dispHandle) co_return;
    // Drops a leftover preset, so the game started next is not an earlier competition task.
    disp->PendingPresetGame.reset();
    disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
    co_return;
  }
  if (!record->next_game || !record->next_game->task) {
    eng::Log::Warning("Competition next game missing");
    co_return;
  }
  // Empty texts and a zero total in the reply mean no news, and the stored values stay.
  if (!record->tournament_name.empty()) s->tournamentName = record->tournament_name;
  if (!record->period_key.empty()) s->periodKey = record->period_key;
  if (record->games_total > 0) s->gamesTotal = record->games_total;
  s->currentSeq = record->next_seq;
  s->PushStatusToMessageBar();
  disp->PendingPresetGame = *record->next_game->task;
  disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
}

eng::Routine CompetitionSessionController::RefreshUiRoutine(DispatcherScript* dispatcher) {
  if (!dispatcher) co_return;
  eng::Routine refresh = dispatcher->RefreshCompetitionUiRoutine();
  co_await std::move(refresh);
}

}  // namespace qm
