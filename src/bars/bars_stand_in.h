#pragma once

// What the bars subsystem provides so far: the plain upper menu and the game-list play session. No
// target, message or awards bar, no competition session and no mailbox yet; everything else
// answers as the seam's base.

#include "engine/core/handle.h"
#include "src/puzzle/rules/bars_services.h"

namespace qm {

class GameListSessionController;
class UpperMenuControllerScript;

class BarsStandIn : public BarsServices {
 public:
  IUpperMenuController* AddUpperMenuController(eng::GameObject& go) override;
  // The upper menu's refresh, which applies the level defaults.
  void RefreshLevelInfo() override;

  void EnsureSessionComponents(DispatcherScript& disp) override;
  const GameList* GameListSessionList(int32_t& currentIndex) const override;
  void GameListClear() override;
  void GameListBegin(DispatcherScript& disp, const GameList& list, const std::optional<std::string>& path) override;
  eng::Routine GameListHandleSolveRoutine(Game game) override;
  bool GameListSelectGame(int32_t index) override;
  std::string GameListMessageForDisplay() const override;
  std::optional<GameList> GameListCaptureListForSave(GameLogic* gl, GameSaveKind kind,
                                                     const std::optional<std::string>& msg) override;
  std::optional<Game> GameListCaptureCurrentGameForSave(GameLogic* gl, GameSaveKind kind,
                                                        const std::optional<std::string>& msg) override;

 private:
  GameListSessionController& ListSession(DispatcherScript& disp);

  eng::Handle<UpperMenuControllerScript> upperMenu;
  eng::Handle<GameListSessionController> listSession;
};

}  // namespace qm
