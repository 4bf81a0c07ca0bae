#pragma once

// The main menu, so far a toolkit page with a title and the buttons New game and Back to the game.
// New game requests a player game (a creator game from the creator) and shows the play screen;
// Back (and Escape) shows the play screen again.

#include "engine/core/object.h"
#include "src/foundation/game_modes.h"

namespace eng {
class Button;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class Game;

// What the play screen does with the cells of a game it was handed.
enum class ReceivedBoardAction : int32_t { None = 0, ApplyState = 1, ApplySolutionEditable = 2, ShowSolutionReadOnly = 3 };

class MenuControllerScript final : public eng::Component {
 public:
  static constexpr int CanvasSortingOrder = 100;

  void Init(DispatcherScript& disp);
  void ApplyLocalizedMenuLabels();
  void NewGame();
  void BackToGame();
  void OnQuitClicked();

  static ReceivedBoardAction ResolveReceivedBoardAction(GameModeType mode, const Game& game, bool receivedPreset,
                                                        bool requestShowSolution);
  // Hexcreator stays Hexcreator; anything else (the tutorial too) becomes a player game.
  static GameModeType ResolveNewGameMode(GameModeType currentMode);

  eng::Button* NewGameButton() const { return newGameButton; }
  eng::Button* BackButton() const { return backButton; }
  eng::Button* QuitButton() const { return quitButton; }

 private:
  DispatcherScript* disp = nullptr;
  eng::UiText* title = nullptr;
  eng::Button* newGameButton = nullptr;
  eng::Button* backButton = nullptr;
  eng::Button* quitButton = nullptr;
};

}  // namespace qm
