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
#include "src/shell/plain_ui.h"

namespace qm {

void SettingsControllerScript::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  if (backButton) return;
  eng::RectTransform* root = plain_ui::EnsureScreenCanvas(gameObject(), CanvasSortingOrder);
  plain_ui::Fill(plain_ui::Area("Backdrop", root, {0, 0}, {1, 1}), plain_ui::PanelColor);
  title = plain_ui::Label(plain_ui::Area("Title", root, {0.1f, 0.66f}, {0.9f, 0.76f}), "", plain_ui::TextColor, 84);
  levelLabel = plain_ui::Label(plain_ui::Area("Level", root, {0.1f, 0.52f}, {0.9f, 0.60f}), "", plain_ui::TextColor);
  eng::Button* down = plain_ui::MakeButton(plain_ui::Area("LevelDown", root, {0.15f, 0.42f}, {0.45f, 0.50f}), "-");
  eng::Button* up = plain_ui::MakeButton(plain_ui::Area("LevelUp", root, {0.55f, 0.42f}, {0.85f, 0.50f}), "+");
  backButton = plain_ui::MakeButton(plain_ui::Area("Back", root, {0.15f, 0.28f}, {0.85f, 0.36f}), "");
  OwnSubscription(down->onClick.Connect([this] { ChangeLevel(-1); }));
  OwnSubscription(up->onClick.Connect([this] { ChangeLevel(1); }));
  OwnSubscription(backButton->onClick.Connect([this] { Back(); }));
  ApplyLocalizedLabels();
}

void SettingsControllerScript::ApplyLocalizedLabels() {
  if (title) title->SetText(HexLocalization::Get("settings.title"));
  const GameSettings* settings = disp && disp->MyUserConf ? disp->MyUserConf->MyGameSettings : nullptr;
  if (levelLabel && settings) {
    levelLabel->SetText(HexLocalization::Get("settings.game_level") + ": " + std::to_string(settings->CurrentGameLevel));
  }
  plain_ui::SetButtonText(backButton, HexLocalization::Get("menu.back_to_game"));
}

void SettingsControllerScript::ChangeLevel(int delta) {
  GameSettings* settings = disp && disp->MyUserConf ? disp->MyUserConf->MyGameSettings : nullptr;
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
