#include "src/shell/startup_flow_controller.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/user_conf.h"
#include "src/shell/dispatcher_script.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/shell/screen_settings.h"
#include "src/foundation/ui/kolvu_full_screen_page.h"

namespace qm {

void StartupFlowController::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  const GameSettings& settings = disp->MyUserConf && disp->MyUserConf->MyGameSettings
                                     ? *disp->MyUserConf->MyGameSettings
                                     : GameSettings::Standard();
  HexLocalization::Initialize(GameSettings::NormalizeLanguageCode(settings.LanguageCode));
  if (!overlayRoot) {
    KolvuFullScreenPage& page = KolvuFullScreenPage::EnsureOn(*this, CanvasSortingOrder, "StartupOverlayRoot",
                                              [this] { return MinimalYXRatioPercentOf(disp); }, false);
    overlayRoot = page.Panel()->gameObject();
    statusLabel = KolvuUgUiDialogScaffold::CreateDimLabel(page.Column(), "Status", "", page.Metrics());
    MobileUiFontScale::ApplyTmpLabel(statusLabel, 22, std::nullopt);
  }
  overlayRoot->SetActive(true);
}

void StartupFlowController::Run() { StartRoutine(RunStartupFlow()); }

bool StartupFlowController::IsBlockingGameInput() const { return overlayRoot && overlayRoot->activeInHierarchy(); }

void StartupFlowController::SetStatus(std::string_view text) {
  if (statusLabel) statusLabel->SetText(text);
}

eng::Routine StartupFlowController::RunStartupFlow() {
  SetStatus(HexLocalization::Get("startup.loading"));
  try {
    eng::Log::Info("Startup: loading game settings.");
    GameSettings& settings = disp->MyUserConf->LoadGameSettings();
    HexLocalization::Initialize(settings.LanguageCode);
    eng::Log::Info("Startup: loading user games tree.");
    disp->MyUserConf->LoadUserGames();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Startup: local prefs load failed; continuing. ") + e.what());
  }
  co_await eng::NextFrame();
  disp->RefreshLocalizedUi();
  SetStatus("");
  eng::Log::Info("Startup: load/sync finished.");

  overlayRoot->SetActive(false);
  if (disp->UpperMenuControllerGO) disp->UpperMenuControllerGO->SetActive(true);
  if (disp->UpperMenuControllerSCR) disp->UpperMenuControllerSCR->RefreshLevelInfo();
  disp->ShowOnly(disp->GameControllerGO);
  const GameModeType mode = disp->GameMode() == GameModeType::Tutorial ? GameModeType::Vezuzazuv : disp->GameMode();
  disp->SetMainStateGameMode(MainStateType::NewGame, mode);
  disp->MarkStartupComplete();
}

}  // namespace qm
