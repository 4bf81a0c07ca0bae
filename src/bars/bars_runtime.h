#pragma once

// The bars subsystem behind its seam: the plain upper menu, the awards bar with its gallery and
// the game message bar. The target bar, the sessions and the mailbox are not here yet; those
// operations answer as the seam's base.

#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "src/puzzle/rules/bars_services.h"

namespace qm {

class UpperMenuControllerScript;

class BarsRuntime final : public BarsServices {
 public:
  IUpperMenuController* AddUpperMenuController(eng::GameObject& go) override;
  void EnsureSessionComponents(DispatcherScript& disp) override;
  void EnsureBars(DispatcherScript& disp) override;
  // The upper menu's refresh: the level defaults, its line and the award chips.
  void RefreshLevelInfo() override;

  void GameMessageBarRefreshMode() override;
  void GameMessageBarRefreshFromGame() override;
  void GameMessageBarSetCompetitionStatus(std::optional<std::string> status) override;

  void AwardsBarRefreshTargetChip() override;
  void AwardsBarHideGallery() override;
  void AwardsBarSyncListMessage() override;
  eng::Routine AwardsBarRefreshRoutine(DispatcherScript& disp) override;

 private:
  DispatcherScript* Dispatcher() const { return dispatcher.get(); }

  eng::Handle<UpperMenuControllerScript> upperMenu;
  eng::Handle<DispatcherScript> dispatcher;
};

}  // namespace qm
