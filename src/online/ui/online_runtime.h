#pragma once

// The online subsystem behind its seam: the real services, the account screen, the first-run
// overlays (device agreement, online required, anonymous name) and the offline sync prompt.

#include "src/online/vestro_online_services.h"

namespace qm {

class OnlineRuntime final : public VestroOnlineServices {
 public:
  ILoginProfileController* AddLoginProfileController(eng::GameObject& go) override;
  std::unique_ptr<IDeviceAgreementPresenter> CreateDeviceAgreementPresenter(eng::RectTransform*,
                                                                            std::function<std::string()>,
                                                                            std::function<void()>) override;
  std::unique_ptr<IOnlineRequiredPresenter> CreateOnlineRequiredPresenter(eng::RectTransform*,
                                                                        DispatcherScript&) override;
  std::unique_ptr<IAnonymousNamePresenter> CreateAnonymousNamePresenter(eng::RectTransform*, DispatcherScript&,
                                                                      eng::Component&) override;
  std::unique_ptr<IOfflineSyncPromptPresenter> CreateOfflineSyncPrompt(eng::RectTransform*, eng::Component*,
                                                                      DispatcherScript&) override;
};

}  // namespace qm
