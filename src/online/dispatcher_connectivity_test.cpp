// The connectivity monitor as the application runs it: started by the root dispatcher when
// start-up completes, probing on its real-time rhythm, and its events reaching the dispatcher.
#include <gtest/gtest.h>

#include "engine/platform/scene_templates.h"
#include "engine/ui/ui_system.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/user_conf.h"
#include "src/online/vestro_online_services.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/shell_scene.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;

class DispatcherConnectivityTest : public testing::OnlineTest {
 public:
  DispatcherConnectivityTest() {
    eng::UiSystem::Install();
    InstallPuzzleNumberRules();
    OnlineServices::Install(&online);
    FirstRunLanguageService::MarkSelected();
    UserConf::ResetInstance();
    DispatcherScript::ResetForTests();
  }
  ~DispatcherConnectivityTest() override {
    eng::SceneTemplates::Clear();
    DispatcherScript::ResetForTests();
    UserConf::ResetInstance();
    OnlineServices::Install(nullptr);
  }
  int Probes() {
    int count = 0;
    for (const auto& request : server.Hooks().Requests()) count += request.path == "/health";
    return count;
  }
  VestroOnlineServices online;
};

TEST_F(DispatcherConnectivityTest, DispatcherRunsTheMonitorAfterStartup) {
  DispatcherScript* disp = BuildShellScene();
  ASSERT_TRUE(FramesUntil([&] { return disp->IsStartupComplete(); }));
  ASSERT_TRUE(FramesUntil([] { return VestroConnectivityService::IsOnline(); }));
  // The start-up's own reachability check may have probed already.
  const int base = Probes();
  EXPECT_GE(base, 1);

  server.Hooks().Script("GET", "/health", ScriptedReply::Answer(500, "{}"));
  const double onlineAt = eng::Time::realtimeSinceStartup();
  ASSERT_TRUE(FramesUntil([] { return !VestroConnectivityService::IsOnline(); }, 20));
  EXPECT_EQ(Probes(), base + 2);
  // The second failed probe comes a whole interval after the first.
  EXPECT_GE(eng::Time::realtimeSinceStartup() - onlineAt, VestroConnectivityService::PollIntervalSeconds);

  // The application regains focus: one probe at once, outside the rhythm.
  server.Hooks().ClearScripts();
  disp->OnApplicationFocus(true);
  ASSERT_TRUE(FramesUntil([] { return VestroConnectivityService::IsOnline(); }));
  EXPECT_EQ(Probes(), base + 3);
  EXPECT_LT(eng::Time::realtimeSinceStartup() - onlineAt, 3 * VestroConnectivityService::PollIntervalSeconds);

  eng::Destroy(disp->gameObject());
  harness.StepFrames(static_cast<int>(VestroConnectivityService::PollIntervalSeconds * 60) * 2);
  EXPECT_EQ(Probes(), base + 3);
}

}  // namespace
}  // namespace qm
