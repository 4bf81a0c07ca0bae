#include "app/scene.h"

#include "app/options.h"
#include "engine/ui/ui_demo.h"
#include "src/bars/upper_menu_controller_script.h"
#include "src/online/ui/login_profile_controller_script.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/shell_scene.h"
#include "src/shell/shell_services.h"
#include "src/tutorial/tutorial_session_controller.h"

namespace qm {
namespace {

// What the subsystems above the shell provide so far: the tutorial session; the rest stays offline.
class AppShellServices final : public OfflineShellServices {
 public:
  ITutorialSession* EnsureTutorialSession(DispatcherScript& disp) override {
    return TutorialSessionController::EnsureOn(disp);
  }
};

}  // namespace

void BuildScene(const AppOptions& options) {
  if (options.uiDemo) {
    eng::BuildUiDemo();
    return;
  }
  static AppShellServices services;
  ShellServices::Install(&services);
  BuildShellScene([](eng::GameObject& root) {
    root.FindChild("UpperMenuController")->AddComponent<UpperMenuControllerScript>();
    root.FindChild("LoginProfileController")->AddComponent<LoginProfileControllerScript>();
  });
}

}  // namespace qm
