#include "src/online/ui/online_stand_in.h"

#include <memory>

#include "engine/core/log.h"
#include "src/foundation/installation_services.h"
#include "src/online/account_flows.h"
#include "src/online/ui/login_profile_controller_script.h"
#include "src/shell/dispatcher_script.h"

namespace qm {
namespace {

class AutoAcceptDeviceAgreement final : public IDeviceAgreementPresenter {
 public:
  eng::Routine RunUntilResolved() override {
    DeviceAgreementService::AcceptLocally(DeviceAgreementService::CurrentVersion);
    accepted = true;
    eng::Log::Info("Startup: device agreement accepted (stand-in).");
    co_await eng::NextFrame();
  }
  bool Accepted() const override { return accepted; }

 private:
  bool accepted = false;
};

class NoOnlineWait final : public IOnlineRequiredPresenter {
 public:
  eng::Routine RunUntilOnline() override { co_await eng::NextFrame(); }
};

// Registers the stored short name, or a placeholder, with the server. Until the online-required
// overlay exists, a start without the server registers the placeholder locally; the server, once
// reachable, does not know it and the next start registers it for real.
class PlaceholderName final : public IAnonymousNamePresenter {
 public:
  explicit PlaceholderName(DispatcherScript& disp) : disp(disp) {}

  eng::Routine RunUntilRegistered() override {
    std::string name = AnonymousUserService::ShortName();
    if (name.empty() || failures > 0) name = "Player" + AnonymousUserService::EnsureInstallationId().substr(0, 4);
    if (!OnlineServices::Current().IsOnline()) {
      AnonymousUserService::ApplyRegistration(name, name);
      eng::Log::Info("AnonymousName: kept locally until the server is reachable.");
      eng::Log::Info("Startup: anonymous name registered (stand-in).");
      co_await eng::NextFrame();
      co_return;
    }
    auto registered = std::make_shared<bool>(false);
    // Named, not built in the co_await expression (GCC 12 destroys such temporaries twice).
    const std::function<void(bool)> keep = [registered](bool ok) { *registered = ok; };
    co_await AccountFlows::RegisterAnonymousRoutine(&disp, disp.MyUserConf, name, keep);
    if (*registered) {
      eng::Log::Info("Startup: anonymous name registered (stand-in).");
      co_return;
    }
    // The start-up asks again; a refusing server is not asked every frame.
    ++failures;
    eng::Log::Warning("Startup: anonymous name registration failed; trying again shortly.");
    co_await eng::WaitForSecondsRealtime(RetrySeconds);
  }

 private:
  static constexpr double RetrySeconds = 2.0;
  DispatcherScript& disp;
  int failures = 0;
};

}  // namespace

ILoginProfileController* OnlineStandIn::AddLoginProfileController(eng::GameObject& go) {
  return go.AddComponent<LoginProfileControllerScript>();
}

std::unique_ptr<IDeviceAgreementPresenter> OnlineStandIn::CreateDeviceAgreementPresenter(
    eng::RectTransform*, std::function<std::string()>, std::function<void()>) {
  return std::make_unique<AutoAcceptDeviceAgreement>();
}

std::unique_ptr<IOnlineRequiredPresenter> OnlineStandIn::CreateOnlineRequiredPresenter(eng::RectTransform*,
                                                                                     DispatcherScript&) {
  return std::make_unique<NoOnlineWait>();
}

std::unique_ptr<IAnonymousNamePresenter> OnlineStandIn::CreateAnonymousNamePresenter(eng::RectTransform*,
                                                                                   DispatcherScript& disp,
                                                                                   eng::Component&) {
  return std::make_unique<PlaceholderName>(disp);
}

}  // namespace qm
