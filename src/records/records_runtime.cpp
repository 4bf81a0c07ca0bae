/*
 * Holds the link that opened the app in a set of slots and hands each target over once. Capture
 * fills the slots, a short id is consumed and its resolved target applied to the same slots, and
 * the consume methods then empty a slot before starting play. Lists go through a list session when
 * one exists; single games go straight to the new-game state. Saving is passed on to the record
 * writer.
 */
#include "src/records/records_runtime.h"

#include "src/records/game_record_io.h"

#include "src/foundation/online_services.h"
#include "src/records/game_archive_client.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/record/game_save_kind_support.h"
#include "src/shell/dispatcher_script.h"

namespace qm {

namespace {

// The next new game in player mode: a solved game without progress opens showing its solution; any
// other loses its solution.
void PlayNext(DispatcherScript& disp, Game game) {
  // A game with both a solution and progress gives false here, so it loses its solution and opens
  // for play.
  const bool showSolution = GameSaveKindSupport::HasSolution(&game) && !GameSaveKindSupport::HasState(&game);
  if (!showSolution) game.StripSolution();
  // The game and the flag are stored before the state switch, so code run by the switch finds both
  // in place.
  disp.PendingPresetGame = std::move(game);
  disp.PendingEnterShowSolutionMode = showSolution;
  disp.SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
}

}  // namespace

eng::Routine RecordsRuntime::PostSolveRoutine(Game game, int32_t solutionValue) {
  return GameArchiveClient::PostSolveRoutine(std::move(game), solutionValue);
}

// The whole slot set is replaced, so a target left over from an earlier capture is dropped.
void RecordsRuntime::TryCaptureFromApplicationUrl() { slots = LaunchLinkReader::Capture(eng::Application::absoluteURL()); }

bool RecordsRuntime::HasPendingSharedDeepLink() const {
  return slots.pendingGame || slots.pendingList || !slots.pendingHostedListId.empty() || !slots.pendingShortId.empty();
}

// The exchange empties the slot, so a second call returns an empty string.
std::string RecordsRuntime::ConsumePendingShortId() { return std::exchange(slots.pendingShortId, std::string()); }

bool RecordsRuntime::TryApplyResolvedTarget(std::string_view target) {
  return LaunchLinkReader::ApplyResolvedTarget(target, slots);
}

eng::Routine RecordsRuntime::ConsumeHostedGameListRoutine(DispatcherScript& disp) {
  // The id leaves the slot before the first suspension, so a failed fetch does not leave it
  // pending. The callback writes to locals of the coroutine frame, which stays alive during the
  // await; disp and this object must outlive the routine too.
  const std::string id = std::exchange(slots.pendingHostedListId, std::string());
  if (id.empty()) co_return;
  bool success = false;
  std::string detail;
  std::string listJson;
  co_await OnlineServices::Current().GetGameList(id, [&](ApiResult result, std::string json) {
    success = result.Success;
    detail = result.ErrorDetail;
    listJson = std::move(json);
  });
  std::optional<GameList> list;
  std::string error;
  // The order matters: parsing is tried only on a successful, non-empty reply, and Count is read
  // only once a list is known to exist.
  if (!success || listJson.empty() || !GameList::TryParse(listJson, list, error) || !list || list->Count() == 0) {
    eng::Log::Warning("Hosted game list fetch failed: " + (detail.empty() ? std::string("unknown") : detail));
    co_return;
  }
  BeginList(disp, *list);
}

bool RecordsRuntime::TryConsumePendingList(DispatcherScript& disp) {
  if (!slots.pendingList) return false;
  const GameList list = std::move(*slots.pendingList);
  // Moving out of the value leaves the optional engaged, so without this reset the list would
  // still count as pending.
  slots.pendingList.reset();
  BeginList(disp, list);
  return true;
}

void RecordsRuntime::BeginList(DispatcherScript& disp, const GameList& list) {
  BarsServices& bars = BarsServices::Current();
  bars.CompetitionClear();
  bars.EnsureSessionComponents(disp);
  bars.GameListBegin(disp, list, std::nullopt);
  int32_t index = 0;
  // The Count test protects front() below: an empty list ends here without a game being started.
  if (bars.GameListSessionList(index) || list.Count() == 0) return;
  // Without a list session the list's first game is still what the link asked to play.
  eng::Log::Warning("No game-list session: playing the list's first game on its own.");
  PlayNext(disp, list.games.front());
}

bool RecordsRuntime::TryConsumePendingGame(DispatcherScript& disp) {
  if (!slots.pendingGame) return false;
  Game game = std::move(*slots.pendingGame);
  slots.pendingGame.reset();
  BarsServices::Current().CompetitionClear();
  // A single game from a link ends both a running competition and a list session before it starts.
  BarsServices::Current().GameListClear();
  PlayNext(disp, std::move(game));
  return true;
}

std::string RecordsRuntime::SerializeGame(const Game& game, GameSaveKind kind, std::string_view msg,
                                          GameShareFormat format) {
  // Progress is passed on for WithState alone, and an empty message becomes no message rather than
  // an empty one.
  const std::optional<GameEntries> state = kind == GameSaveKind::WithState ? game.st : std::nullopt;
  return GameRecordIo::Serialize(game, kind, state, msg.empty() ? std::optional<std::string_view>() : msg, format);
}

std::string RecordsRuntime::SerializeList(const GameList& list, GameShareFormat format) {
  return GameRecordIo::SerializeList(list, format);
}

}  // namespace qm
