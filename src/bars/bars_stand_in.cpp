#include "src/bars/bars_stand_in.h"

#include "src/bars/upper_menu_controller_script.h"

namespace qm {

IUpperMenuController* BarsStandIn::AddUpperMenuController(eng::GameObject& go) {
  auto* script = go.AddComponent<UpperMenuControllerScript>();
  upperMenu = eng::Handle<UpperMenuControllerScript>(script);
  return script;
}

void BarsStandIn::RefreshLevelInfo() {
  if (UpperMenuControllerScript* script = upperMenu.get()) {
    script->RefreshLevelInfo();
  } else {
    BarsServices::RefreshLevelInfo();
  }
}

}  // namespace qm
