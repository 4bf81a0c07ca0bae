#pragma once

// What the bars subsystem provides so far: the plain upper menu. No target, message or awards bar,
// no sessions and no mailbox yet; everything else answers as the seam's base.

#include "engine/core/handle.h"
#include "src/puzzle/rules/bars_services.h"

namespace qm {

class UpperMenuControllerScript;

class BarsStandIn final : public BarsServices {
 public:
  IUpperMenuController* AddUpperMenuController(eng::GameObject& go) override;
  // The upper menu's refresh, which applies the level defaults.
  void RefreshLevelInfo() override;

 private:
  eng::Handle<UpperMenuControllerScript> upperMenu;
};

}  // namespace qm
