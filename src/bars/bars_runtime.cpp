#include "src/bars/bars_runtime.h"

#include <utility>

#include "src/bars/awards_bar_controller.h"
#include "src/bars/game_message_bar_controller.h"
#include "src/bars/upper_menu_controller_script.h"
#include "src/shell/dispatcher_script.h"

namespace qm {

IUpperMenuController* BarsRuntime::AddUpperMenuController(eng::GameObject& go) {
  auto* script = go.AddComponent<UpperMenuControllerScript>();
  upperMenu = eng::Handle<UpperMenuControllerScript>(script);
  return script;
}

void BarsRuntime::EnsureSessionComponents(DispatcherScript& disp) { dispatcher = eng::Handle<DispatcherScript>(&disp); }

void BarsRuntime::EnsureBars(DispatcherScript& disp) {
  dispatcher = eng::Handle<DispatcherScript>(&disp);
  AwardsBarController::EnsureOn(&disp);
}

void BarsRuntime::RefreshLevelInfo() {
  if (UpperMenuControllerScript* script = upperMenu.get()) {
    script->RefreshLevelInfo();
  } else {
    BarsServices::RefreshLevelInfo();
  }
}

void BarsRuntime::GameMessageBarRefreshMode() {
  if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(Dispatcher())) bar->RefreshMode();
}

void BarsRuntime::GameMessageBarRefreshFromGame() {
  if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(Dispatcher())) bar->RefreshFromGame();
}

void BarsRuntime::GameMessageBarSetCompetitionStatus(std::optional<std::string> status) {
  if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(Dispatcher())) {
    bar->SetCompetitionStatus(std::move(status));
  }
}

void BarsRuntime::AwardsBarRefreshTargetChip() {
  if (AwardsBarController* bar = AwardsBarController::EnsureOn(Dispatcher())) bar->RefreshTargetChip();
}

void BarsRuntime::AwardsBarHideGallery() { AwardsBarController::HideGallery(Dispatcher()); }

void BarsRuntime::AwardsBarSyncListMessage() { AwardsBarController::SyncListMessage(Dispatcher()); }

eng::Routine BarsRuntime::AwardsBarRefreshRoutine(DispatcherScript& disp) {
  dispatcher = eng::Handle<DispatcherScript>(&disp);
  return AwardsBarController::RefreshRoutine(&disp);
}

}  // namespace qm
