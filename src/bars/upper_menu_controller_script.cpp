#include "src/bars/upper_menu_controller_script.h"

#include <stdexcept>
#include <string>

#include "engine/platform/screen.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/target_info_bar_controller.h"
#include "src/foundation/field_background_config.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/user_conf.h"
#include "src/shell/dispatcher_script.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/screen_settings.h"
#include "src/shell/settings_controller_script.h"

namespace qm {
namespace {

// Fractions of the bar's height.
constexpr float ButtonsFromY = (GameSettings::AwardsBarToYPercent - UpperMenuControllerScript::BarFromYPercent) /
                               (100 - UpperMenuControllerScript::BarFromYPercent) + 0.015f;
constexpr float LevelLineToY = (GameSettings::TargetInfoBarToYPercent - UpperMenuControllerScript::BarFromYPercent) /
                               (100 - UpperMenuControllerScript::BarFromYPercent) - 0.01f;

// Spans `rect` over its parent from anchorMin to anchorMax, with zero offsets.
eng::RectTransform* Place(eng::RectTransform* rect, eng::Vec2 anchorMin, eng::Vec2 anchorMax) {
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
  return rect;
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
  KolvuUgUiDialogScaffold::EnsureOverlayCanvas(this, CanvasSortingOrder);
  const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp));
  bar = Place(eng::CreateUiObject("UpperBar", eng::RectTransform::Of(gameObject())), {0, BarFromYPercent / 100}, {1, 1});
  KolvuUgUiStyles::ApplySolidFill(bar->gameObject()->AddComponent<eng::UiImage>(), FieldBackgroundConfig::UpperMenuBar());
  const auto button = [&](const char* name, eng::Vec2 from, eng::Vec2 to, std::function<void()> onClick) {
    eng::Button* b = KolvuUgUiDialogScaffold::CreateActionButton(bar, name, "", std::move(onClick), m, nullptr);
    Place(eng::RectTransform::Of(b->gameObject()), from, to);
    return b;
  };
  // The buttons keep to the strip above the awards bar, the level line to the target bar's band.
  menuButton = button("MenuButton", {0.03f, ButtonsFromY}, {0.31f, 0.985f}, [this] { MenuButtonClick(); });
  gameManagerButton =
      button("GameManagerButton", {0.36f, ButtonsFromY}, {0.64f, 0.985f}, [this] { GameManagerButtonClick(); });
  settingsButton = button("SettingsButton", {0.69f, ButtonsFromY}, {0.97f, 0.985f}, [this] { SettingsButtonClick(); });
  infoLabel = KolvuUgUiDialogScaffold::CreateDimLabel(bar, "LevelInfo", "", m);
  Place(infoLabel->rectTransform(), {0.03f, 0.02f}, {0.97f, LevelLineToY});
  infoLabel->SetColor(KolvuUiTheme::ButtonText);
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
}

void UpperMenuControllerScript::RefreshLevelInfo() {
  GameSettings* settings = SettingsOf(disp);
  if (settings) settings->ApplyLevelDefaults();
  KolvuUgUiDialogScaffold::SetButtonLabel(menuButton, HexLocalization::Get("menu.title"));
  KolvuUgUiDialogScaffold::SetButtonLabel(settingsButton, HexLocalization::Get("settings.title"));
  KolvuUgUiDialogScaffold::SetButtonLabel(gameManagerButton, HexLocalization::Get("upper_menu.games"));
  if (infoLabel && settings) {
    shownLevel = settings->CurrentGameLevel;
    shownScore = disp->MyUserConf->GetTotalScoreValue();
    infoLabel->SetText(HexLocalization::Format("upper_menu.level_score",
                                               {"level", std::to_string(shownLevel), "score", std::to_string(shownScore)}));
  }
  // The coins on the awards bar are the score too.
  if (auto* awards = gameObject()->GetComponentInChildren<AwardsBarController>(true)) awards->RefreshDisplay();
  if (TargetInfoBarController* targetBar = TargetInfoBarController::EnsureOn(disp)) targetBar->RefreshLevelExpression();
}

void UpperMenuControllerScript::MenuButtonClick() {
  if (!disp) return;
  disp->DismissEndOfGameUi();
  if (disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
  disp->ShowOnly(disp->MenuControllerGO);
}

void UpperMenuControllerScript::GameManagerButtonClick() {
  if (!disp) return;
  disp->DismissEndOfGameUi();
  if (disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
  if (disp->MenuControllerSCR) disp->MenuControllerSCR->ManageGames();
}

void UpperMenuControllerScript::SettingsButtonClick() {
  if (!disp) return;
  if (disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
  disp->ShowOnly(disp->SettingsControllerGO);
  if (disp->SettingsControllerSCR) disp->SettingsControllerSCR->ApplyLocalizedLabels();
}

}  // namespace qm
