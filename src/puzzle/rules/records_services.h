#pragma once

// The seam to the game-records, sharing and library subsystem: the solve archive and the saved-games
// library panel that the main menu owns. Its implementation is installed at start-up (app/); with
// nothing installed the archive post ends at once and there is no panel.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/routine.h"
#include "src/foundation/service_slot.h"
#include "src/foundation/settings_enums.h"
#include "src/puzzle/record/game_save_kind.h"

namespace qm {

class DispatcherScript;
class Game;
class GameList;

// What the menu hands the library panel when it opens it for the current game.
struct UserGamesPanelRequest {
  std::function<void(const Game&, const std::optional<std::string>& path)> onGameLoaded;
  // (kind, message, current game only) -> the record text, or none when that kind cannot be saved now.
  std::function<std::optional<std::string>(GameSaveKind, const std::optional<std::string>&, bool)> saveText;
  SaveGameOptions options;
  std::string defaultName;
  std::optional<std::string> initialMessage;
  std::function<void()> onSaved;
  std::function<void()> onClosed;
  std::function<bool()> canSaveCurrentGame;
  std::function<void(const GameList&, const std::optional<std::string>& path)> onGameListLoaded;
};

class RecordsServices : public ServiceSlot<RecordsServices> {
 public:
  virtual ~RecordsServices() = default;

  // GameArchiveClient.PostSolveRoutine: posts a solved game with its solution's complexity; only
  // logs failures.
  virtual eng::Routine PostSolveRoutine(Game game, int32_t solutionValue);

  // GameRecordIo.Serialize: the record text of a game prepared for `kind` in the share format; without
  // the subsystem the game's own JSON whatever the format.
  virtual std::string SerializeGame(const Game& game, GameSaveKind kind, std::string_view msg, GameShareFormat format);
  // GameRecordIo.SerializeList: the list record in the share format; without the subsystem the
  // list's own JSON whatever the format.
  virtual std::string SerializeList(const GameList& list, GameShareFormat format);

  // ---- links that opened the app (GameDeepLinkLoader) ----
  // Reads the link the app was started with into the pending slots; once per start.
  virtual void TryCaptureFromApplicationUrl() {}
  virtual bool HasPendingShortId() const { return false; }
  // A pending game, list, hosted list id or short id.
  virtual bool HasPendingSharedDeepLink() const { return false; }
  virtual std::string ConsumePendingShortId() { return ""; }
  // Turns a resolved short link into a pending hosted list id, list or game.
  virtual bool TryApplyResolvedTarget(std::string_view) { return false; }
  virtual bool HasPendingHostedListId() const { return false; }
  // Fetches the pending hosted list and begins it; logs a failure.
  virtual eng::Routine ConsumeHostedGameListRoutine(DispatcherScript&);
  // A pending list starts a list session, a pending game is the next new game in player mode;
  // each clears its slot and returns false when nothing was pending.
  virtual bool TryConsumePendingList(DispatcherScript&) { return false; }
  virtual bool TryConsumePendingGame(DispatcherScript&) { return false; }

  // ---- library panel (UserGamesTreePanelController) ----
  virtual bool IsPanelOpen() const { return false; }
  // UserGamesTreePanelController.Open: the panel for the current game; none without the subsystem.
  virtual void OpenPanel(DispatcherScript&, UserGamesPanelRequest) {}
  virtual void ClosePanel() {}
  // UserGamesTreePanelController.RequestConfirm: a yes/no question in the library's style, also
  // while the panel is closed; without the subsystem nothing is asked and onYes does not run.
  virtual void RequestConfirm(DispatcherScript&, std::string /*message*/, std::function<void()> /*onYes*/) {}
  // Ends any drag transfer and hides the panel at once.
  virtual void ForceHideForQuit() {}
  virtual void RefreshLocalizedUi() {}
};

}  // namespace qm
