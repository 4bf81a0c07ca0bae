#pragma once

// The guided tutorial behind its seam: the session component on the dispatcher, and the rules
// engine's freeze while that session is active.

#include "engine/core/handle.h"
#include "src/puzzle/rules/tutorial_services.h"

namespace qm {

class TutorialSessionController;

class TutorialRuntime final : public TutorialServices {
 public:
  ITutorialSession* EnsureOn(DispatcherScript& disp) override;
  bool ShouldFreeze() const override;

 private:
  eng::Handle<TutorialSessionController> session;
};

}  // namespace qm
