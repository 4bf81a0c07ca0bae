/*
 * Puts the tutorial session component on the dispatcher and keeps a handle to it, so the freeze
 * question can later be answered without the dispatcher.
 */
#include "src/tutorial/tutorial_runtime.h"

#include "src/tutorial/tutorial_command_machine.h"
#include "src/tutorial/tutorial_session_controller.h"

namespace qm {

ITutorialSession* TutorialRuntime::EnsureOn(DispatcherScript& disp) {
  TutorialSessionController* controller = TutorialSessionController::EnsureOn(&disp);
  session = eng::Handle<TutorialSessionController>(controller);
  return controller;
}

bool TutorialRuntime::ShouldFreeze() const { return TutorialGameLogicFreeze::ShouldFreeze(session.get()); }

}  // namespace qm
