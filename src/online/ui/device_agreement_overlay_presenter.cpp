/*
 * Builds the agreement panel once, shows it and suspends a routine until the user has answered.
 * RunUntilResolved drives this: it clears both flags, shows the panel, fills in the texts after a
 * frame and waits for resolved, which OnAgree or OnCancel sets from a button or the cancel action.
 * The legal text is one rich-text label; LegalBodyLinkHandler sends its taps to the document
 * viewer and its drags to the scroll view.
 */
#include "src/online/ui/device_agreement_overlay_presenter.h"

#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/legal_document_loader.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/shell/legal_document_viewer.h"

namespace qm {
namespace {

// Each key is both the localisation key and the name ButtonOf finds the button by, so the row, the
// lookups and the relabelling must share these constants.
constexpr std::string_view kAgreeKey = "device_agreement.agree";
constexpr std::string_view kCancelKey = "agreement.cancel";

}  // namespace

// ---- links ----

void DeviceAgreementOverlayPresenter::LegalBodyLinkHandler::OnPointerClick(eng::PointerEventData& eventData) {
  if (!label) return;
  const std::string* id = label->GetLinkAt(eventData.position);
  // A tap on plain text yields no link and does nothing.
  if (!id || id->empty() || !onUrlClicked) return;
  onUrlClicked(*id);
}

// The label catches the pointer itself, so the scroll view gets the drag from here.
void DeviceAgreementOverlayPresenter::LegalBodyLinkHandler::OnBeginDrag(eng::PointerEventData& eventData) {
  if (scrollRect) scrollRect->OnBeginDrag(eventData);
}
void DeviceAgreementOverlayPresenter::LegalBodyLinkHandler::OnDrag(eng::PointerEventData& eventData) {
  if (scrollRect) scrollRect->OnDrag(eventData);
}
void DeviceAgreementOverlayPresenter::LegalBodyLinkHandler::OnEndDrag(eng::PointerEventData& eventData) {
  if (scrollRect) scrollRect->OnEndDrag(eventData);
}

// ---- the panel ----

DeviceAgreementOverlayPresenter::DeviceAgreementOverlayPresenter(eng::RectTransform* parent,
                                                                 std::function<std::string()> getLanguageCode,
                                                                 std::function<void()> onAgree,
                                                                 std::function<void()> onCancel)
    : OverlayPresenter(parent),
      onAgree(std::move(onAgree)),
      onCancel(std::move(onCancel)),
      getLanguageCode(std::move(getLanguageCode)) {}

void DeviceAgreementOverlayPresenter::EnsureBuilt() {
  if (!IsBuilt()) BuildPanel();
}

void DeviceAgreementOverlayPresenter::BuildPanel() {
  // Everything below dereferences the frame's column and inputScope, so a failed BuildFrame leaves
  // the panel unbuilt.
  if (!BuildFrame("DeviceAgreementPanel", eng::TextAnchor::UpperCenter)) return;
  inputScope->SetCancelAction([this] { OnCancel(); });
  const DialogLayoutMetrics& m = dialogMetrics;

  titleLabel = KolvuUgUiDialogScaffold::CreateTitle(frame.Column, "Title", "", m);
  titleLabel->SetColor(KolvuUiStyleProvider::Current().TitleText);

  bodyLabel = KolvuOverlayWidgets::CreateScrollableBody(frame.Column, m, inputScope);
  bodyLabel->SetRichText(true);
  // Without this the label receives no taps and its links are dead.
  bodyLabel->SetRaycastTarget(true);
  bodyLabel->SetColor(KolvuUiStyleProvider::Current().BodyText);
  bodyScrollRect = bodyLabel->GetComponentInParent<eng::ScrollRect>(true);
  auto* links = bodyLabel->gameObject()->AddComponent<LegalBodyLinkHandler>();
  links->label = bodyLabel;
  links->scrollRect = bodyScrollRect;
  links->onUrlClicked = [this](const std::string& url) { OnLegalUrlClicked(url); };

  agreementButtonRow = frame.CreateButtonRow(m, {{kAgreeKey, [this] { OnAgree(); }}, {kCancelKey, [this] { OnCancel(); }}});
  agreeButton = OverlayPanelFrame::ButtonOf(agreementButtonRow, kAgreeKey);
  cancelButton = OverlayPanelFrame::ButtonOf(agreementButtonRow, kCancelKey);
  inputScope->SetFirstFocus(agreeButton);
  // Comes last because LayOutRows uses the title and the button row without null checks.
  ApplyLayout();
}

void DeviceAgreementOverlayPresenter::LayOutRows() {
  SetRowHeight(titleLabel->gameObject(), dialogMetrics.TitleRowHeight);
  SetRowHeight(agreementButtonRow->gameObject(), dialogMetrics.ButtonHeight);
}

void DeviceAgreementOverlayPresenter::OnScreenResized() {
  // The layout goes first so that the body is measured against the new size.
  ApplyLayout();
  KolvuOverlayWidgets::RefreshScrollableBody(bodyLabel, false);
}

eng::Routine DeviceAgreementOverlayPresenter::RunUntilResolved() {
  EnsureBuilt();
  // If the build failed, the routine ends at once and leaves both flags untouched.
  if (!IsBuilt()) co_return;
  resolved = false;
  accepted = false;
  Show();
  // The body is measured once the panel has its width.
  co_await eng::NextFrame();
  RefreshLocalizedLabels();
  eng::Routine answered = WaitUntil([this] { return resolved; });
  co_await std::move(answered);
  // onAgree or onCancel has already run by now, with the panel still showing.
  Hide();
}

void DeviceAgreementOverlayPresenter::RefreshLocalizedLabels() {
  if (!IsBuilt()) return;
  titleLabel->SetText(HexLocalization::Get("device_agreement.title"));
  // With a callback returning "de" while the app runs in "en", the body is built in German and
  // "en" is initialised again below. An empty code falls back to the current language.
  const std::string code = getLanguageCode ? getLanguageCode() : HexLocalization::CurrentLanguageCode();
  // Building a body switches the localisation; the rest of the app keeps its language.
  const std::string current = HexLocalization::CurrentLanguageCode();
  bodyLabel->SetText(LegalDocumentLoader::BuildFirstRunLegalBody(code.empty() ? current : code));
  if (HexLocalization::CurrentLanguageCode() != current) HexLocalization::Initialize(current);
  // A hidden panel only gets its text; RunUntilResolved calls this again once the panel is shown,
  // and the body is measured then.
  if (frame.Root->activeInHierarchy()) KolvuOverlayWidgets::RefreshScrollableBody(bodyLabel, true);
  OverlayPanelFrame::RefreshButtonLabels(agreementButtonRow, dialogMetrics, {kAgreeKey, kCancelKey});
}

void DeviceAgreementOverlayPresenter::OnAgree() {
  // The version is stored before the flags and the callback, so whoever reacts to the answer
  // already finds it accepted.
  DeviceAgreementService::AcceptLocally(DeviceAgreementService::CurrentVersion);
  eng::Log::Info("Startup: device agreement accepted.");
  resolved = accepted = true;
  if (onAgree) onAgree();
}

void DeviceAgreementOverlayPresenter::OnCancel() {
  // Nothing is stored on cancel.
  resolved = true;
  accepted = false;
  if (onCancel) onCancel();
}

// The shipped documents open in the app, above this panel, which stays unanswered meanwhile.
void DeviceAgreementOverlayPresenter::OnLegalUrlClicked(const std::string& url) {
  if (url.empty()) return;
  LegalDocumentViewer::OpenLink(frame.Root, url);
}

}  // namespace qm
