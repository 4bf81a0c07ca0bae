#include "src/online/ui/online_stand_in.h"

#include "engine/core/log.h"
#include "src/foundation/installation_services.h"
#include "src/online/ui/login_profile_controller_script.h"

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

class PlaceholderName final : public IAnonymousNamePresenter {
 public:
  eng::Routine RunUntilRegistered() override {
    const std::string name = "Player" + AnonymousUserService::EnsureInstallationId().substr(0, 4);
    AnonymousUserService::ApplyRegistration(name, name);
    eng::Log::Info("Startup: anonymous name registered (stand-in).");
    co_await eng::NextFrame();
  }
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
                                                                                   DispatcherScript&,
                                                                                   eng::Component&) {
  return std::make_unique<PlaceholderName>();
}

}  // namespace qm
