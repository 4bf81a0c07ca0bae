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
  if (!root) BuildUi();
}

void OnlineRequiredOverlayPresenter::BuildUi() {
  if (!parent) return;
  frame = OverlayPanelFrame::Build(parent, "OnlineRequiredRoot", eng::TextAnchor::MiddleCenter);
  root = frame.Root;
  inputScope = frame.Scope;
  // Escape is swallowed: only the server lets the start-up go on.
  inputScope->SetCancelAction([] {});
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp));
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
  ApplyMetrics();
  RefreshLocalizedLabels();
}

void OnlineRequiredOverlayPresenter::ApplyMetrics() {
  dialogMetrics = DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp));
  const DialogLayoutMetrics& m = dialogMetrics;
  frame.ApplyMetrics(m, MinimalYXRatioPercentOf(disp));
  SetRowHeight(titleLabel->gameObject(), m.TitleRowHeight);
  auto* body = bodyLabel->gameObject()->GetOrAddComponent<eng::LayoutElement>();
  body->SetMinHeight(3 * m.LabelRowHeight);
  body->SetPreferredHeight(-1);
  SetRowHeight(retryButton->gameObject(), m.ButtonHeight);
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(frame.Column);
}

void OnlineRequiredOverlayPresenter::RefreshLocalizedLabels() {
  if (!root) return;
  titleLabel->SetText(HexLocalization::Get("anonymous_online.title"));
  bodyLabel->SetText(HexLocalization::Get("anonymous_online.body"));
  KolvuUgUiDialogScaffold::SetButtonLabel(retryButton, HexLocalization::Get("anonymous_online.retry"));
  MobileUiFontScale::ApplyMenuActionButton(retryButton, dialogMetrics);
}

void OnlineRequiredOverlayPresenter::OnRetry() { OnlineServices::Current().ProbeNow(); }

eng::Routine OnlineRequiredOverlayPresenter::RunUntilOnline() {
  EnsureBuilt();
  if (!root) co_return;
  resolved = false;
  root->SetActive(true);
  ApplyMetrics();
  RefreshLocalizedLabels();
  inputScope->Activate();
  OnlineServices& online = OnlineServices::Current();
  disp->StartConnectivityMonitoring();
  online.ProbeNow();
  eng::Log::Info("OnlineRequired: waiting for the server.");
  ScreenSizeWatch screen;
  while (!online.IsOnline()) {
    if (screen.Changed()) ApplyMetrics();
    co_await eng::NextFrame();
  }
  resolved = true;
  inputScope->Deactivate();
  root->SetActive(false);
}

}  // namespace qm
