#pragma once

// The main menu: a toolkit page with a title and the seven actions (new game, back to the game,
// show the solution, creator/player, tutorial, about, quit), and the glue between the running
// game and the saved-games library panel (which it opens through the records seam): the record
// text of a save, and turning a loaded game into the next game. It keeps no game data; what it
// hands on lives in the dispatcher and is built by the dispatcher's next frame.

#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "src/foundation/game_modes.h"
#include "src/foundation/settings_enums.h"
#include "src/puzzle/record/game_save_kind.h"
#include "src/puzzle/rules/main_state_type.h"

namespace eng {
class Button;
class UiText;
}  // namespace eng

namespace qm {

class AboutOverlayController;
class DispatcherScript;
class Game;
class GameList;
class GameLogic;

// What the play screen does with the cells of a game it was handed.
enum class ReceivedBoardAction : int32_t { None = 0, ApplyState = 1, ApplySolutionEditable = 2, ShowSolutionReadOnly = 3 };

class MenuControllerScript final : public eng::Component {
 public:
  static constexpr int CanvasSortingOrder = 100;
  static constexpr float TitleScale = 1.8f;
  // A game the player loads from the library ends any competition or game-list session.
  static constexpr bool UserInitiatedLoadLeavesCompetition = true;

  void Init(DispatcherScript& disp);
  void ApplyLocalizedMenuLabels();
  // Fresh enabled states and the creator/player label; run each time the menu opens.
  void arrangeButtons();

  void NewGame();
  // Refused while the game is won: the board is frozen under its new-game overlay.
  void BackToGame();
  void ShowSolution();
  void ToCreatorPlayer();
  void OnTutorialClicked();
  void OnAboutClicked();
  void OnQuitClicked();

  // Opens the library panel for the current game.
  void ManageGames();
  void OnGameLoadedFromPanel(const Game* loaded, const std::optional<std::string>& path);
  void OnGameListLoadedFromPanel(const GameList* list, const std::optional<std::string>& path);
  bool CanSaveCurrentGame() const;
  // The record text of the field content for `kind`, or none when that kind cannot be saved now.
  std::optional<std::string> SerializeGameForSave(GameSaveKind kind, GameLogic* gl, const std::optional<std::string>& msg,
                                                  bool currentGameOnly);
  SaveGameOptions BuildSaveGameOptions(GameLogic* gl) const;
  bool CanSelectSaveKind(GameSaveKind kind, bool wholeList) const;
  bool EvaluateCanShowSolution() const;

  static ReceivedBoardAction ResolveReceivedBoardAction(GameModeType mode, const Game& game, bool receivedPreset,
                                                        bool requestShowSolution);
  static void ApplyLoadedGameForPlayMode(GameModeType loadMode, Game& loaded);
  static bool ShouldEnterShowSolutionAfterLoad(GameModeType loadMode, const Game& loaded);
  static bool CanShowSolution(GameModeType gameMode, FieldSessionMode sessionMode, MainStateType mainState,
                              bool hasSolution, bool showSolutionMode);
  static bool AllowsVezuzazuvSave(MainStateType mainState);
  static GameSaveKind DefaultSaveKind(MainStateType mainState, bool hasValidSolutionOnField);
  // Hexcreator stays Hexcreator; anything else (the tutorial too) becomes a player game.
  static GameModeType ResolveNewGameMode(GameModeType currentMode);
  static GameModeType ResolveLoadGameMode(GameModeType currentMode) { return ResolveNewGameMode(currentMode); }

  eng::Button* NewGameButton() const { return newGameButton; }
  eng::Button* BackButton() const { return backToGameButton; }
  eng::Button* ShowSolutionButton() const { return showSolutionButton; }
  eng::Button* CreatorPlayerButton() const { return creatorPlayerButton; }
  eng::Button* TutorialButton() const { return tutorialButton; }
  eng::Button* QuitButton() const { return quitButton; }
  AboutOverlayController* AboutOverlay() const { return aboutOverlay; }

  void OnEnable() override;
  void OnDestroy() override;

 private:
  GameLogic* PlayLogic() const;
  void ShowPlayScreen();
  void ReturnToPlayScreen();
  void OnThemeChanged();
  void ClosePanel();
  void StopSfx();
  void LeaveCompetitionForUserSession();
  void StartFreshEditorSession();
  std::optional<std::string> SerializeCreatorGame(GameSaveKind kind, GameLogic& gl, const std::optional<std::string>& msg,
                                                  bool currentGameOnly);
  GameShareFormat ShareFormat() const;
  std::optional<std::string> SerializeOne(const Game& game, GameSaveKind kind, const std::optional<std::string>& msg) const;

  DispatcherScript* disp = nullptr;
  eng::UiText* title = nullptr;
  eng::Button* newGameButton = nullptr;
  eng::Button* backToGameButton = nullptr;
  eng::Button* showSolutionButton = nullptr;
  eng::Button* creatorPlayerButton = nullptr;
  eng::Button* tutorialButton = nullptr;
  eng::Button* aboutButton = nullptr;
  eng::Button* quitButton = nullptr;
  AboutOverlayController* aboutOverlay = nullptr;
  eng::Subscription themeSubscription;
};

}  // namespace qm
