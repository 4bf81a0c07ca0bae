/*
 * Asks a two-button question and suspends the caller until the chosen work has ended.
 * RunUntilResolved builds the panel if needed, clears the three state flags, shows the panel and
 * waits on `resolved`. A press goes through Answer, which starts YesRoutine or NoRoutine on the
 * host; that routine calls UserPrefsSyncService, waits frame by frame for its callback and sets
 * `resolved`, upon which the waiting routine hides the panel.
 */
#include "src/online/ui/offline_sync_prompt_presenter.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/online/auth_session.h"
#include "src/online/user_offline_prefs_cache.h"
#include "src/online/user_prefs_sync_service.h"
#include "src/shell/dispatcher_script.h"

namespace qm {
namespace {

constexpr std::string_view kYesKey = "offline_sync.yes";
constexpr std::string_view kNoKey = "offline_sync.no";

// Gives 0 when there is no current user; NoRoutine relies on this to skip clearing the cache.
int32_t CurrentUserId() {
  const std::optional<ApiUserProfileResponse>& user = AuthSession::Instance().CurrentUser();
  return user ? user->id : 0;
}

// Waits for a synchronisation service's one callback.
eng::Routine WaitForCallback(std::shared_ptr<std::optional<bool>> done) {
  while (!done->has_value()) co_await eng::NextFrame();
}

}  // namespace

void OfflineSyncPromptPresenter::EnsureBuilt() {
  if (!IsBuilt()) BuildPanel();
}

void OfflineSyncPromptPresenter::BuildPanel() {
  if (!BuildFrame("OfflineSyncPromptPanel", eng::TextAnchor::UpperCenter)) return;
  // No cancel action: only an answer closes the prompt.
  const DialogLayoutMetrics& m = dialogMetrics;
  // A short question: the body keeps to its text instead of filling the screen.
  bodyLabel = KolvuOverlayWidgets::CreateScrollableBody(frame.Column, m.HeightLayoutUnits(BodyMinHeightPercent), 0, m,
                                                        nullptr);
  buttonRow = frame.CreateButtonRow(m, {{kYesKey, [this] { OnYes(); }}, {kNoKey, [this] { OnNo(); }}});
  yesButton = OverlayPanelFrame::ButtonOf(buttonRow, kYesKey);
  noButton = OverlayPanelFrame::ButtonOf(buttonRow, kNoKey);
  inputScope->SetFirstFocus(yesButton);
  // LayOutRows dereferences `buttonRow`, so the row must exist before layout is applied.
  ApplyLayout();
}

void OfflineSyncPromptPresenter::LayOutRows() { SetRowHeight(buttonRow->gameObject(), dialogMetrics.ButtonHeight); }

void OfflineSyncPromptPresenter::OnScreenResized() {
  ApplyLayout();
  KolvuOverlayWidgets::RefreshScrollableBody(bodyLabel, false);
}

void OfflineSyncPromptPresenter::RefreshLocalizedLabels() {
  if (!IsBuilt()) return;
  bodyLabel->SetText(HexLocalization::Get("offline_sync.prompt"));
  // The body is refreshed only while visible, which is why RunUntilResolved calls Show before it
  // sets the labels.
  if (frame.Root->activeInHierarchy()) KolvuOverlayWidgets::RefreshScrollableBody(bodyLabel, true);
  OverlayPanelFrame::RefreshButtonLabels(buttonRow, dialogMetrics, {kYesKey, kNoKey});
}

eng::Routine OfflineSyncPromptPresenter::RunUntilResolved() {
  EnsureBuilt();
  if (!IsBuilt()) co_return;
  // Without this reset a second run would see the previous answer and close at once.
  resolved = false;
  accepted = false;
  answering = false;
  Show();
  RefreshLocalizedLabels();
  eng::Routine answered = WaitUntil([this] { return resolved; });
  co_await std::move(answered);
  Hide();
}

void OfflineSyncPromptPresenter::Answer(eng::Routine (OfflineSyncPromptPresenter::*routine)()) {
  // `answering` blocks a second press while a routine runs, and `resolved` blocks one after it has
  // ended. With a null host the press is ignored and the prompt stays open.
  if (answering || resolved || !host) return;
  // Set before the start because the routine clears it at its end; the other way round, a routine
  // that finished inside StartRoutine would leave it set.
  answering = true;
  host->StartRoutine((this->*routine)());
}

void OfflineSyncPromptPresenter::OnYes() { Answer(&OfflineSyncPromptPresenter::YesRoutine); }
void OfflineSyncPromptPresenter::OnNo() { Answer(&OfflineSyncPromptPresenter::NoRoutine); }

eng::Routine OfflineSyncPromptPresenter::YesRoutine() {
  // The callback shares ownership of this slot, so it can write whenever it arrives. An empty
  // optional means no reply yet, which a plain bool could not tell from a failure.
  auto done = std::make_shared<std::optional<bool>>();
  UserPrefsSyncService::PushOfflineCache(*dispatcher->MyUserConf, CurrentUserId(),
                                         [done](bool ok, const std::string&) { *done = ok; });
  co_await WaitForCallback(done);
  eng::Log::Info(std::string("OfflineSync: upload ") + (**done ? "done." : "failed."));
  // Holds the upload's result, not the button pressed: a failed upload closes the prompt with
  // `accepted` false, just as No does.
  accepted = **done;
  answering = false;
  resolved = true;
}

eng::Routine OfflineSyncPromptPresenter::NoRoutine() {
  if (const int32_t id = CurrentUserId(); id > 0) UserOfflinePrefsCache::Clear(id);
  auto done = std::make_shared<std::optional<bool>>();
  UserPrefsSyncService::PullAndApply(*dispatcher->MyUserConf, [done](bool ok, const std::string&) { *done = ok; });
  co_await WaitForCallback(done);
  eng::Log::Info("OfflineSync: offline changes dropped; the account's data was pulled.");
  accepted = false;
  answering = false;
  resolved = true;
}

}  // namespace qm
