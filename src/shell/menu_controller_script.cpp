#include "src/shell/menu_controller_script.h"

#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/puzzle/record/game.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/plain_ui.h"

namespace qm {

void MenuControllerScript::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  if (newGameButton) return;
  eng::RectTransform* root = plain_ui::EnsureScreenCanvas(gameObject(), CanvasSortingOrder);
  plain_ui::Fill(plain_ui::Area("Backdrop", root, {0, 0}, {1, 1}), plain_ui::PanelColor);
  title = plain_ui::Label(plain_ui::Area("Title", root, {0.1f, 0.66f}, {0.9f, 0.76f}), "", plain_ui::TextColor, 84);
  newGameButton = plain_ui::MakeButton(plain_ui::Area("NewGame", root, {0.15f, 0.50f}, {0.85f, 0.58f}), "");
  backButton = plain_ui::MakeButton(plain_ui::Area("BackToGame", root, {0.15f, 0.38f}, {0.85f, 0.46f}), "");
  OwnSubscription(newGameButton->onClick.Connect([this] { NewGame(); }));
  OwnSubscription(backButton->onClick.Connect([this] { BackToGame(); }));
  ApplyLocalizedMenuLabels();
}

void MenuControllerScript::ApplyLocalizedMenuLabels() {
  if (title) title->SetText(HexLocalization::Get("menu.title"));
  plain_ui::SetButtonText(newGameButton, HexLocalization::Get("menu.new_game"));
  plain_ui::SetButtonText(backButton, HexLocalization::Get("menu.back_to_game"));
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
