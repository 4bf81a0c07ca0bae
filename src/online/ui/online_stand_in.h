#pragma once

// What the online subsystem provides so far: no server and no account session (the seam's base),
// the plain account screen, which stays hidden, and first-run steps that resolve on their own
// after a frame: the device agreement is accepted, the online-required wait ends, and the
// anonymous identity is registered under a placeholder name.

#include "src/foundation/online_services.h"

namespace qm {

class OnlineStandIn final : public OnlineServices {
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
