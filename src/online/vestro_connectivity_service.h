#pragma once

// Whether the game server can be reached now, from its health probe: a probe at once and then one
// every 30 s of real time while monitoring, plus probes on demand. Online -> offline at the second
// failed probe in a row; offline -> online at the first good one. The event is raised only on a
// change.

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"

namespace qm {

class VestroConnectivityService {
 public:
  static constexpr int ProbeTimeoutSeconds = 5;
  static constexpr double PollIntervalSeconds = 30.0;
  static constexpr int FailuresBeforeOffline = 2;

  static bool IsOnline();
  static std::string HealthCheckUrl();
  static eng::Signal<bool>& OnlineStateChanged();

  static void StartMonitoring(eng::Component* host);
  static void StopMonitoring();
  static void ProbeNow();

  // One probe; ends when its outcome is counted.
  static eng::Routine Probe();
  static int ConsecutiveFailures();
  // Tests: offline, no host, no monitor, no failures (subscribers stay).
  static void ResetForTests();

 private:
  static void SetOnlineState(bool online, bool force = false);
  static eng::Routine MonitorRoutine();
};

}  // namespace qm
