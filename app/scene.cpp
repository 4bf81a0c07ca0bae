/*
 * Chooses between the engine's widget demo, which needs no game subsystems, and the shell scene,
 * built after they are installed.
 */
#include "app/scene.h"

#include "app/options.h"
#include "app/services.h"
#include "engine/ui/ui_demo.h"
#include "src/shell/shell_scene.h"

namespace qm {

void BuildScene(const AppOptions& options) {
  if (options.uiDemo) {
    eng::BuildUiDemo();
    return;
  }
  InstallSubsystems();
  BuildShellScene();
}

}  // namespace qm
