/*
 * Obtains the tutorial session for the dispatcher and remembers it by handle; the freeze answer is
 * that session's active flag, or false when the handle yields none.
 */
#include "src/tutorial/tutorial_stand_in.h"

#include "src/tutorial/tutorial_session_controller.h"

namespace qm {

ITutorialSession* TutorialStandIn::EnsureOn(DispatcherScript& disp) {
  TutorialSessionController* controller = TutorialSessionController::EnsureOn(disp);
  session = eng::Handle<TutorialSessionController>(controller);
  return controller;
}

bool TutorialStandIn::ShouldFreeze() const {
  const TutorialSessionController* controller = session.get();
  return controller && controller->active;
}

}  // namespace qm
