/*
 * Keeps one process-wide view of whether the game server answers, and tells subscribers when it
 * changes. A monitor routine on the host component awaits Probe in a loop, and ProbeNow starts an
 * extra Probe on the same host. Each finished probe updates the shared failure count and passes
 * its verdict to SetOnlineState, which raises the signal. StartMonitoring has to come before
 * ProbeNow, which does nothing without a host.
 */
#include "src/online/vestro_connectivity_service.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/http_client.h"
#include "src/online/vestro_api_config.h"

namespace qm {

namespace {

struct State {
  bool isOnline = false;
  int consecutiveFailures = 0;
  // A handle rather than a raw pointer: get() gives null once the component is destroyed, so the
  // calls below check it each time.
  eng::Handle<eng::Component> host;
  eng::RoutineHandle monitor;
};

State& TheState() {
  static State state;
  return state;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  // Without this check the unsigned subtraction below would wrap round for a text shorter than the
  // suffix.
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(tail[i]) != lower(suffix[i])) return false;
  }
  return true;
}

}  // namespace

bool VestroConnectivityService::IsOnline() { return TheState().isOnline; }

int VestroConnectivityService::ConsecutiveFailures() { return TheState().consecutiveFailures; }

eng::Signal<bool>& VestroConnectivityService::OnlineStateChanged() {
  static eng::Signal<bool> signal;
  return signal;
}

std::string VestroConnectivityService::HealthCheckUrl() {
  const std::string& base = VestroAPIConfig::BaseUrl();
  if (EndsWithIgnoringCase(base, "/api/v1")) return base.substr(0, base.size() - 7) + "/health";
  std::string_view trimmed = base;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  return std::string(trimmed) + "/../health";
}

void VestroConnectivityService::SetOnlineState(bool online, bool force) {
  State& state = TheState();
  // With force set, subscribers get the event even when the state is the same; the log line still
  // needs a real change.
  if (!force && online == state.isOnline) return;
  const bool changed = online != state.isOnline;
  state.isOnline = online;
  if (changed) {
    eng::Log::Info(online ? "Connectivity: the game server is online." : "Connectivity: the game server is offline.");
  }
  OnlineStateChanged().Emit(online);
}

eng::Routine VestroConnectivityService::Probe() {
  bool success = false;
  if (eng::Application::internetReachability() != eng::NetworkReachability::NotReachable) {
    eng::HttpRequestSpec spec;
    spec.url = HealthCheckUrl();
    spec.timeoutSeconds = ProbeTimeoutSeconds;
    spec.connectTimeoutSeconds = ProbeTimeoutSeconds;
    // The probe reads no body; a small cap keeps a strange answer cheap.
    spec.maxResponseBytes = 64 * 1024;
    // The routine's frame owns the request, so the raw pointer in the wait condition stays valid
    // for as long as the routine waits.
    auto request = std::make_unique<eng::HttpRequest>(std::move(spec));
    co_await eng::WaitUntil([r = request.get()] { return r->IsDone(); });
    const eng::HttpResult& result = request->Result();
    success = result.transportOk && result.status >= 200 && result.status < 300;
  }
  State& state = TheState();
  if (success) {
    state.consecutiveFailures = 0;
    SetOnlineState(true);
  } else {
    ++state.consecutiveFailures;
    // While online, the first failure gives 1 >= 2 and changes nothing; the second gives 2 >= 2
    // and goes offline. When already offline the call returns early without an event.
    if (!state.isOnline || state.consecutiveFailures >= FailuresBeforeOffline) SetOnlineState(false);
  }
}

eng::Routine VestroConnectivityService::MonitorRoutine() {
  co_await Probe();
  for (;;) {
    // The wait starts after the previous probe has ended, so the period is the interval plus the
    // time the probe took.
    co_await eng::WaitForSecondsRealtime(PollIntervalSeconds);
    co_await Probe();
  }
}

void VestroConnectivityService::StartMonitoring(eng::Component* host) {
  if (!host) return;
  State& state = TheState();
  // Stops the old loop first, so a second start replaces the rhythm instead of adding another one.
  if (eng::Component* previous = state.host.get()) previous->StopRoutine(state.monitor);
  state.host = host;
  state.monitor = host->StartRoutine(MonitorRoutine());
}

void VestroConnectivityService::StopMonitoring() {
  State& state = TheState();
  if (eng::Component* host = state.host.get()) host->StopRoutine(state.monitor);
  // Clearing the host also turns ProbeNow off. The last online state and the failure count stay as
  // they were.
  state.host = nullptr;
  state.monitor = eng::RoutineHandle();
}

void VestroConnectivityService::ProbeNow() {
  if (eng::Component* host = TheState().host.get()) host->StartRoutine(Probe());
}

void VestroConnectivityService::ResetForTests() {
  StopMonitoring();
  State& state = TheState();
  // Written directly rather than through SetOnlineState, so subscribers hear nothing of the reset.
  state.isOnline = false;
  state.consecutiveFailures = 0;
}

}  // namespace qm
