/*
 * Creates the concrete online screens and hands them out through their interfaces. The presenters
 * are returned as unique_ptr, so the caller owns them, while the login controller is a component
 * added to the given object. The three start-up overlays are built inside their factory methods;
 * the sync prompt is left unbuilt until it is run.
 */
#include "src/online/ui/online_runtime.h"

#include <memory>

#include "src/online/ui/anonymous_name_overlay_presenter.h"
#include "src/online/ui/device_agreement_overlay_presenter.h"
#include "src/online/ui/login_profile_controller_script.h"
#include "src/online/ui/offline_sync_prompt_presenter.h"
#include "src/online/ui/online_required_overlay_presenter.h"

namespace qm {

ILoginProfileController* OnlineRuntime::AddLoginProfileController(eng::GameObject& go) {
  return go.AddComponent<LoginProfileControllerScript>();
}

std::unique_ptr<IDeviceAgreementPresenter> OnlineRuntime::CreateDeviceAgreementPresenter(
    eng::RectTransform* parent, std::function<std::string()> language, std::function<void()> onCancel) {
  // `language` and `onCancel` are moved into the presenter and must not be used here afterwards.
  auto presenter = std::make_unique<DeviceAgreementOverlayPresenter>(parent, std::move(language), nullptr,
                                                                     std::move(onCancel));
  presenter->EnsureBuilt();
  return presenter;
}

std::unique_ptr<IOnlineRequiredPresenter> OnlineRuntime::CreateOnlineRequiredPresenter(eng::RectTransform* parent,
                                                                                     DispatcherScript& disp) {
  auto presenter = std::make_unique<OnlineRequiredOverlayPresenter>(parent, disp);
  // RunUntilOnline calls EnsureBuilt again, which does nothing once the panel stands and makes a
  // new attempt if this one failed.
  presenter->EnsureBuilt();
  return presenter;
}

std::unique_ptr<IAnonymousNamePresenter> OnlineRuntime::CreateAnonymousNamePresenter(eng::RectTransform* parent,
                                                                                   DispatcherScript& disp,
                                                                                   eng::Component& host) {
  auto presenter = std::make_unique<AnonymousNameOverlayPresenter>(parent, disp, host);
  presenter->EnsureBuilt();
  return presenter;
}

std::unique_ptr<IOfflineSyncPromptPresenter> OnlineRuntime::CreateOfflineSyncPrompt(eng::RectTransform* parent,
                                                                                   eng::Component* host,
                                                                                   DispatcherScript& disp) {
  // The prompt stores `host` and `disp` as plain pointers, so both must outlive it.
  // RunUntilResolved builds the panel on first use.
  return std::make_unique<OfflineSyncPromptPresenter>(parent, host, disp);
}

}  // namespace qm
