#include "src/shell/settings_controller_script.h"

#include <algorithm>
#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/user_conf.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/shell/screen_settings.h"
#include "src/foundation/ui/kolvu_full_screen_page.h"

namespace qm {

void SettingsControllerScript::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  if (title) return;
  KolvuFullScreenPage& page = KolvuFullScreenPage::EnsureOn(*this, CanvasSortingOrder, "SettingsPanel",
                                            [this] { return MinimalYXRatioPercentOf(disp); }, true);
  const DialogLayoutMetrics& m = page.Metrics();
  KolvuDialogInputScope* scope = page.Scope();
  title = KolvuUgUiDialogScaffold::CreateTitle(page.Column(), "Title", "", m);
  levelLabel = KolvuUgUiDialogScaffold::CreateDimLabel(page.Column(), "Level", "", m);
  KolvuUgUiDialogScaffold::CreateActionButton(page.Column(), "LevelDown", "-", [this] { ChangeLevel(-1); }, m, scope);
  KolvuUgUiDialogScaffold::CreateActionButton(page.Column(), "LevelUp", "+", [this] { ChangeLevel(1); }, m, scope);
  backButton = KolvuUgUiDialogScaffold::CreateActionButton(page.Column(), "Back", "", [this] { Back(); }, m, scope);
  scope->SetCancelAction([this] { Back(); });
  ApplyLocalizedLabels();
}

void SettingsControllerScript::ApplyLocalizedLabels() {
  if (title) title->SetText(HexLocalization::Get("settings.title"));
  const GameSettings* settings = SettingsOf(disp);
  if (levelLabel && settings) {
    levelLabel->SetText(HexLocalization::Get("settings.game_level") + ": " + std::to_string(settings->CurrentGameLevel));
  }
  KolvuUgUiDialogScaffold::SetButtonLabel(backButton, HexLocalization::Get("menu.back_to_game"));
}

void SettingsControllerScript::ChangeLevel(int delta) {
  GameSettings* settings = SettingsOf(disp);
  if (!settings) return;
  settings->CurrentGameLevel =
      std::clamp(settings->CurrentGameLevel + delta, GameSettings::MinGameLevel, GameSettings::MaxGameLevel);
  ApplyLocalizedLabels();
}

void SettingsControllerScript::Back() {
  if (!disp) return;
  if (disp->MyUserConf) disp->MyUserConf->SaveGameSettings();
  disp->ShowOnly(disp->GameControllerGO);
  if (disp->GameControllerSCR) {
    disp->GameControllerSCR->RefreshChoiceFieldFromSettings();
    disp->GameControllerSCR->RefreshPlayFieldFromSettings();
  }
}

}  // namespace qm
