#pragma once

// The online subsystem as far as it is built, with the account screen, and first-run steps
// without screens: the device agreement is accepted, the online-required wait
// ends after a frame, and the anonymous identity is registered with the server under the stored
// short name or a placeholder (only locally while the server is unreachable).

#include "src/online/vestro_online_services.h"

namespace qm {

class OnlineStandIn final : public VestroOnlineServices {
 public:
  ILoginProfileController* AddLoginProfileController(eng::GameObject& go) override;
  std::unique_ptr<IDeviceAgreementPresenter> CreateDeviceAgreementPresenter(eng::RectTransform*,
                                                                            std::function<std::string()>,
                                                                            std::function<void()>) override;
  std::unique_ptr<IOnlineRequiredPresenter> CreateOnlineRequiredPresenter(eng::RectTransform*,
                                                                        DispatcherScript&) override;
  std::unique_ptr<IAnonymousNamePresenter> CreateAnonymousNamePresenter(eng::RectTransform*, DispatcherScript&,
                                                                      eng::Component&) override;
};

}  // namespace qm
