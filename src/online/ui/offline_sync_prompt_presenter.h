#pragma once

// Asked once per run when a logged-in player's server is back and changes made offline wait:
// Yes uploads the device's offline copy to the account, No drops it and takes the account's data
// from the server. The answers run on the dispatcher; the panel closes when the chosen one ends.

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/online/ui/overlay_panel_frame.h"

namespace eng {
class Button;
class Component;
class GameObject;
class RectTransform;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;
class KolvuDialogInputScope;

class OfflineSyncPromptPresenter final : public IOfflineSyncPromptPresenter, private OverlayPresenter {
 public:
  static constexpr float BodyMinHeightPercent = 22;

  OfflineSyncPromptPresenter(eng::RectTransform* parent, eng::Component* host, DispatcherScript& dispatcher)
      : OverlayPresenter(parent), host(host), dispatcher(&dispatcher) {}

  void EnsureBuilt() override;
  eng::Routine RunUntilResolved() override;
  void RefreshLocalizedLabels();
  void OnYes();
  void OnNo();

  eng::GameObject* Panel() const { return frame.Root; }
  eng::Button* YesButton() const { return yesButton; }
  eng::Button* NoButton() const { return noButton; }
  KolvuDialogInputScope* InputScope() const { return inputScope; }
  bool WasAccepted() const { return accepted; }

 private:
  void BuildPanel();
  void LayOutRows() override;
  void OnScreenResized() override;
  eng::Routine YesRoutine();
  eng::Routine NoRoutine();
  // The answer's routine on the host; a press while one runs does nothing.
  void Answer(eng::Routine (OfflineSyncPromptPresenter::*routine)());

  eng::Component* host = nullptr;
  DispatcherScript* dispatcher = nullptr;
  eng::UiText* bodyLabel = nullptr;
  eng::RectTransform* buttonRow = nullptr;
  eng::Button* yesButton = nullptr;
  eng::Button* noButton = nullptr;
  bool resolved = false;
  bool accepted = false;
  bool answering = false;
};

}  // namespace qm
