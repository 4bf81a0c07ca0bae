#pragma once

// Holds the start-up while a player without an account needs the server and it cannot be reached:
// it starts the connectivity monitor, offers a retry that probes once more, and closes by itself
// as soon as the server answers. It cannot be dismissed.

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/online/ui/overlay_panel_frame.h"

namespace eng {
class Button;
class GameObject;
class RectTransform;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class KolvuDialogInputScope;

class OnlineRequiredOverlayPresenter final : public IOnlineRequiredPresenter, private OverlayPresenter {
 public:
  OnlineRequiredOverlayPresenter(eng::RectTransform* parent, DispatcherScript& disp)
      : OverlayPresenter(parent), disp(&disp) {}

  void EnsureBuilt();
  eng::Routine RunUntilOnline() override;
  void RefreshLocalizedLabels() override;
  void OnRetry();

  eng::GameObject* Root() const { return frame.Root; }
  eng::Button* RetryButton() const { return retryButton; }
  KolvuDialogInputScope* InputScope() const { return inputScope; }

 private:
  void BuildUi();
  float RatioPercent() const override;
  void LayOutRows() override;

  DispatcherScript* disp = nullptr;
  eng::UiText* titleLabel = nullptr;
  eng::UiText* bodyLabel = nullptr;
  eng::Button* retryButton = nullptr;
  bool resolved = false;
};

}  // namespace qm
