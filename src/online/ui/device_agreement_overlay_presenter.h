#pragma once

// The device agreement: at the first start and after every new agreement version, the licence
// agreement and the privacy notice, linked from a short legal text, with Agree and Cancel. Agreeing
// stores the version on the device; cancelling (also by Escape) runs the cancel action, which quits.
// The links open the documents shipped with the app in its document viewer.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/event_system.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/online/ui/overlay_panel_frame.h"

namespace eng {
class Button;
class RectTransform;
class ScrollRect;
class UiText;
}  // namespace eng

namespace qm {

class KolvuDialogInputScope;

class DeviceAgreementOverlayPresenter final : public IDeviceAgreementPresenter, private OverlayPresenter {
 public:
  // Opens the link under a tap; a drag that starts on the text scrolls the body.
  class LegalBodyLinkHandler final : public eng::Component,
                                     public eng::IPointerClickHandler,
                                     public eng::IBeginDragHandler,
                                     public eng::IDragHandler,
                                     public eng::IEndDragHandler {
   public:
    void OnPointerClick(eng::PointerEventData& eventData) override;
    void OnBeginDrag(eng::PointerEventData& eventData) override;
    void OnDrag(eng::PointerEventData& eventData) override;
    void OnEndDrag(eng::PointerEventData& eventData) override;

    eng::UiText* label = nullptr;
    eng::ScrollRect* scrollRect = nullptr;
    std::function<void(const std::string&)> onUrlClicked;
  };

  DeviceAgreementOverlayPresenter(eng::RectTransform* parent, std::function<std::string()> getLanguageCode,
                                  std::function<void()> onAgree, std::function<void()> onCancel);

  void EnsureBuilt();
  eng::Routine RunUntilResolved() override;
  bool Accepted() const override { return accepted; }
  bool WasAccepted() const { return accepted; }
  void RefreshLocalizedLabels() override;
  void OnAgree();
  void OnCancel();
  void OnLegalUrlClicked(const std::string& url);

  eng::GameObject* Panel() const { return frame.Root; }
  eng::UiText* BodyLabel() const { return bodyLabel; }
  eng::ScrollRect* BodyScrollRect() const { return bodyScrollRect; }
  eng::Button* AgreeButton() const { return agreeButton; }
  eng::Button* CancelButton() const { return cancelButton; }
  KolvuDialogInputScope* InputScope() const { return inputScope; }
  bool IsResolved() const { return resolved; }

 private:
  void BuildPanel();
  void LayOutRows() override;
  void OnScreenResized() override;

  std::function<void()> onAgree;
  std::function<void()> onCancel;
  std::function<std::string()> getLanguageCode;
  eng::UiText* titleLabel = nullptr;
  eng::UiText* bodyLabel = nullptr;
  eng::ScrollRect* bodyScrollRect = nullptr;
  eng::RectTransform* agreementButtonRow = nullptr;
  eng::Button* agreeButton = nullptr;
  eng::Button* cancelButton = nullptr;
  bool resolved = false;
  bool accepted = false;
};

}  // namespace qm
