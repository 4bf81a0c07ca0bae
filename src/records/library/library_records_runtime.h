#pragma once

// The records subsystem behind its seam with the saved-games library: everything of RecordsRuntime
// and the library panel, made under the dispatcher's object on first use.

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "src/records/library/user_games_tree_panel_controller.h"
#include "src/records/records_runtime.h"

namespace qm {

class LibraryRecordsRuntime final : public RecordsRuntime {
 public:
  bool IsPanelOpen() const override;
  void OpenPanel(DispatcherScript& disp, UserGamesPanelRequest request) override;
  void ClosePanel() override;
  void RequestConfirm(DispatcherScript& disp, std::string message, std::function<void()> onYes) override;
  void ForceHideForQuit() override;
  void RefreshLocalizedUi() override;

  // The panel under `disp`'s object, made and initialised when missing.
  UserGamesTreePanelController& EnsureUserGamesPanel(DispatcherScript& disp);
  UserGamesTreePanelController* Panel() const { return panel.get(); }

 private:
  eng::Handle<UserGamesTreePanelController> panel;
};

}  // namespace qm
