/*
 * Shows a dialog that stays open until an anonymous name has been registered. RunUntilRegistered
 * builds the frame when needed, resets the state, and waits on the resolved flag. Confirming
 * starts SubmitRoutine on the host, which validates the name, checks the connection and registers;
 * only success sets resolved, which lets the waiting routine hide the overlay. The submitting flag
 * keeps two submissions from overlapping, and after a failure the dialog stays open for another
 * try.
 */
#include "src/online/ui/anonymous_name_overlay_presenter.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/online/account_flows.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/screen_settings.h"

namespace qm {

void AnonymousNameOverlayPresenter::EnsureBuilt() {
  if (!IsBuilt()) BuildUi();
}

float AnonymousNameOverlayPresenter::RatioPercent() const { return MinimalYXRatioPercentOf(disp); }

void AnonymousNameOverlayPresenter::BuildUi() {
  // Without a frame there is no column to fill, so nothing below may run.
  if (!BuildFrame("AnonymousNameRoot", eng::TextAnchor::UpperCenter)) return;
  const DialogLayoutMetrics& m = dialogMetrics;
  // Escape is swallowed: only a registered name closes the overlay.
  inputScope->SetCancelAction([] {});
  const KolvuUiPalette& palette = KolvuUiStyleProvider::Current();
  titleLabel = KolvuUgUiDialogScaffold::CreateTitle(frame.Column, "Title", "", m);
  titleLabel->SetColor(palette.TitleText);
  hintLabel = KolvuUgUiDialogScaffold::CreateLabel(frame.Column, "Hint", m, eng::FontStyle::Normal,
                                                   eng::TextAnchor::MiddleCenter);
  hintLabel->SetWordWrap(true);
  hintLabel->SetColor(palette.BodyText);
  nameInput = KolvuUgUiDialogScaffold::CreateTextFieldRow(frame.Column, "AnonymousNameInput", m, inputScope);
  nameInput->SetCharacterLimit(static_cast<int>(AnonymousUserService::ShortNameMaxLength));
  // Submitting the field and pressing the button share one handler, so the same guards cover both.
  submitSubscription = nameInput->onSubmit.Connect([this](const std::string&) { OnConfirmClicked(); });
  errorLabel = KolvuUgUiDialogScaffold::CreateLabel(frame.Column, "Error", m, eng::FontStyle::Normal,
                                                    eng::TextAnchor::MiddleCenter);
  errorLabel->SetWordWrap(true);
  // Server messages are shown as they came, never as markup.
  errorLabel->SetRichText(false);
  errorLabel->SetColor(ErrorColor);
  confirmButton = KolvuUgUiDialogScaffold::CreateActionButton(frame.Column, "ConfirmAnonymousName", "",
                                                              [this] { OnConfirmClicked(); }, m, inputScope);
  inputScope->SetFirstFocus(nameInput);
  ApplyLayout();
  RefreshLocalizedLabels();
}

void AnonymousNameOverlayPresenter::LayOutRows() {
  const DialogLayoutMetrics& m = dialogMetrics;
  SetRowHeight(titleLabel->gameObject(), m.TitleRowHeight);
  for (eng::UiText* label : {hintLabel, errorLabel}) {
    auto* layout = label->gameObject()->GetOrAddComponent<eng::LayoutElement>();
    // The hint gets room for two rows and the error for one: with a LabelRowHeight of 40, the
    // minimums are 80 and 40.
    layout->SetMinHeight((label == hintLabel ? 2 : 1) * m.LabelRowHeight);
    layout->SetPreferredHeight(-1);
  }
  // Room for the field's own font on every screen, and a finger-sized target.
  SetRowHeight(nameInput->gameObject(), std::max(m.InputFieldHeight, m.ButtonHeight));
  SetRowHeight(confirmButton->gameObject(), m.ButtonHeight);
}

void AnonymousNameOverlayPresenter::RefreshLocalizedLabels() {
  // Before the build the label pointers are not set, so a refresh that comes early must stop here.
  if (!IsBuilt()) return;
  titleLabel->SetText(HexLocalization::Get("anonymous_name.title"));
  hintLabel->SetText(HexLocalization::Get("anonymous_name.hint"));
  KolvuUgUiDialogScaffold::SetButtonLabel(confirmButton, HexLocalization::Get("anonymous_name.confirm"));
  MobileUiFontScale::ApplyMenuActionButton(confirmButton, dialogMetrics);
}

void AnonymousNameOverlayPresenter::ShowError(const std::string& text) {
  errorLabel->SetText(text);
  // The error text wraps, so a new message can change the row's height and the column has to be
  // laid out again.
  eng::LayoutRebuilder::MarkLayoutForRebuild(frame.Column);
}

eng::Routine AnonymousNameOverlayPresenter::RunUntilRegistered() {
  EnsureBuilt();
  // If the build failed, the routine ends at once with no name registered, so its end alone does
  // not prove a registration.
  if (!IsBuilt()) co_return;
  // The overlay can be run again, so flags, error text and button state left from an earlier run
  // are reset before waiting.
  resolved = false;
  submitting = false;
  Show();
  RefreshLocalizedLabels();
  ShowError("");
  nameInput->SetTextWithoutNotify(AnonymousUserService::ShortName());
  confirmButton->SetInteractable(true);
  eng::Routine registered = WaitUntil([this] { return resolved; });
  co_await std::move(registered);
  Hide();
}

void AnonymousNameOverlayPresenter::OnConfirmClicked() {
  // A second confirm during a submission, or one after success, is dropped here.
  if (submitting || !host || resolved) return;
  host->StartRoutine(SubmitRoutine());
}

eng::Routine AnonymousNameOverlayPresenter::SubmitRoutine() {
  // Each exit below must clear this flag again, or later confirms would be ignored.
  submitting = true;
  ShowError("");
  const std::string name = nameInput->text();
  std::string errorKey;
  // The local check comes first, so a malformed name is reported even when offline; errorKey is a
  // localization key, not text to show.
  if (!AnonymousUserService::TryValidateShortName(name, errorKey)) {
    ShowError(HexLocalization::Get(errorKey));
    submitting = false;
    co_return;
  }
  if (!OnlineServices::Current().IsOnline()) {
    ShowError(HexLocalization::Get("anonymous_name.error_offline"));
    submitting = false;
    co_return;
  }
  confirmButton->SetInteractable(false);
  // The callbacks share ownership of these results, so a late call still writes to live memory if
  // this coroutine is already gone.
  auto registered = std::make_shared<bool>(false);
  auto refusal = std::make_shared<ApiResult>();
  eng::Routine registration = AccountFlows::RegisterAnonymousRoutine(
      disp, disp->MyUserConf, name, [registered](bool ok) { *registered = ok; },
      [refusal](const ApiResult& result) { *refusal = result; });
  co_await std::move(registration);
  // The button and flag are released before the outcome is examined, so a refused name can be
  // corrected and sent again.
  confirmButton->SetInteractable(true);
  submitting = false;
  if (!*registered) {
    std::string text = HexLocalization::Get("anonymous_name.error_register");
    // The server's own reason (a taken name, say) when it gave one.
    if (refusal->StatusCode != 0 && !refusal->ErrorDetail.empty()) text += "\n" + refusal->ErrorDetail;
    ShowError(text);
    co_return;
  }
  eng::Log::Info("Startup: anonymous name registered.");
  // The wait in RunUntilRegistered ends on this flag, and the overlay is hidden there, not here.
  resolved = true;
}

}  // namespace qm
