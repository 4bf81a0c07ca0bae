/*
 * Drives the connectivity service against a local test server whose /health answers can be
 * scripted, stepping frames until the expected probes have been made. The fixture records each
 * raised event in order, so a test can check both the current state and the exact history. Probes
 * are counted from the requests the server saw, which also shows when none was sent.
 */
#include "src/online/vestro_connectivity_service.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;

class VestroConnectivityServiceTest : public testing::OnlineTest {
 public:
  VestroConnectivityServiceTest() {
    // The handler writes into this fixture, so the subscription is kept as a member and goes away
    // with it.
    subscription = VestroConnectivityService::OnlineStateChanged().Connect([this](bool online) { events.push_back(online); });
  }
  int Probes() {
    int count = 0;
    // Adds the comparison result as 0 or 1, so requests to other paths don't count.
    for (const auto& request : server.Hooks().Requests()) count += request.path == "/health";
    return count;
  }
  // Steps frames until the server has seen `probes` health requests and their outcome is counted.
  bool UntilProbes(int probes) {
    // The server sees a request before the client has its answer, so the second wait lets the
    // running requests finish before a test looks at the state.
    return FramesUntil([&] { return Probes() >= probes; }, 20) &&
           FramesUntil([&] { return eng::HttpClient::RunningCount() == 0; }, 10);
  }

  std::vector<bool> events;
  eng::Subscription subscription;
};

TEST_F(VestroConnectivityServiceTest, HealthAddressFromTheBaseUrl) {
  struct Case {
    const char* base;
    const char* health;
  };
  // Only the /api/v1 ending, in either case, is cut off; other addresses keep their path and get
  // "/../health" appended.
  for (const Case& c : std::vector<Case>{{"https://h.example/api/v1", "https://h.example/health"},
                                         {"https://h.example/API/V1", "https://h.example/health"},
                                         {"https://h.example/api/v2", "https://h.example/api/v2/../health"},
                                         {"https://h.example", "https://h.example/../health"}}) {
    VestroAPIConfig::Reset();
    VestroAPIConfig::ApplyText(std::string("API_BASE_URL=") + c.base);
    EXPECT_EQ(VestroConnectivityService::HealthCheckUrl(), c.health) << c.base;
  }
}

TEST_F(VestroConnectivityServiceTest, OfflineAtTheSecondFailureOnlineAtTheFirstSuccess) {
  // With game time frozen, a wait on scaled time would never end, so further probes prove that the
  // interval uses real time.
  eng::Time::SetTimeScale(0);  // the rhythm is real time
  VestroConnectivityService::StartMonitoring(host);
  ASSERT_TRUE(UntilProbes(1));
  EXPECT_EQ(events, std::vector<bool>{true});
  const double firstProbeAt = eng::Time::realtimeSinceStartup();

  // The script stays in force until ClearScripts, so probes 2, 3 and 4 all get the 503.
  server.Hooks().Script("GET", "/health", ScriptedReply::Answer(503, "{}"));
  ASSERT_TRUE(UntilProbes(2));
  EXPECT_GE(eng::Time::realtimeSinceStartup() - firstProbeAt, VestroConnectivityService::PollIntervalSeconds);
  EXPECT_TRUE(VestroConnectivityService::IsOnline());  // one failure changes nothing
  EXPECT_EQ(events, std::vector<bool>{true});
  ASSERT_TRUE(UntilProbes(3));
  EXPECT_FALSE(VestroConnectivityService::IsOnline());
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  ASSERT_TRUE(UntilProbes(4));  // still failing while offline: nothing raised
  EXPECT_EQ(events, (std::vector<bool>{true, false}));

  server.Hooks().ClearScripts();
  ASSERT_TRUE(UntilProbes(5));
  EXPECT_TRUE(VestroConnectivityService::IsOnline());
  EXPECT_EQ(events, (std::vector<bool>{true, false, true}));
  const double fifthProbeAt = eng::Time::realtimeSinceStartup();
  // From the first probe to the fifth there are four intervals, 4 * 30 = 120 seconds, with 2
  // seconds to spare for the requests themselves.
  EXPECT_LT(fifthProbeAt - firstProbeAt, 4 * VestroConnectivityService::PollIntervalSeconds + 2);
  eng::Time::SetTimeScale(1);
}

TEST_F(VestroConnectivityServiceTest, OneFailureBetweenSuccessesRaisesNothing) {
  VestroConnectivityService::StartMonitoring(host);
  ASSERT_TRUE(UntilProbes(1));
  server.Hooks().Script("GET", "/health", ScriptedReply::Close());
  VestroConnectivityService::ProbeNow();
  ASSERT_TRUE(UntilProbes(2));
  // The count stands at 1, below the limit of 2, so the service is still online; the next good
  // probe sets it back to 0.
  EXPECT_EQ(VestroConnectivityService::ConsecutiveFailures(), 1);
  server.Hooks().ClearScripts();
  VestroConnectivityService::ProbeNow();
  ASSERT_TRUE(UntilProbes(3));
  EXPECT_EQ(VestroConnectivityService::ConsecutiveFailures(), 0);
  EXPECT_EQ(events, std::vector<bool>{true});
}

TEST_F(VestroConnectivityServiceTest, NoReachabilityCountsAsFailureWithoutARequest) {
  eng::Application::SetInternetReachability(eng::NetworkReachability::NotReachable);
  VestroConnectivityService::StartMonitoring(host);
  harness.StepFrames(3);
  EXPECT_EQ(Probes(), 0);
  EXPECT_EQ(VestroConnectivityService::ConsecutiveFailures(), 1);
  // The service starts offline, so a failure is no change and raises nothing.
  EXPECT_TRUE(events.empty());
}

TEST_F(VestroConnectivityServiceTest, ProbeNowNeedsAHostAndMonitoringRunsOnce) {
  // No monitoring has been started, so there is no host to run the probe on.
  VestroConnectivityService::ProbeNow();
  harness.StepFrames(30);
  EXPECT_EQ(Probes(), 0);
  VestroConnectivityService::StartMonitoring(host);
  VestroConnectivityService::StartMonitoring(host);
  ASSERT_TRUE(UntilProbes(2));
  // Two immediate probes (one per start), then one rhythm.
  harness.StepFrames(static_cast<int>(VestroConnectivityService::PollIntervalSeconds * 60) + 5);
  ASSERT_TRUE(FramesUntil([] { return eng::HttpClient::RunningCount() == 0; }));
  // Had the first loop survived the second start, both would have probed again and the count would
  // be 4.
  EXPECT_EQ(Probes(), 3);
  VestroConnectivityService::StopMonitoring();
  harness.StepFrames(static_cast<int>(VestroConnectivityService::PollIntervalSeconds * 60) + 5);
  // A whole further interval without a new request shows that the loop has ended.
  EXPECT_EQ(Probes(), 3);
}

}  // namespace
}  // namespace qm
