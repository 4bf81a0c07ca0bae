#include "app/scene.h"

#include "app/options.h"
#include "engine/ui/ui_demo.h"

namespace qm {

void BuildScene(const AppOptions& options) {
  if (options.uiDemo) eng::BuildUiDemo();
}

}  // namespace qm
