#pragma once

// What the tutorial subsystem provides so far: the plain session, which cannot load a program and
// so ends every start at once, inactive.

#include "engine/core/handle.h"
#include "src/puzzle/rules/tutorial_services.h"

namespace qm {

class TutorialSessionController;

class TutorialStandIn final : public TutorialServices {
 public:
  ITutorialSession* EnsureOn(DispatcherScript& disp) override;
  bool ShouldFreeze() const override;

 private:
  eng::Handle<TutorialSessionController> session;
};

}  // namespace qm
