#pragma once

// The name a player without an account plays under: asked at the first start (and whenever the
// server no longer knows this installation), checked on the device, then registered with the
// server, which answers with the player's unique long name and total score. It stays until a name
// is registered.

#include <cstdint>

#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/online/ui/overlay_panel_frame.h"

namespace eng {
class Button;
class Component;
class GameObject;
class InputField;
class RectTransform;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class KolvuDialogInputScope;

class AnonymousNameOverlayPresenter final : public IAnonymousNamePresenter, private OverlayPresenter {
 public:
  static constexpr eng::Color ErrorColor{0.85f, 0.2f, 0.2f, 1};

  AnonymousNameOverlayPresenter(eng::RectTransform* parent, DispatcherScript& disp, eng::Component& host)
      : OverlayPresenter(parent), disp(&disp), host(&host) {}

  void EnsureBuilt();
  eng::Routine RunUntilRegistered() override;
  void RefreshLocalizedLabels() override;
  void OnConfirmClicked();

  eng::GameObject* Root() const { return frame.Root; }
  eng::InputField* NameInput() const { return nameInput; }
  eng::Button* ConfirmButton() const { return confirmButton; }
  eng::UiText* ErrorLabel() const { return errorLabel; }
  KolvuDialogInputScope* InputScope() const { return inputScope; }
  bool IsSubmitting() const { return submitting; }

 private:
  void BuildUi();
  float RatioPercent() const override;
  void LayOutRows() override;
  eng::Routine SubmitRoutine();
  void ShowError(const std::string& text);

  DispatcherScript* disp = nullptr;
  eng::Component* host = nullptr;
  eng::UiText* titleLabel = nullptr;
  eng::UiText* hintLabel = nullptr;
  eng::UiText* errorLabel = nullptr;
  eng::InputField* nameInput = nullptr;
  eng::Button* confirmButton = nullptr;
  bool resolved = false;
  bool submitting = false;
  eng::Subscription submitSubscription;
};

}  // namespace qm
