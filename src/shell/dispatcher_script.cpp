/*
 * Connects the screens under the root object and decides what each frame does. Awake finds and
 * initialises the screens, the start-up controller, the overlays and the audio; Start installs the
 * quit handlers and runs the start-up sequence. After that the main state changes through one
 * setter that raises a flag, and Update consumes the flag before it reads input, so a frame that
 * builds a new game feeds no input to the board. Connectivity reports, language changes and quit
 * requests come in as calls; reconnecting and quitting go on in routines guarded by flags against
 * a second run at the same time.
 */
#include "src/shell/dispatcher_script.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "src/foundation/app_constants.h"
#include "src/foundation/app_lifecycle.h"
#include "src/foundation/ui/brand_curtain_overlay.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/hierarchy_util.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/online_services.h"
#include "src/foundation/user_conf.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/records_services.h"
#include "src/puzzle/rules/tutorial_services.h"
#include "src/shell/end_of_game.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/legal_document_viewer.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/settings_controller_script.h"
#include "src/shell/startup_flow_controller.h"

namespace qm {

bool DispatcherScript::mainStateChangeEvent = false;

const char* ToString(MainStateType state) {
  switch (state) {
    case MainStateType::None: return "None";
    case MainStateType::InGame: return "InGame";
    case MainStateType::OuterGame: return "OuterGame";
    case MainStateType::NewGame: return "NewGame";
    case MainStateType::End: return "End";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer. The switch
  // has no default label, so a compiler can warn when a new enumerator lacks its case.
  return "None";
}

const char* ToString(GameModeType mode) {
  switch (mode) {
    case GameModeType::Vezuzazuv: return "Vezuzazuv";
    case GameModeType::Hexcreator: return "Hexcreator";
    case GameModeType::Tutorial: return "Tutorial";
  }
  return "Vezuzazuv";
}

namespace {


// Accepts null, because a screen that was not found in the hierarchy leaves its pointer null.
void SetShown(eng::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}

}  // namespace

// Looks the object up by name below the root and writes it to go even when the script is missing,
// so the object can still be shown and hidden. The result is null when either the object or the
// component is absent, which is why the callers test their script pointers before use. Init runs
// right here, so whatever a screen reads from the dispatcher in its Init must be set up before
// this call.
template <class T>
T* DispatcherScript::InitChild(std::string_view name, eng::GameObject*& go) {
  go = HierarchyUtil::FindByNameInHierarchy(gameObject(), name);
  T* script = go ? go->GetComponent<T>() : nullptr;
  if (script) script->Init(*this);
  return script;
}

// The order matters: settings and language come first, then the input state, then the screens,
// then what is built on top of the screens. A step moved up may meet pointers that are still null.
void DispatcherScript::Awake() {
  OnlineServices& online = OnlineServices::Current();
  online.RegisterRoutineHost(this);
  eng::Log::Info("DispatcherScript: 1 routine host registered");

  MyUserConf = &UserConf::Instance();
  GameSettings& settings = MyUserConf->LoadGameSettings();
  HexLocalization::Initialize(settings.LanguageCode);
  eng::Log::Info("DispatcherScript: 2 settings loaded");

  // Created before the first screen is initialised, because GetInputState dereferences this
  // pointer without a test.
  inputState = std::make_unique<InputState>();
  UpperMenuControllerSCR = InitChild<IUpperMenuController>("UpperMenuController", UpperMenuControllerGO);
  eng::Log::Info("DispatcherScript: 4 upper menu");
  GameControllerSCR = InitChild<GameControllerScript>("GameController", GameControllerGO);
  eng::Log::Info("DispatcherScript: 5 play screen");
  MenuControllerSCR = InitChild<MenuControllerScript>("MenuController", MenuControllerGO);
  SettingsControllerSCR = InitChild<SettingsControllerScript>("SettingsController", SettingsControllerGO);
  LoginProfileControllerSCR = InitChild<ILoginProfileController>("LoginProfileController", LoginProfileControllerGO);
  eng::Log::Info("DispatcherScript: 8 screens");

  // Unlike the screens, the start-up controller is created when the hierarchy has none, so its
  // pointer is set from here on.
  eng::GameObject* startupGO = HierarchyUtil::FindByNameInHierarchy(gameObject(), "StartupFlowController");
  if (!startupGO) startupGO = eng::GameObject::Create("StartupFlowController", gameObject());
  startupFlowControllerSCR = startupGO->GetOrAddComponent<StartupFlowController>();

  // Must follow the InitChild calls: the stack is handed the screen pointers as they are at this
  // moment.
  BuildScreenStack();
  SetShown(GameControllerGO, false);
  SetShown(UpperMenuControllerGO, false);
  startupFlowControllerSCR->Init(*this);
  EnsureUiOverlays();
  eng::Log::Info("DispatcherScript: 12 overlays");

  // The prompt is placed under the upper menu when that has a RectTransform, otherwise under the
  // root's own.
  offlineSyncPromptParent = UpperMenuControllerGO ? UpperMenuControllerGO->GetComponent<eng::RectTransform>() : nullptr;
  if (!offlineSyncPromptParent) offlineSyncPromptParent = GetComponent<eng::RectTransform>();
  offlineSyncPromptPresenter = online.CreateOfflineSyncPrompt(offlineSyncPromptParent, this, *this);
  // The callback captures this, so the subscription is kept in a member and disconnected in
  // OnDestroy.
  onlineSubscription = online.OnlineStateChanged().Connect([this](bool isOnline) { OnOnlineStateChanged(isOnline); });
  EnsureGameAudioController();
  eng::Log::Info("DispatcherScript: 16 audio");
}

// Both handlers capture this and are taken back in OnDestroy. The close handler asks to quit
// whatever is on screen, while the back handler does so only when the board takes input.
void DispatcherScript::Start() {
  eng::Application::SetCloseHandler([this] { RequestQuit(); });
  // The system's back on the board leaves the app; elsewhere it belongs to the screen shown.
  eng::Application::SetBackHandler([this] {
    if (screens.BoardTakesInput()) RequestQuit();
  });
  if (startupFlowControllerSCR) startupFlowControllerSCR->Run();
}

// Removes the callbacks that hold a pointer to this object before it goes away; one that fired
// later would use a destroyed dispatcher.
void DispatcherScript::OnDestroy() {
  eng::Application::SetCloseHandler(nullptr);
  eng::Application::SetBackHandler(nullptr);
  onlineSubscription.Disconnect();
  OnlineServices::Current().StopMonitoring();
}

// Only regaining focus matters: the connection may have changed while the app was in the
// background, so it is probed at once.
void DispatcherScript::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) return;
  OnlineServices::Current().ProbeNow();
  if (GameAudioSCR) GameAudioSCR->OnHostFocusGained();
}

void DispatcherScript::EnsureGameAudioController() {
  GameAudioSCR = gameObject()->GetOrAddComponent<GameAudioController>();
  GameAudioSCR->Init(*this);
}

// Setting the pair already held does nothing, so asking for NewGame while the state is still
// NewGame in the same mode raises no second event. A change of mode alone does raise the flag.
void DispatcherScript::SetMainStateGameMode(MainStateType state, GameModeType mode) {
  eng::Log::Info(std::string("DispatcherScript.SetMainStateGameMode, NewState: <state:") + ToString(state) +
                 ", gameMode:" + ToString(mode) + ">");
  if (state == _mainState && mode == _gameMode) return;
  _mainState = state;
  _gameMode = mode;
  mainStateChangeEvent = true;
}

bool DispatcherScript::isInputEvent() const {
  return inputState->derClick0 || inputState->derDrag0 || inputState->derDrop0;
}

void DispatcherScript::BuildScreenStack() {
  screens.SetScreens(GameControllerGO, {MenuControllerGO, SettingsControllerGO, LoginProfileControllerGO});
  screens.onShown = [this](eng::GameObject& screen) {
    // Only the play screen needs this: an effect left active by an earlier game is switched off
    // each time the screen is shown.
    if (&screen != GameControllerGO) return;
    if (eng::GameObject* effect = HierarchyUtil::FindByNameInHierarchy(&screen, "EndOfGamePositivEffect")) {
      effect->SetActive(false);
    }
  };
  // The modal tests are functions, not values, so the stack can ask for the present state whenever
  // it decides who gets the input. This one gives false while there is no start-up controller.
  screens.SetStartupModal([this] { return startupFlowControllerSCR && startupFlowControllerSCR->IsBlockingGameInput(); });
  screens.AddModal("DialogInputScope", [] { return KolvuDialogInputHub::HasActiveScope(); });
  screens.AddModal("UserGamesTreePanel", [] { return RecordsServices::Current().IsPanelOpen(); });
  screens.AddModal("EndOfGameOverlay", [this] { return EndOfGameOverlayController::IsOpenUnder(gameObject()); });
}

// A deferred request takes one pass: with the state still NewGame and the play screen shown again,
// the first block raises the flag and the second consumes it in the same frame. If the state has
// moved on since, the deferral is simply dropped.
void DispatcherScript::Update() {
  // A new game asked for while the play screen was hidden is built once it is shown again.
  if (newGameDeferred && screens.IsPlayScreenShown()) {
    newGameDeferred = false;
    if (_mainState == MainStateType::NewGame) mainStateChangeEvent = true;
  }
  if (mainStateChangeEvent) {
    // Cleared before the handler runs, because the handler may change the state and raise the flag
    // again; clearing it afterwards would lose that change.
    mainStateChangeEvent = false;
    HandleMainStateChange();
    return;
  }
  // Once the curtain falls nothing reaches the board, keys included.
  if (GameControllerSCR && !quitting && screens.BoardTakesInput()) {
    // The input state is sampled first, then a pointer that belongs to the UI is withheld, and
    // only then do the gestures and the event processing read it. In another order the board would
    // act on last frame's input or on a press meant for a button.
    inputState->Update();
    ScreenStack::KeepUiPointerFromBoard(*inputState);
    GameControllerSCR->TickPlayFieldGestures();
    GameControllerSCR->ProcessEvent();
    GameControllerSCR->TickChangingAutoConfirm();
  }
  // Stands outside the input test, so the tutorial, the music and the mailbox layout go on while a
  // dialog blocks the board. They pause only in a frame that consumes a state change.
  if (TutorialSession && TutorialSession->active) TutorialSession->Tick(eng::Time::deltaTime());
  if (GameAudioSCR) GameAudioSCR->RefreshMusicState();
  BarsServices::Current().MailboxTickLayout();
}

// Only NewGame needs work here; any other state cancels a deferred request, so a game asked for
// earlier does not appear after the player has gone elsewhere.
void DispatcherScript::HandleMainStateChange() {
  if (_mainState != MainStateType::NewGame) {
    newGameDeferred = false;
    return;
  }
  if (!screens.IsPlayScreenShown() || !GameControllerSCR) {
    // The state stays NewGame while the request waits; Update relies on that to recognise it
    // later.
    newGameDeferred = true;
    eng::Log::Info("DispatcherScript: new game deferred until the play screen is shown");
    return;
  }
  GameControllerSCR->Init(*this);
  // Leaving NewGame raises the flag once more, so the next frame is spent consuming it without
  // building anything, and board input resumes after that. The mode is read after Init, so a mode
  // changed there is kept.
  SetMainStateGameMode(MainStateType::InGame, _gameMode);
  if (GameAudioSCR) GameAudioSCR->RefreshMusicState();
  // Started after the board has been initialised, so the tutorial finds the new game in place.
  if (!PendingTutorialName.empty()) StartRoutine(BeginPendingTutorial());
}

eng::Routine DispatcherScript::BeginPendingTutorial() {
  // Takes the name and empties the member in one step, so the next new game does not start the
  // same tutorial again. The routine keeps its own copy across the wait.
  const std::string name = std::exchange(PendingTutorialName, std::string());
  TutorialSession = TutorialServices::Current().EnsureOn(*this);
  if (TutorialSession) co_await TutorialSession->StartTutorialRoutine(name);
}

// Called from Awake and again before the mailbox opens; the flag makes later calls return at once.
// The parent is the first found of the upper menu's canvas, the upper menu itself and the root.
void DispatcherScript::EnsureUiOverlays() {
  if (uiOverlaysBuilt) return;
  eng::RectTransform* parent = nullptr;
  if (UpperMenuControllerGO) {
    if (auto* canvas = UpperMenuControllerGO->GetComponentInChildren<eng::Canvas>(true)) {
      parent = canvas->GetComponent<eng::RectTransform>();
    }
    if (!parent) parent = UpperMenuControllerGO->GetComponent<eng::RectTransform>();
  }
  if (!parent) parent = gameObject()->GetComponent<eng::RectTransform>();
  // The cast gives both branches of the conditional a common type, eng::Component*.
  uiOverlayRootRt = eng::CreateUiObject("UiOverlayRoot", parent ? static_cast<eng::Component*>(parent) : this);
  // Anchors from 0 to 1 with zero offsets make the overlay root fill its parent and follow its
  // size.
  uiOverlayRootRt->SetAnchorMin({0, 0});
  uiOverlayRootRt->SetAnchorMax({1, 1});
  uiOverlayRootRt->SetOffsetMin({0, 0});
  uiOverlayRootRt->SetOffsetMax({0, 0});
  uiOverlayRootRt->gameObject()->SetAsLastSibling();

  BarsServices& bars = BarsServices::Current();
  bars.EnsureSessionComponents(*this);
  bars.EnsureMailbox(uiOverlayRootRt, *this);
  bars.EnsureBars(*this);
  uiOverlaysBuilt = true;
}

// Can be called when no game has ended: the logic is tested for null, and the overlay is hidden
// only if it exists and is open.
void DispatcherScript::DismissEndOfGameUi() {
  if (GameControllerSCR && GameControllerSCR->MyGameLogic()) GameControllerSCR->MyGameLogic()->StopEndOfGameSequence();
  EndOfGameOverlayController::HideHostedUnder(gameObject());
  BarsServices::Current().AwardsBarHideGallery();
}

void DispatcherScript::AbortTutorialSession(bool markCompleted) {
  if (TutorialSession && TutorialSession->active) TutorialSession->Stop();
  // Also drops a tutorial that was requested but not yet started, which would otherwise begin with
  // the next new game.
  PendingTutorialName.clear();
  TutorialSession = nullptr;
  if (markCompleted) TutorialService::MarkCompleted();
}

void DispatcherScript::ApplyLanguage(std::string_view languageCode, bool persistSettings) {
  const std::string code = GameSettings::NormalizeLanguageCode(languageCode);
  GameSettings* settings = MyUserConf ? MyUserConf->MyGameSettings : nullptr;
  // Both the stored and the active language are compared. After a restored snapshot the settings
  // may already hold the new code, and only the active language still differs.
  if ((settings && settings->LanguageCode != code) || HexLocalization::CurrentLanguageCode() != code) {
    if (settings) settings->LanguageCode = code;
    HexLocalization::Initialize(code);
    if (persistSettings && MyUserConf) MyUserConf->SaveGameSettings();
  }
  // Runs even when the language did not change, so a call with the current code still redraws the
  // labels.
  RefreshLocalizedUi();
}

void DispatcherScript::RefreshLocalizedUi() {
  if (MenuControllerSCR) MenuControllerSCR->ApplyLocalizedMenuLabels();
  RecordsServices::Current().RefreshLocalizedUi();
  if (GameControllerSCR) GameControllerSCR->RefreshChoiceFieldLabels();
  BarsServices& bars = BarsServices::Current();
  bars.TargetInfoBarRefreshMode();
  bars.GameMessageBarRefreshFromGame();
  bars.AwardsBarSyncListMessage();
  if (SettingsControllerSCR) SettingsControllerSCR->ApplyLocalizedLabels();
  if (LoginProfileControllerSCR) LoginProfileControllerSCR->ApplyLocalizedLabels();
  if (TutorialSession) TutorialSession->ApplyLocalizedLabels();
  if (UpperMenuControllerSCR) UpperMenuControllerSCR->RefreshLevelInfo();
  EndOfGameOverlayController::RefreshLabelsHostedUnder(gameObject());
  // A start-up step or a legal document on screen speaks the new language too.
  if (startupFlowControllerSCR && screens.IsStartupOpen()) startupFlowControllerSCR->RefreshLocalizedLabels();
  if (LegalDocumentViewer* viewer = LegalDocumentViewer::FindFor(gameObject())) viewer->RefreshLocalizedLabels();
}

void DispatcherScript::MarkStartupComplete() {
  // Set before monitoring starts, because OnOnlineStateChanged ignores an online report for
  // reconnecting until this is true.
  startupComplete = true;
  StartConnectivityMonitoring();
  StartRoutine(RefreshCompetitionUiRoutine());
}

void DispatcherScript::StartConnectivityMonitoring() { OnlineServices::Current().StartMonitoring(this); }

eng::Routine DispatcherScript::RefreshCompetitionUiRoutine() {
  co_await BarsServices::Current().MailboxRefreshRoutine();
  co_await BarsServices::Current().AwardsBarRefreshRoutine(*this);
  if (UpperMenuControllerSCR) UpperMenuControllerSCR->RefreshMailboxIcon();
}

void DispatcherScript::OpenCompetitionMailbox() {
  EnsureUiOverlays();
  StartRoutine(OpenCompetitionMailboxRoutine());
}

// Waits for the refresh to end before showing the mailbox, so it opens on the refreshed content.
eng::Routine DispatcherScript::OpenCompetitionMailboxRoutine() {
  co_await RefreshCompetitionUiRoutine();
  BarsServices::Current().MailboxShow();
}

void DispatcherScript::RestoreLocalSnapshotAndApplyLanguage() {
  if (!MyUserConf) return;
  MyUserConf->RestoreLocalSnapshot();
  if (const GameSettings* settings = MyUserConf->MyGameSettings) {
    KolvuUiStyleProvider::ApplyFromGameSettings(*settings);
    KolvuUiStyleProvider::ApplyAndRefresh();
    // Passes false because these settings were just restored and need no saving.
    ApplyLanguage(settings->LanguageCode, false);
  }
}

void DispatcherScript::OnOnlineStateChanged(bool online) {
  if (UpperMenuControllerSCR) UpperMenuControllerSCR->RefreshOnlineStatusIcon();
  if (LoginProfileControllerSCR) LoginProfileControllerSCR->OnConnectivityChanged();
  // Reconnects on the first report after start-up or on a change from offline to online. For the
  // reports online, online, offline, online it starts on the first and the fourth; the second is
  // no change.
  if (online && startupComplete && (!connectivityInitialized || !wasOnline)) StartRoutine(HandleReconnectRoutine());
  connectivityInitialized = true;
  // Going offline allows the sync prompt again, so it is offered at most once for each time
  // offline.
  if (!online) syncPromptEligible = true;
  wasOnline = online;
}

// Restores the session first, since the user and the pending changes can only be judged after
// that. The guard stays set across all the waits, so a connection that drops and returns meanwhile
// starts no second run or second prompt.
eng::Routine DispatcherScript::HandleReconnectRoutine() {
  if (!startupComplete || reconnectHandling) co_return;
  reconnectHandling = true;
  OnlineServices& online = OnlineServices::Current();
  co_await online.TryRestoreOnlineSessionRoutine(*MyUserConf);
  const std::optional<ApiUserProfileResponse> user = online.CurrentUser();
  if (syncPromptEligible && online.IsLoggedIn() && user && user->id > 0 && online.HasPendingChanges(user->id)) {
    // Cleared before the prompt is awaited, so the question counts as asked however it is
    // answered.
    syncPromptEligible = false;
    if (offlineSyncPromptPresenter) {
      offlineSyncPromptPresenter->EnsureBuilt();
      co_await offlineSyncPromptPresenter->RunUntilResolved();
    }
  }
  if (UpperMenuControllerSCR) UpperMenuControllerSCR->RefreshLevelInfo();
  RefreshLocalizedUi();
  co_await RefreshCompetitionUiRoutine();
  reconnectHandling = false;
}

void DispatcherScript::RequestQuit() {
  if (quitting) return;
  // Update reads this flag too, so the board gets no input while the curtain falls.
  quitting = true;
  eng::Log::Info("DispatcherScript: quit requested");
  StartRoutine(QuitAfterHideRoutine());
}

eng::Routine DispatcherScript::ShowAccountAgreementIfNeeded() {
  if (startupFlowControllerSCR) co_await startupFlowControllerSCR->ShowAccountAgreementIfNeeded();
}

// The play screen is left out on purpose of the list: it stays visible as the curtain comes down
// over it.
void DispatcherScript::HideAllUiForQuit() {
  RecordsServices::Current().ForceHideForQuit();
  for (eng::GameObject* go : {MenuControllerGO, SettingsControllerGO, LoginProfileControllerGO, UpperMenuControllerGO}) {
    SetShown(go, false);
  }
}

// Without a curtain the app ends right after the UI is hidden; with one, it ends after the fall
// and the hold.
eng::Routine DispatcherScript::QuitAfterHideRoutine() {
  HideAllUiForQuit();
  if (BrandCurtainOverlay* curtain = startupFlowControllerSCR ? startupFlowControllerSCR->BrandCurtain() : nullptr) {
    co_await curtain->FallRoutine(AppConstants::QuitSplashFallSeconds);
    co_await curtain->HoldAfterFallRoutine(AppConstants::QuitCurtainHoldSeconds);
  }
  AppLifecycle::Quit();
}

}  // namespace qm
