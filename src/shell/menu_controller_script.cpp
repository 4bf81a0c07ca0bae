#include "src/shell/menu_controller_script.h"

#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/puzzle/record/game.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/screen_settings.h"
#include "src/foundation/ui/kolvu_full_screen_page.h"

namespace qm {

void MenuControllerScript::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  if (title) return;
  KolvuFullScreenPage& page = KolvuFullScreenPage::EnsureOn(*this, CanvasSortingOrder, "MenuPanel",
                                            [this] { return MinimalYXRatioPercentOf(disp); }, true);
  const DialogLayoutMetrics& m = page.Metrics();
  title = KolvuUgUiDialogScaffold::CreateTitle(page.Column(), "Title", "", m);
  newGameButton = KolvuUgUiDialogScaffold::CreateActionButton(page.Column(), "NewGame", "", [this] { NewGame(); }, m,
                                                              page.Scope());
  backButton = KolvuUgUiDialogScaffold::CreateActionButton(page.Column(), "BackToGame", "", [this] { BackToGame(); },
                                                           m, page.Scope());
  quitButton = KolvuUgUiDialogScaffold::CreateActionButton(page.Column(), "B_Quit", "", [this] { OnQuitClicked(); },
                                                           m, page.Scope());
  page.Scope()->SetCancelAction([this] { BackToGame(); });
  ApplyLocalizedMenuLabels();
}

void MenuControllerScript::ApplyLocalizedMenuLabels() {
  if (title) title->SetText(HexLocalization::Get("menu.title"));
  KolvuUgUiDialogScaffold::SetButtonLabel(newGameButton, HexLocalization::Get("menu.new_game"));
  KolvuUgUiDialogScaffold::SetButtonLabel(backButton, HexLocalization::Get("menu.back_to_game"));
  KolvuUgUiDialogScaffold::SetButtonLabel(quitButton, HexLocalization::Get("menu.quit"));
}

void MenuControllerScript::OnQuitClicked() {
  if (disp) disp->RequestQuit();
}

void MenuControllerScript::NewGame() {
  if (!disp) return;
  disp->AbortTutorialSession(false);
  disp->DismissEndOfGameUi();
  disp->SetMainStateGameMode(MainStateType::NewGame, ResolveNewGameMode(disp->GameMode()));
  disp->ShowOnly(disp->GameControllerGO);
}

void MenuControllerScript::BackToGame() {
  if (disp) disp->ShowOnly(disp->GameControllerGO);
}

ReceivedBoardAction MenuControllerScript::ResolveReceivedBoardAction(GameModeType mode, const Game& game,
                                                                     bool receivedPreset, bool requestShowSolution) {
  const bool hasSolution = game.sol && !game.sol->empty();
  const bool hasState = game.st && !game.st->empty();
  const bool player = mode == GameModeType::Vezuzazuv;
  if (hasSolution && player && requestShowSolution) return ReceivedBoardAction::ShowSolutionReadOnly;
  if (hasState) return ReceivedBoardAction::ApplyState;
  if (hasSolution && player && receivedPreset) return ReceivedBoardAction::ShowSolutionReadOnly;
  if (hasSolution && mode == GameModeType::Hexcreator) return ReceivedBoardAction::ApplySolutionEditable;
  return ReceivedBoardAction::None;
}

GameModeType MenuControllerScript::ResolveNewGameMode(GameModeType currentMode) {
  return currentMode == GameModeType::Hexcreator ? GameModeType::Hexcreator : GameModeType::Vezuzazuv;
}

}  // namespace qm
