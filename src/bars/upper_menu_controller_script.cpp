#include "src/bars/upper_menu_controller_script.h"

#include <stdexcept>
#include <string>

#include "engine/platform/screen.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/field_background_config.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/user_conf.h"
#include "src/shell/dispatcher_script.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/plain_ui.h"
#include "src/shell/settings_controller_script.h"

namespace qm {
namespace {

GameSettings* SettingsOf(const DispatcherScript* disp) {
  return disp && disp->MyUserConf ? disp->MyUserConf->MyGameSettings : nullptr;
}

}  // namespace

void UpperMenuControllerScript::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  BuildUiIfNeeded();
  RefreshLevelInfo();
  RefreshOnlineStatusIcon();
  RefreshMailboxIcon();
}

void UpperMenuControllerScript::BuildUiIfNeeded() {
  if (bar) return;
  eng::RectTransform* canvas = plain_ui::EnsureScreenCanvas(gameObject(), CanvasSortingOrder);
  bar = plain_ui::Area("UpperBar", canvas, {0, BarFromYPercent / 100}, {1, 1});
  plain_ui::Fill(bar, FieldBackgroundConfig::UpperMenuBar());
  menuButton = plain_ui::MakeButton(plain_ui::Area("MenuButton", bar, {0.03f, 0.52f}, {0.31f, 0.94f}), "");
  settingsButton = plain_ui::MakeButton(plain_ui::Area("SettingsButton", bar, {0.69f, 0.52f}, {0.97f, 0.94f}), "");
  eng::RectTransform* chip = plain_ui::Area("TargetChip", bar, {0.34f, 0.52f}, {0.66f, 0.94f});
  plain_ui::Fill(chip, {1, 1, 1, 0.85f}, true);
  targetLabel = plain_ui::Label(plain_ui::Area("Text", chip, {0, 0}, {1, 1}), "", plain_ui::ButtonTextColor, 58);
  targetLabel->SetFontStyle(eng::FontStyle::Bold);
  infoLabel = plain_ui::Label(plain_ui::Area("LevelInfo", bar, {0.03f, 0.06f}, {0.97f, 0.46f}), "",
                              plain_ui::ButtonTextColor, 54);
  OwnSubscription(menuButton->onClick.Connect([this] { MenuButtonClick(); }));
  OwnSubscription(settingsButton->onClick.Connect([this] { SettingsButtonClick(); }));
  Layout();
}

void UpperMenuControllerScript::Layout() {
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  const GameSettings* settings = SettingsOf(disp);
  VirtualScreenUiLayout::ApplyHorizontalBounds(bar, BarFromYPercent / 100, 1,
                                               settings ? settings->MinimalYXRatioPercent : 100);
}

void UpperMenuControllerScript::Update() {
  if (bar && (eng::Screen::width() != lastScreenWidth || eng::Screen::height() != lastScreenHeight)) Layout();
  // The level and the score change in the settings screen and with a won game, the target with
  // every new game and reached target.
  const GameSettings* settings = SettingsOf(disp);
  if (settings && (settings->CurrentGameLevel != shownLevel || disp->MyUserConf->GetTotalScoreValue() != shownScore)) {
    RefreshLevelInfo();
  }
  RefreshTarget();
}

void UpperMenuControllerScript::RefreshTarget() {
  const GameLogic* logic = disp && disp->GameControllerSCR ? disp->GameControllerSCR->MyGameLogic() : nullptr;
  const Game* game = logic ? logic->CurrentGame() : nullptr;
  const int32_t index = logic ? logic->CurrentTargetIndex() : 0;
  std::string text;
  if (game && index < game->TargetCount() && game->HasRequiredTargetValue(index)) {
    try {
      text = HexLocalization::Format("upper_menu.target", {"value", game->FormatValue(game->getTargetValue(index))});
    } catch (const std::out_of_range&) {
      // A value the representation cannot show stays off the bar.
    }
  }
  if (text == shownTarget || !targetLabel) return;
  shownTarget = text;
  targetLabel->SetText(text);
  targetLabel->gameObject()->parent()->SetActive(!text.empty());
}

void UpperMenuControllerScript::RefreshLevelInfo() {
  GameSettings* settings = SettingsOf(disp);
  if (settings) settings->ApplyLevelDefaults();
  plain_ui::SetButtonText(menuButton, HexLocalization::Get("menu.title"));
  plain_ui::SetButtonText(settingsButton, HexLocalization::Get("settings.title"));
  shownTarget = "\n";
  if (infoLabel && settings) {
    shownLevel = settings->CurrentGameLevel;
    shownScore = disp->MyUserConf->GetTotalScoreValue();
    infoLabel->SetText(HexLocalization::Format("upper_menu.level_score",
                                               {"level", std::to_string(shownLevel), "score", std::to_string(shownScore)}));
  }
}

void UpperMenuControllerScript::MenuButtonClick() {
  if (!disp) return;
  disp->DismissEndOfGameUi();
  if (disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
  disp->ShowOnly(disp->MenuControllerGO);
}

void UpperMenuControllerScript::SettingsButtonClick() {
  if (!disp) return;
  if (disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
  disp->ShowOnly(disp->SettingsControllerGO);
  if (disp->SettingsControllerSCR) disp->SettingsControllerSCR->ApplyLocalizedLabels();
}

}  // namespace qm
