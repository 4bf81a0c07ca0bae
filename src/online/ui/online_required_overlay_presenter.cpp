/*
 * Holds its caller on a panel with a title, a text and a retry button until OnlineServices reports
 * that it is online. RunUntilOnline shows the panel, starts connectivity monitoring, requests a
 * probe and then waits on IsOnline alone. The retry button merely requests another probe, so a
 * press never closes the panel by itself.
 */
#include "src/online/ui/online_required_overlay_presenter.h"

#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/screen_settings.h"

namespace qm {

void OnlineRequiredOverlayPresenter::EnsureBuilt() {
  if (!IsBuilt()) BuildUi();
}

float OnlineRequiredOverlayPresenter::RatioPercent() const { return MinimalYXRatioPercentOf(disp); }

void OnlineRequiredOverlayPresenter::BuildUi() {
  if (!BuildFrame("OnlineRequiredRoot", eng::TextAnchor::MiddleCenter)) return;
  // Escape is swallowed: only the server lets the start-up go on.
  inputScope->SetCancelAction([] {});
  const DialogLayoutMetrics& m = dialogMetrics;
  const KolvuUiPalette& palette = KolvuUiStyleProvider::Current();
  titleLabel = KolvuUgUiDialogScaffold::CreateTitle(frame.Column, "Title", "", m);
  titleLabel->SetColor(palette.TitleText);
  bodyLabel = KolvuUgUiDialogScaffold::CreateLabel(frame.Column, "Body", m, eng::FontStyle::Normal,
                                                   eng::TextAnchor::MiddleCenter);
  bodyLabel->SetWordWrap(true);
  bodyLabel->SetColor(palette.BodyText);
  retryButton = KolvuUgUiDialogScaffold::CreateActionButton(frame.Column, "RetryOnline", "", [this] { OnRetry(); }, m,
                                                            inputScope);
  inputScope->SetFirstFocus(retryButton);
  // Layout and labels come last because LayOutRows and RefreshLocalizedLabels dereference all
  // three widgets, and the title and button were created with empty text.
  ApplyLayout();
  RefreshLocalizedLabels();
}

void OnlineRequiredOverlayPresenter::LayOutRows() {
  const DialogLayoutMetrics& m = dialogMetrics;
  SetRowHeight(titleLabel->gameObject(), m.TitleRowHeight);
  auto* body = bodyLabel->gameObject()->GetOrAddComponent<eng::LayoutElement>();
  // The wrapped text gets a minimum of three label rows, so a LabelRowHeight of 40 gives 120.
  body->SetMinHeight(3 * m.LabelRowHeight);
  body->SetPreferredHeight(-1);
  SetRowHeight(retryButton->gameObject(), m.ButtonHeight);
}

void OnlineRequiredOverlayPresenter::RefreshLocalizedLabels() {
  if (!IsBuilt()) return;
  titleLabel->SetText(HexLocalization::Get("anonymous_online.title"));
  bodyLabel->SetText(HexLocalization::Get("anonymous_online.body"));
  KolvuUgUiDialogScaffold::SetButtonLabel(retryButton, HexLocalization::Get("anonymous_online.retry"));
  MobileUiFontScale::ApplyMenuActionButton(retryButton, dialogMetrics);
}

void OnlineRequiredOverlayPresenter::OnRetry() { OnlineServices::Current().ProbeNow(); }

eng::Routine OnlineRequiredOverlayPresenter::RunUntilOnline() {
  EnsureBuilt();
  // If the panel could not be built, the routine ends without waiting and the caller goes on.
  if (!IsBuilt()) co_return;
  resolved = false;
  Show();
  RefreshLocalizedLabels();
  OnlineServices& online = OnlineServices::Current();
  disp->StartConnectivityMonitoring();
  // Requests a check right away, in addition to the monitoring just started.
  online.ProbeNow();
  eng::Log::Info("OnlineRequired: waiting for the server.");
  // Asks Current() afresh at each check instead of holding on to the `online` reference. If the
  // services are already online, the condition holds from the start and the panel is hidden again
  // without a press.
  eng::Routine reachable = WaitUntil([] { return OnlineServices::Current().IsOnline(); });
  co_await std::move(reachable);
  resolved = true;
  Hide();
}

}  // namespace qm
