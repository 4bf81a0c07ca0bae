#include "src/records/records_runtime.h"

#include "src/records/game_record_io.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/record/game_save_kind_support.h"
#include "src/shell/dispatcher_script.h"

namespace qm {

void RecordsRuntime::TryCaptureFromApplicationUrl() { slots = LaunchLinkReader::Capture(eng::Application::absoluteURL()); }

bool RecordsRuntime::TryConsumePendingList(DispatcherScript&) {
  if (!slots.pendingList) return false;
  slots.pendingList.reset();
  BarsServices::Current().CompetitionClear();
  // Lists are played by the list session of the bars, which does not take lists yet.
  eng::Log::Warning("A game list from the opening link cannot be played yet.");
  return true;
}

bool RecordsRuntime::TryConsumePendingGame(DispatcherScript& disp) {
  if (!slots.pendingGame) return false;
  Game game = std::move(*slots.pendingGame);
  slots.pendingGame.reset();
  BarsServices::Current().CompetitionClear();
  BarsServices::Current().GameListClear();
  // A solved game without progress opens showing its solution; any other loses its solution.
  const bool showSolution = GameSaveKindSupport::HasSolution(&game) && !GameSaveKindSupport::HasState(&game);
  if (!showSolution) game.StripSolution();
  disp.PendingPresetGame = std::move(game);
  disp.PendingEnterShowSolutionMode = showSolution;
  disp.SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
  return true;
}

void RecordsRuntime::OpenPanel(DispatcherScript&, UserGamesPanelRequest request) {
  panelRequest = std::move(request);
  panelOpen = true;
}

void RecordsRuntime::ClosePanel() {
  if (!panelOpen) return;
  panelOpen = false;
  if (panelRequest.onClosed) panelRequest.onClosed();
}

std::string RecordsRuntime::SerializeGame(const Game& game, GameSaveKind kind, std::string_view msg,
                                          GameShareFormat format) {
  const std::optional<GameEntries> state = kind == GameSaveKind::WithState ? game.st : std::nullopt;
  return GameRecordIo::Serialize(game, kind, state, msg.empty() ? std::optional<std::string_view>() : msg, format);
}

std::string RecordsRuntime::SerializeList(const GameList& list, GameShareFormat format) {
  return GameRecordIo::SerializeList(list, format);
}

}  // namespace qm
