#include "src/tutorial/tutorial_session_controller.h"

#include "engine/core/log.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"

namespace qm {

TutorialSessionController* TutorialSessionController::EnsureOn(DispatcherScript& dispatcher) {
  auto* session = dispatcher.gameObject()->GetOrAddComponent<TutorialSessionController>();
  session->disp = &dispatcher;
  return session;
}

eng::Routine TutorialSessionController::StartTutorialRoutine(std::string name) {
  eng::Log::Info("TutorialSessionController: tutorial \"" + (name.empty() ? std::string("START") : name) +
                 "\" is not available offline.");
  active = false;
  co_return;
}

bool TutorialSessionController::TryGetRecValTarget(int& x, int& y) const {
  x = 0;
  y = 0;
  return false;
}

void TutorialSessionController::Stop() {
  active = false;
  if (!disp) return;
  if (disp->GameControllerSCR) disp->GameControllerSCR->SetPlayFieldUserGesturesAllowed(true);
  if (disp->TutorialSession == this) disp->TutorialSession = nullptr;
}

}  // namespace qm
