#pragma once

// The play screen: the play field, the keypad and the focus lens below the "GameController" object.
// Every Init builds a new game (session mode, representation and number set, both fields laid out
// from the settings, the keypad keys, a new rules engine and generator, then a preset, generated,
// creator or tutorial game). Each frame the dispatcher hands it the sampled pointer, which becomes
// one user event for the editing machine; a committed move goes to the rules engine. It is the host
// the fields, the rules engine and the editing machine see.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/world/sprite.h"
#include "src/foundation/game_modes.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/board/grid_geometry.h"
#include "src/puzzle/rules/game_event.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/puzzle/rules/game_logic_host.h"
#include "src/puzzle/generator/game_source.h"
#include "src/puzzle/editing/user_event.h"
#include "src/puzzle/editing/user_event_machine.h"

namespace eng {
class UiText;
}

namespace qm {

class DispatcherScript;
class FieldScript;
class InputState;
class PlayFieldView;

// The icons of the keypad's arrow, undo and redo keys.
class ChoiceFieldIcons {
 public:
  static constexpr int BackgroundSortingOrder = 3000;
  static constexpr int CellSortingOrder = 3010;
  static constexpr int CellBg1SortingOrder = 3010;
  static constexpr int CellBg2SortingOrder = 3020;
  static constexpr int CellTextSortingOrder = 3030;
  static constexpr int SortingOrder = 3040;
  static constexpr std::string_view ChildName = "ChoiceIcon";
  static constexpr float LocalZ = -0.02f;
  static constexpr float LocalFillFraction = 0.55f;

  static const std::map<std::string, std::string, std::less<>>& PurposeToResource();
  static bool IsIconPurpose(std::string_view purpose);
  // False for an empty purpose, one not in the table, or a picture that cannot be loaded.
  static bool TryGetSprite(std::string_view purpose, std::shared_ptr<eng::Sprite>& sprite);
};

class GameControllerScript final : public eng::Component, public IGameLogicHost, public IUserEventMachineHost {
 public:
  // Object names below the play screen.
  static constexpr std::string_view PlayFieldName = "PlayField";
  static constexpr std::string_view ChoiceFieldName = "ChoiceField";
  static constexpr std::string_view FocusLensName = "FocusLens";
  static constexpr std::string_view NoticeName = "PlayScreenNotice";

  GameControllerScript();
  ~GameControllerScript() override;

  // Builds a new game.
  void Init(DispatcherScript& disp);
  void ProcessEvent();
  void TickPlayFieldGestures();
  void TickChangingAutoConfirm();
  void NotifyTutorialAfterCommit();
  void SetPlayFieldUserGesturesAllowed(bool allowed);
  bool ApplyRepresentation(std::string_view code);
  // Tutorial hooks: a representation whatever the field holds; "edit" (any case) for the creator
  // mode, anything else for the player mode.
  bool ForceTutorialRepresentation(std::string_view code);
  void ApplyTutorialMode(std::string_view mode);
  bool ApplyAllowedNumbers(std::string_view code);
  void ApplyFieldSessionColors(FieldSessionMode mode);
  void SyncFieldSessionVisualsToGameMode();
  void RefreshGameMessageBar() override;
  void RefreshChoiceFieldFromSettings() override;
  void RefreshPlayFieldFromSettings();
  void RefreshChoiceFieldLabels();
  void RebuildChoiceFieldForActiveRepresentation();

  FieldScript* PlayFieldScript() const override { return _playFieldScript; }
  FieldScript* ChoiceFieldScript() const { return _choiceFieldScript; }
  PlayFieldView* GetPlayFieldView() const { return playFieldView; }
  GameLogic* MyGameLogic() const { return gameLogic.get(); }
  FieldSessionMode CurrentFieldSessionMode() const override { return currentFieldSessionMode; }
  UserEventMachine* MyUserEventMachine() const { return machine; }
  // The keypad key bound to a key code; null when the layout binds none.
  HexaScript* ChoiceKey(eng::KeyCode code) const;
  // Why the last new game could not be generated; empty after a good one.
  const std::string& LastGenerationFailure() const { return lastGenerationFailure; }

  // ---- IFieldController ----
  const GameSettings* DispatcherSettings() const override { return Disp ? gamset : nullptr; }
  GameModeType DispatcherGameMode() const override;
  const IGameLogicState* RulesEngine() const override { return gameLogic.get(); }
  std::shared_ptr<eng::Sprite> ChoiceIcon(std::string_view purpose) const override;

  // ---- IGameLogicHost ----
  GameEventContainer& MoveLog() override { return MyGameEventContainer; }
  void FocusPlayFieldCell(HexaScript* cell) override;
  bool HasDispatcher() const override { return Disp != nullptr; }
  MainStateType MainState() const override;
  void SetMainState(MainStateType state) override;
  eng::Component* RoutineHost() const override;
  void OnMoveOutcome(MoveSoundOutcome outcome) override;
  void PlayVictory() override;
  std::optional<float> VictoryFanfareDurationSeconds() const override;
  void StopSfx() override;
  std::shared_ptr<IEndOfGameBlink> StartEndOfGameBlink(EndOfGameBlinkRequest request) override;
  void ShowEndOfGameOverlay(std::function<void()> onNewGame) override;
  void HideEndOfGameOverlay() override;

  // ---- IUserEventMachineHost ----
  const UserEvent& CurrentUserEvent() const override { return MyUserEvent; }
  std::string ChoiseFieldText(eng::KeyCode code) const override;
  eng::GameObject* FocusLensObject() const override { return FocusLensGO; }
  void PlayClick() override;
  void OpenMainMenu() override;
  bool IsTutorialSessionActive() const override;
  bool TutorialAllowsEditingCell(int x, int y) const override;
  bool TutorialTryGetRecValTarget(int& x, int& y) const override;

 private:
  void ClearBoardUntilNextGame();
  FieldSessionMode ResolveInitFieldSessionMode() const;
  Rectangle ConvertAreaPercentageInRectangle(double xFrom, double xTo, double yFrom, double yTo) const;
  void ChooseChoiceFieldLayout();
  void InitChoiceField();
  void intializeChoiceField();
  bool IsKeyDigitAllowed(char digit) const;
  void PlaceReceivedBoard(bool presetUsed);
  // The generated game, or an empty one (with the reason kept and shown) when generation fails.
  std::shared_ptr<Game> GenerateGame(const std::string& representation, const std::string& numberSet);
  void ShowNotice(const std::string& text);
  void UpdateUserInputCheckEvent();
  // A key the layout binds, pressed on the keyboard, acts as a tap on its keypad key.
  void UpdateUserEventFromKeyboard();
  void AfterCommittedMove(const GameEvent& move);
  void UpdateVirtualScreenMargins();
  std::shared_ptr<eng::Sprite> PlayFieldBackgroundSprite() const;
  static void MatchCameraBackground(eng::Color color);
  eng::Vec3 ScreenToWorld(eng::Vec2 screen) const;
  bool InChoiceFieldHitArea(float x, float y) const;

  GameSettings* gamset = nullptr;
  double PlayFieldBackgroundFromXPercent = 0, PlayFieldBackgroundToXPercent = 0;
  double PlayFieldBackgroundFromYPercent = 0, PlayFieldBackgroundToYPercent = 0;
  double PlayFieldFromXPercent = 0, PlayFieldToXPercent = 0, PlayFieldFromYPercent = 0, PlayFieldToYPercent = 0;
  eng::Color PlayFieldBackgroundColor;
  int PlayFieldColumnCount = 0, PlayFieldHalfRowCount = 0;
  double ChoiceFieldBackgroundFromXPercent = 0, ChoiceFieldBackgroundToXPercent = 0;
  double ChoiceFieldBackgroundFromYPercent = 0, ChoiceFieldBackgroundToYPercent = 0;
  double ChoiceFieldFromXPercent = 0, ChoiceFieldToXPercent = 0, ChoiceFieldFromYPercent = 0,
         ChoiceFieldToYPercent = 0;
  eng::Color ChoiceFieldBackgroundColor;
  int ChoiceFieldColumnCount = 0, ChoiceFieldHalfRowCount = 0;
  KeyTextMap ChoiceFieldKeysAndTexts;
  eng::GameObject* playFieldGO = nullptr;
  eng::GameObject* choiceFieldGO = nullptr;
  eng::GameObject* FocusLensGO = nullptr;
  FieldScript* _playFieldScript = nullptr;
  FieldScript* _choiceFieldScript = nullptr;
  PlayFieldView* playFieldView = nullptr;
  float choiceFieldHitLeftX = 0, choiceFieldHitRightX = 0, choiceFieldHitBottomY = 0, choiceFieldHitTopY = 0;
  eng::GameObject* leftVirtualScreenMarginGO = nullptr;
  eng::GameObject* rightVirtualScreenMarginGO = nullptr;
  std::unique_ptr<GameLogic> gameLogic;
  std::unique_ptr<GameSource> gameSource;
  DispatcherScript* Disp = nullptr;
  InputState* MyInputState = nullptr;
  UserEvent MyUserEvent;
  GameEventContainer MyGameEventContainer;
  UserEventMachine* machine = nullptr;
  FieldSessionMode currentFieldSessionMode = FieldSessionMode::GeneratedPlay;
  std::string lastGenerationFailure;
  eng::UiText* noticeLabel = nullptr;
};

}  // namespace qm
