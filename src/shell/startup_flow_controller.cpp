/*
 * Takes the player from launch to a playable game in one long routine, run behind an overlay that
 * blocks game input while it is active. Init must come before Run, since it stores the dispatcher
 * and builds the overlay, curtain and step presenters that the routine uses. Loading and sync run
 * in a second routine beside the curtain animation and report back through a shared flag. After
 * that the steps run strictly in turn: language, device agreement, identity, pending link,
 * tutorial, and finally the hand-over to the dispatcher.
 */
#include "src/shell/startup_flow_controller.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/app_constants.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/brand_curtain_overlay.h"
#include "src/foundation/ui/kolvu_full_screen_page.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/rules/records_services.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/language_selection_overlay_presenter.h"
#include "src/shell/screen_settings.h"

namespace qm {
namespace {

// Gives callers a usable settings object even before any are loaded, by falling back to the
// standard ones.
const GameSettings& RunningOrStandard(const DispatcherScript* disp) {
  const GameSettings* settings = SettingsOf(disp);
  return settings ? *settings : GameSettings::Standard();
}

}  // namespace

// Defined here, where the included presenter types are complete, because the owning pointers need
// that to destroy them.
StartupFlowController::StartupFlowController() = default;
StartupFlowController::~StartupFlowController() = default;

void StartupFlowController::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  // Sets a language before the labels are built. The user's settings may not be loaded yet, so
  // LoadAndSyncRoutine sets it again from the loaded ones.
  HexLocalization::Initialize(GameSettings::NormalizeLanguageCode(RunningOrStandard(disp).LanguageCode));
  BuildUiIfNeeded();
  overlayRoot->SetActive(true);
}

void StartupFlowController::BuildUiIfNeeded() {
  if (uiBuilt) return;
  KolvuFullScreenPage& page = KolvuFullScreenPage::EnsureOn(*this, CanvasSortingOrder, "StartupOverlayRoot",
                                                            [this] { return MinimalYXRatioPercentOf(disp); }, false);
  overlayRootRt = page.Panel();
  overlayRoot = overlayRootRt->gameObject();
  statusLabel = KolvuUgUiDialogScaffold::CreateDimLabel(page.Column(), "Status", "", page.Metrics());
  MobileUiFontScale::ApplyTmpLabel(statusLabel, 22, std::nullopt);

  OnlineServices& online = OnlineServices::Current();
  // Reads the settings on each call instead of capturing a code, so a language chosen later in
  // startup still reaches the agreement presenter.
  const auto language = [this] {
    const std::string& code = RunningOrStandard(disp).LanguageCode;
    return code.empty() ? HexLocalization::CurrentLanguageCode() : code;
  };
  DispatcherScript* dispatcher = disp;
  languageSelectionPresenter = std::make_unique<LanguageSelectionOverlayPresenter>(overlayRootRt, *disp);
  deviceAgreementPresenter =
      online.CreateDeviceAgreementPresenter(overlayRootRt, language, [dispatcher] { dispatcher->RequestQuit(); });
  onlineRequiredPresenter = online.CreateOnlineRequiredPresenter(overlayRootRt, *disp);
  anonymousNamePresenter = online.CreateAnonymousNamePresenter(overlayRootRt, *disp, *this);

  // The curtain hangs under the dispatcher's object, not the overlay root, so switching the
  // overlay off does not switch the curtain off with it.
  eng::GameObject* curtainObject = eng::CreateUiObject("BrandCurtainOverlay", disp->gameObject())->gameObject();
  brandCurtain = curtainObject->AddComponent<BrandCurtainOverlay>();
  brandCurtain->EnsureBuilt(eng::RectTransform::Of(disp->gameObject()));
  uiBuilt = true;
}

void StartupFlowController::Run() { StartRoutine(RunStartupFlow()); }

// Before Init there is no overlay, so nothing is blocked; an inactive parent also counts as not
// blocking.
bool StartupFlowController::IsBlockingGameInput() const { return overlayRoot && overlayRoot->activeInHierarchy(); }

void StartupFlowController::SetStatus(std::string_view text) {
  if (statusLabel) statusLabel->SetText(text);
}

void StartupFlowController::RefreshLocalizedLabels() {
  for (IStartupStepPresenter* presenter : std::initializer_list<IStartupStepPresenter*>{
           languageSelectionPresenter.get(), deviceAgreementPresenter.get(), onlineRequiredPresenter.get(), anonymousNamePresenter.get()}) {
    if (presenter) presenter->RefreshLocalizedLabels();
  }
}

eng::Routine StartupFlowController::ShowAccountAgreementIfNeeded() {
  co_await UserAgreementService::AutoAcceptSilentlyIfNeeded(nullptr);
}

eng::Routine StartupFlowController::RunStartupFlow() {
  SetStatus("");
  // Shared, so the flag lives as long as either routine.
  auto loadDone = std::make_shared<bool>(false);
  // Started, not awaited, so loading overlaps the curtain. The wait is the longer of the two: a 1
  // s load under a 3 s curtain adds nothing, while a 5 s load adds about 2 s.
  StartRoutine(LoadAndSyncRoutine(loadDone));
  co_await brandCurtain->HoldRoutine(AppConstants::SplashHoldSeconds);
  co_await brandCurtain->RiseRoutine(AppConstants::SplashRiseSeconds);
  while (!*loadDone) co_await eng::NextFrame();
  // The presenters were built in Init, and loading may have switched the language since then.
  RefreshLocalizedLabels();

  if (FirstRunLanguageService::NeedsSelection()) {
    co_await RunLanguageSelection();
    RefreshLocalizedLabels();
  }
  if (DeviceAgreementService::NeedsAcceptance() && deviceAgreementPresenter) {
    eng::Log::Info("Startup: device agreement.");
    SetStatus("");
    co_await deviceAgreementPresenter->RunUntilResolved();
    // Declining ends the whole flow here: the overlay stays active, game input stays blocked and
    // MarkStartupComplete is not reached.
    if (!deviceAgreementPresenter->Accepted()) {
      eng::Log::Info("Startup: device agreement declined.");
      co_return;
    }
  }
  co_await RunAnonymousIdentityRoutine();
  if (UserAgreementService::NeedsAcceptance()) {
    co_await UserAgreementService::AutoAcceptSilentlyIfNeeded(nullptr);
    co_await eng::NextFrame();
  }
  RecordsServices& records = RecordsServices::Current();
  // Must precede the tutorial check. The resolved target goes to the records service, and a
  // pending shared deep link there suppresses the tutorial.
  if (records.HasPendingShortId()) co_await ResolveUrlShortIntoPendingRoutine();
  if (TutorialService::ShouldShowAtStartup() && !records.HasPendingSharedDeepLink()) {
    co_await RunFirstStartTutorial();
  }
  co_await FinishStartupRoutine();
}

eng::Routine StartupFlowController::LoadAndSyncRoutine(std::shared_ptr<bool> loadDone) {
  UserConf& conf = *disp->MyUserConf;
  // A throw skips the remaining load steps but is only logged, because RunStartupFlow waits for
  // the flag set at the end of this routine.
  try {
    eng::Log::Info("Startup: loading game settings.");
    GameSettings& settings = conf.LoadGameSettings();
    KolvuUiStyleProvider::ApplyFromGameSettings(settings);
    HexLocalization::Initialize(GameSettings::NormalizeLanguageCode(settings.LanguageCode));
    eng::Log::Info("Startup: loading user games tree.");
    conf.LoadUserGames();
    RecordsServices::Current().TryCaptureFromApplicationUrl();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Startup: local prefs load failed; continuing. ") + e.what());
  }
  co_await eng::NextFrame();
  SetStatus(HexLocalization::Get("startup.loading"));
  eng::Log::Info("Startup: silent auth/prefs restore.");
  co_await OnlineServices::Current().TrySilentRestoreRoutine(conf);
  try {
    conf.ApplyOfflineCacheIfPending();
    const GameSettings* settings = conf.MyGameSettings;
    // The restore above may have brought another language. With labels in "en" and restored
    // settings in "de", the full language switch runs; with equal codes a refresh of the texts is
    // enough.
    if (settings && GameSettings::NormalizeLanguageCode(settings->LanguageCode) != HexLocalization::CurrentLanguageCode()) {
      disp->ApplyLanguage(settings->LanguageCode, false);
    } else {
      disp->RefreshLocalizedUi();
    }
    SetStatus("");
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Startup: post-sync apply failed; continuing. ") + e.what());
  }
  eng::Log::Info("Startup: load/sync finished.");
  ApplyVolumes();
  *loadDone = true;
}

eng::Routine StartupFlowController::RunLanguageSelection() {
  SetStatus("");
  co_await languageSelectionPresenter->RunUntilSelected();
}

// Returns at once when already online. It can also return while still offline, for instance
// without a presenter, so callers that need the server check again.
eng::Routine StartupFlowController::WaitUntilOnline() {
  if (OnlineServices::Current().IsOnline()) co_return;
  eng::Log::Info("Startup: waiting for the server.");
  if (onlineRequiredPresenter) co_await onlineRequiredPresenter->RunUntilOnline();
  co_await eng::NextFrame();
}

eng::Routine StartupFlowController::RunAnonymousIdentityRoutine() {
  OnlineServices& online = OnlineServices::Current();
  const bool loggedIn = online.IsLoggedIn();
  // The server calls further down identify an anonymous player by this id, so it has to exist
  // before them.
  if (!loggedIn) AnonymousUserService::EnsureInstallationId();
  eng::Log::Info("Startup: connectivity probe.");
  disp->StartConnectivityMonitoring();
  online.ProbeNow();
  // Gives the probe up to ProbeSeconds to succeed, leaving early once online. Unscaled time keeps
  // the limit independent of the game's time scale.
  for (double waited = 0; !online.IsOnline() && waited < ProbeSeconds; waited += eng::Time::unscaledDeltaTime()) {
    co_await eng::NextFrame();
  }
  if (loggedIn) co_return;
  if (AnonymousUserService::IsRegistered()) {
    co_await WaitUntilOnline();
    bool purged = false;
    // Only while online: a wait that ended without the server has nothing to ask it.
    if (online.IsOnline()) co_await RefreshAnonymousProfileRoutine(&purged);
    // Done before the loop below, which asks AnonymousUserService whether a name has to be
    // registered.
    if (purged) AnonymousUserService::ClearRegistrationForRePrompt();
  }
  while (AnonymousUserService::NeedsRegistration() && anonymousNamePresenter) {
    co_await WaitUntilOnline();
    eng::Log::Info("Startup: anonymous name registration.");
    co_await anonymousNamePresenter->RunUntilRegistered();
    // However fast the answer, the loop never repeats within one frame.
    co_await eng::NextFrame();
  }
}

// Reports through purged whether the server answered 404 for this installation, and otherwise
// settles the total score between device and server. The caller's flag must outlive the request.
eng::Routine StartupFlowController::RefreshAnonymousProfileRoutine(bool* purged) {
  GameSettings* settings = SettingsOf(disp);
  UserConf* conf = disp->MyUserConf;
  auto serverTotal = std::make_shared<std::optional<int64_t>>();
  eng::Routine request = OnlineServices::Current().GetMe(
      AnonymousUserService::InstallationId(),
      [purged, serverTotal](ApiResult result, std::optional<AnonymousProfile> profile) {
        *purged = result.StatusCode == 404;
        // Leaves serverTotal empty on any failure, which makes the routine stop after the request
        // without touching the score.
        if (*purged || !result.Success || !profile) return;
        AnonymousUserService::ApplyRegistration(profile->shortName, profile->longName);
        *serverTotal = std::max<int64_t>(0, profile->totalScore);
      });
  co_await std::move(request);
  if (!*serverTotal || !settings) co_return;
  // A score the device still keeps because its upload failed goes up first; it is deleted only
  // once the server has it.
  const int64_t kept = eng::PlayerPrefs::HasKey(UserConf::TOTAL_SCORE_KEY) ? UserConf::ReadTotalScoreFromPlayerPrefs() : 0;
  // The higher total wins. With 80 kept and 100 on the server, settings take 100 and the local key
  // goes; with 120 kept, settings take 120 and the key stays until the upload succeeds.
  if (kept <= **serverTotal) {
    settings->TotalScore = **serverTotal;
    conf->ClearLocalTotalScoreKey();
    co_return;
  }
  settings->TotalScore = kept;
  auto uploaded = std::make_shared<bool>(false);
  eng::Routine upload = OnlineServices::Current().PutScore(
      AnonymousUserService::InstallationId(), kept, [uploaded](ApiResult result, bool) { *uploaded = result.Success; });
  co_await std::move(upload);
  if (*uploaded) conf->ClearLocalTotalScoreKey();
}

eng::Routine StartupFlowController::ResolveUrlShortIntoPendingRoutine() {
  // Consuming takes the id out of the pending state first; a failed fetch is just logged and
  // startup carries on.
  const std::string id = RecordsServices::Current().ConsumePendingShortId();
  if (id.empty()) co_return;
  co_await OnlineServices::Current().GetUrlShort(id, [](ApiResult result, std::string target) {
    if (result.Success && !target.empty()) {
      if (!RecordsServices::Current().TryApplyResolvedTarget(target)) {
        eng::Log::Warning("URL short target could not be applied: " + target);
      }
    } else {
      eng::Log::Warning("URL short fetch failed: " + (result.ErrorDetail.empty() ? "unknown" : result.ErrorDetail));
    }
  });
}

void StartupFlowController::RevealUpperMenu() {
  if (disp->UpperMenuControllerGO) disp->UpperMenuControllerGO->SetActive(true);
  if (disp->UpperMenuControllerSCR) disp->UpperMenuControllerSCR->RefreshLevelInfo();
  // Runs on the dispatcher and is not awaited, so startup does not wait for the competition
  // refresh.
  disp->StartRoutine(disp->RefreshCompetitionUiRoutine());
}

// Does nothing until both audio and settings exist. It is called after loading and again at the
// finish.
void StartupFlowController::ApplyVolumes() {
  const GameSettings* settings = SettingsOf(disp);
  if (disp->GameAudioSCR && settings) {
    disp->GameAudioSCR->ApplyVolumes(settings->BackgroundMusicVolumePercent, settings->SoundEffectsVolumePercent);
  }
}

eng::Routine StartupFlowController::RunFirstStartTutorial() {
  eng::Log::Info("Startup: first-start tutorial.");
  overlayRoot->SetActive(false);
  // Set before the mode change so that the name is already there for whatever reacts to it.
  disp->PendingTutorialName = "START";
  disp->ShowOnly(disp->GameControllerGO);
  RevealUpperMenu();
  disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Tutorial);
  // Waits in two stages. The session is not active until the pending name has been picked up and
  // emptied, so testing active alone could mark the tutorial completed before it began.
  do {
    co_await eng::NextFrame();
  } while (!disp->PendingTutorialName.empty());
  while (disp->TutorialSession && disp->TutorialSession->active) co_await eng::NextFrame();
  TutorialService::MarkCompleted();
}

eng::Routine StartupFlowController::FinishStartupRoutine() {
  eng::Log::Info("Startup: finishing.");
  overlayRoot->SetActive(false);
  RevealUpperMenu();
  disp->ShowOnly(disp->GameControllerGO);
  RecordsServices& records = RecordsServices::Current();
  // At most one pending source is opened, in this order: a hosted list, then a shared list, then a
  // single game. A pending hosted list rules out the others even if it yields nothing.
  if (records.HasPendingHostedListId()) {
    co_await records.ConsumeHostedGameListRoutine(*disp);
  } else if (!records.TryConsumePendingList(*disp)) {
    records.TryConsumePendingGame(*disp);
  }
  ApplyVolumes();
  // Read after the pending records are consumed, so a mode they set is kept. Only Tutorial is
  // replaced, as that mode is left over from the first-start tutorial.
  const GameModeType mode = disp->GameMode() == GameModeType::Tutorial ? GameModeType::Vezuzazuv : disp->GameMode();
  disp->SetMainStateGameMode(MainStateType::NewGame, mode);
  disp->MarkStartupComplete();
  eng::Log::Info("Startup: complete.");
}

}  // namespace qm
