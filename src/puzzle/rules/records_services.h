#pragma once

// The seam to the game-records, sharing and library subsystem: the solve archive and the saved-games
// library panel that the main menu owns. Its implementation is installed at start-up (app/); with
// nothing installed the archive post ends at once and there is no panel.

#include <cstdint>

#include "engine/core/routine.h"
#include "src/foundation/service_slot.h"

namespace qm {

class Game;

class RecordsServices : public ServiceSlot<RecordsServices> {
 public:
  virtual ~RecordsServices() = default;

  // GameArchiveClient.PostSolveRoutine: posts a solved game with its solution's complexity; only
  // logs failures.
  virtual eng::Routine PostSolveRoutine(Game game, int32_t solutionValue);

  // ---- library panel (UserGamesTreePanelController) ----
  virtual bool IsPanelOpen() const { return false; }
  // Ends any drag transfer and hides the panel at once.
  virtual void ForceHideForQuit() {}
  virtual void RefreshLocalizedUi() {}
};

}  // namespace qm
