#pragma once

// The root hub of the app, on the scene's root object. It wires the screens together when it is
// created, starts the start-up sequence when the scene starts, owns the main state and game mode
// with the one-shot flag that tells the per-frame loop one of them changed, and runs that loop:
// a raised flag is consumed (building a requested new game) and nothing else happens in that
// frame; otherwise input goes to the play screen unless something blocks it, then the tutorial,
// the music and the mailbox are ticked. It also holds what passes from one screen to the next new
// game and runs the quit routine. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "src/foundation/game_modes.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/editing/input_state.h"
#include "src/puzzle/rules/main_state_type.h"
#include "src/foundation/online_services.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/tutorial_services.h"
#include "src/shell/screen_stack.h"

namespace eng {
class RectTransform;
}

namespace qm {

class GameAudioController;
class GameControllerScript;
class MenuControllerScript;
class SettingsControllerScript;
class StartupFlowController;
class UserConf;

const char* ToString(MainStateType state);
const char* ToString(GameModeType mode);

class DispatcherScript final : public eng::Component {
 public:
  eng::GameObject* UpperMenuControllerGO = nullptr;
  IUpperMenuController* UpperMenuControllerSCR = nullptr;
  eng::GameObject* GameControllerGO = nullptr;
  GameControllerScript* GameControllerSCR = nullptr;
  eng::GameObject* MenuControllerGO = nullptr;
  MenuControllerScript* MenuControllerSCR = nullptr;
  eng::GameObject* SettingsControllerGO = nullptr;
  SettingsControllerScript* SettingsControllerSCR = nullptr;
  eng::GameObject* LoginProfileControllerGO = nullptr;
  ILoginProfileController* LoginProfileControllerSCR = nullptr;
  GameAudioController* GameAudioSCR = nullptr;

  UserConf* MyUserConf = nullptr;
  // The game the next new game places on the board instead of generating one.
  std::optional<Game> PendingPresetGame;
  bool PendingEnterShowSolutionMode = false;
  // Tutorial program to start after the next new game; empty for none.
  std::string PendingTutorialName;
  ITutorialSession* TutorialSession = nullptr;
  // The game list being composed in creator mode.
  GameListWorkingBuffer GameListWorking;

  bool IsStartupComplete() const { return startupComplete; }
  InputState& GetInputState() { return *inputState; }
  MainStateType MainState() const { return _mainState; }
  GameModeType GameMode() const { return _gameMode; }
  bool IsPlayLikeMode() const { return IsPlayLikeModeValue(_gameMode); }
  static bool IsPlayLikeModeValue(GameModeType mode) { return (static_cast<int>(mode) & ~2) == 0; }

  // The only writer of state and mode; raises the one-shot flag when either changes.
  void SetMainStateGameMode(MainStateType state, GameModeType mode);
  void SetMainState(MainStateType state) { SetMainStateGameMode(state, _gameMode); }
  // The one-shot flag is raised (process-wide).
  static bool IsMainStateChangePending() { return mainStateChangeEvent; }
  // Clears the flag between tests.
  static void ResetForTests() { mainStateChangeEvent = false; }

  // The first pointer completed a click, drag or drop this frame.
  bool isInputEvent() const;
  bool IsBlockingOverlayForAudio() const { return IsBlockingGameInputForOverlay(); }
  bool IsStartupBlockingGameInput() const { return screens.IsStartupOpen(); }
  bool IsBlockingGameInputForOverlay() const { return screens.IsBlockingGameInputForOverlay(); }

  void DismissEndOfGameUi();
  void AbortTutorialSession(bool markCompleted);
  void ApplyLanguage(std::string_view languageCode, bool persistSettings);
  void RefreshLocalizedUi();
  void MarkStartupComplete();
  void StartConnectivityMonitoring();
  eng::Routine RefreshCompetitionUiRoutine();
  // Refreshes the competition display, then shows the mailbox.
  void OpenCompetitionMailbox();
  // After a logout: the local settings back, their style and language applied without saving.
  void RestoreLocalSnapshotAndApplyLanguage();
  // Drops the curtain over the play screen and ends the app; later requests are ignored.
  void RequestQuit();
  bool IsQuitting() const { return quitting; }
  // Yields the start-up controller's account-terms step; ends at once without one.
  eng::Routine ShowAccountAgreementIfNeeded();
  StartupFlowController* StartupFlow() const { return startupFlowControllerSCR; }

  // The overlay root "UiOverlayRoot" and what lives under it; once.
  void EnsureUiOverlays();
  eng::RectTransform* UiOverlayRoot() const { return uiOverlayRootRt; }
  // Shows one of the four full-screen objects and hides the other three.
  void ShowOnly(eng::GameObject* screen) { screens.ShowOnly(screen); }
  // The screens, the modals above them and the board's input arbiter.
  const ScreenStack& Screens() const { return screens; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  void OnOnlineStateChanged(bool online);
  eng::Routine HandleReconnectRoutine();
  eng::Routine OpenCompetitionMailboxRoutine();
  eng::Routine BeginPendingTutorial();
  eng::Routine QuitAfterHideRoutine();
  void HandleMainStateChange();
  void EnsureGameAudioController();
  void HideAllUiForQuit();
  template <class T>
  T* InitChild(std::string_view name, eng::GameObject*& go);

  void BuildScreenStack();

  StartupFlowController* startupFlowControllerSCR = nullptr;
  ScreenStack screens;
  std::unique_ptr<IOfflineSyncPromptPresenter> offlineSyncPromptPresenter;
  eng::RectTransform* offlineSyncPromptParent = nullptr;
  bool syncPromptEligible = true;
  bool wasOnline = false;
  bool reconnectHandling = false;
  bool connectivityInitialized = false;
  bool startupComplete = false;
  bool quitting = false;
  std::unique_ptr<InputState> inputState;
  MainStateType _mainState = MainStateType::None;
  GameModeType _gameMode = GameModeType::Vezuzazuv;
  static bool mainStateChangeEvent;
  // A new-game request met a hidden play screen; it is raised again once the screen is shown.
  bool newGameDeferred = false;
  eng::RectTransform* uiOverlayRootRt = nullptr;
  bool uiOverlaysBuilt = false;
  eng::Subscription onlineSubscription;
};

}  // namespace qm
