/*
 * Shows the list of active competitions: tapping a row starts that competition, and its two small
 * buttons cancel it or leave its tournament. Show builds the UI on first use, lays it out, fills
 * the rows from CompetitionMailboxService and hides the play bars; Hide brings the bars back. Taps
 * run routines on the coroutine host, which may outlive the presenter, so after waiting they check
 * a weak pointer to `self` before touching members. Sizes flow one way, from the dialog metrics to
 * the row metrics to the rows, so the metrics must be current before the list is rebuilt.
 */
#include "src/bars/competition_mailbox_overlay_presenter.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/rounding.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/text/font.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/collectible_image_cache.h"
#include "src/bars/competition_mailbox_service.h"
#include "src/bars/competition_session_controller.h"
#include "src/bars/game_message_bar_controller.h"
#include "src/bars/overlay_list_frame.h"
#include "src/bars/target_info_bar_controller.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/virtual_screen.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/end_of_game.h"
#include "src/shell/screen_settings.h"

namespace qm {

namespace {

using Layout = CompetitionMailboxOverlayLayout;
using Clock = std::chrono::system_clock;

// Minimum equals preferred size and the flexible width is 0, so a layout group has no room to
// squeeze or widen the square. The element is returned so that a caller can also fix the flexible
// height.
eng::LayoutElement* FixedSquare(eng::GameObject* object, float size) {
  auto* element = object->AddComponent<eng::LayoutElement>();
  element->SetMinWidth(size);
  element->SetPreferredWidth(size);
  element->SetMinHeight(size);
  element->SetPreferredHeight(size);
  element->SetFlexibleWidth(0);
  return element;
}

// next_seq counts from 1 and names the game to play next: 3 means two games are done. The clamp
// turns a 0 into no games done instead of -1.
int32_t GamesDone(const CompetitionApi::ActiveCompetition& item) { return std::max(0, item.next_seq - 1); }
// A total that is zero or negative counts as 3, which also keeps the division in
// GetRowBackgroundColor away from zero.
int32_t GamesTotalOf(const CompetitionApi::ActiveCompetition& item) { return item.games_total > 0 ? item.games_total : 3; }

// The callback shares ownership of the result, so it has somewhere valid to write even if the
// routine that waits for it is already gone.
CompetitionApi::ResultCallback ResultInto(std::shared_ptr<ApiResult> into) {
  return [into = std::move(into)](ApiResult r) { *into = std::move(r); };
}

// Hover and press on an action button show its tooltip; leaving hides it.
class MailboxTooltipTrigger final : public eng::Component,
                                    public eng::IPointerEnterHandler,
                                    public eng::IPointerExitHandler,
                                    public eng::IPointerDownHandler {
 public:
  // `pressed` picks how long the tooltip stays: a press and a hover have separate durations in
  // ShowTooltip.
  std::function<void(bool pressed)> onShow;
  std::function<void()> onHide;
  void OnPointerEnter(eng::PointerEventData&) override {
    if (onShow) onShow(false);
  }
  void OnPointerDown(eng::PointerEventData&) override {
    if (onShow) onShow(true);
  }
  void OnPointerExit(eng::PointerEventData&) override {
    if (onHide) onHide();
  }
};

// The last time handed out and the realtime clock at that moment. While `seen` is false there is
// no earlier reading to build on.
struct CountdownClockState {
  bool seen = false;
  Clock::time_point lastNow;
  double lastRealtime = 0;
};

// One state for the whole process, so the countdown does not jump back when another presenter is
// created.
CountdownClockState& CountdownState() {
  static CountdownClockState state;
  return state;
}

}  // namespace

Layout::RowMetrics Layout::Compute(const DialogLayoutMetrics& m) {
  RowMetrics r;
  // The column's width in the canvas units the row is laid out in (the metrics give it in pixels).
  const float scale = VirtualScreenMetrics::ComputeCanvasScaleFactor(static_cast<float>(eng::Screen::width()),
                                                                     static_cast<float>(eng::Screen::height()));
  // The lower bound on the scale avoids a division by zero. A column of 1080 pixels at a scale of
  // 2 gives 540 canvas units.
  const float w = m.VirtualScreenWidth / std::max(scale, 0.01f);
  r.RowHeight = RowHeightButtonMultiplier * m.ButtonHeight;
  r.Padding = std::max(m.Spacing, RowPaddingMinFraction * r.RowHeight);
  // Kept at 1 or more, because the icon and the action buttons are limited by this height and must
  // not get a negative size.
  r.InnerHeight = std::max(1.0f, r.RowHeight - 2 * r.Padding);
  r.PrizeIconSize = std::min(PrizeIconInnerFraction * r.InnerHeight, PrizeIconMaxWidthPercent * w / 100);
  r.TitleFontSize = RowTitleFontWidthPercent * w / 100;
  r.DetailFontSize = RowDetailFontWidthPercent * w / 100;
  // The smallest of three limits: the button height sets the wish, the column width keeps narrow
  // screens usable, and the inner height keeps the control inside the row's padding.
  r.RowControlSize =
      std::min({RowControlSizeButtonMultiplier * m.ButtonHeight, RowControlMaxWidthPercent * w / 100, r.InnerHeight});
  r.ActionFontSize = ActionFontControlFraction * r.RowControlSize;
  // An estimate from the average glyph width, without measuring text. It reserves room for a long
  // title before the icon and the buttons take theirs.
  r.TextMinWidth = r.TitleFontSize * AverageGlyphWidthEm * LongestTitleChars;
  return r;
}

// Builds no UI yet; that waits for the first Show. `self` is a shared cell holding the address of
// this presenter, and routines keep weak references to the cell.
CompetitionMailboxOverlayPresenter::CompetitionMailboxOverlayPresenter(eng::RectTransform* parentRect,
                                                                       DispatcherScript* dispatcher,
                                                                       eng::Component* host,
                                                                       CompetitionSessionController* sessionController)
    : parent(parentRect),
      disp(dispatcher),
      coroutineHost(host),
      session(sessionController),
      self(std::make_shared<CompetitionMailboxOverlayPresenter*>(this)) {}

// The cell is nulled before anything else, because a routine that has locked it keeps the cell
// alive but not the presenter; that is why users test both the lock and the pointer inside. The
// root hangs under another object's transform, so it has to be destroyed here.
CompetitionMailboxOverlayPresenter::~CompetitionMailboxOverlayPresenter() {
  *self = nullptr;
  if (eng::GameObject* go = root.get()) eng::Destroy(go);
}

float CompetitionMailboxOverlayPresenter::Ratio() const { return MinimalYXRatioPercentOf(disp); }

bool CompetitionMailboxOverlayPresenter::IsVisible() const { return root && root->activeSelf(); }

bool CompetitionMailboxOverlayPresenter::IsServerReachable() const { return OnlineServices::Current().IsOnline(); }

// When the host is gone the routine is dropped without having been started, so a tap then does
// nothing.
void CompetitionMailboxOverlayPresenter::StartOnHost(eng::Routine routine) {
  if (eng::Component* host = coroutineHost.get()) host->StartRoutine(std::move(routine));
}

// ---- texts and colours ----

eng::Color CompetitionMailboxOverlayPresenter::GetRowBackgroundColor(const ActiveCompetition& item) {
  if (!item.started_at) return KolvuUiTheme::ButtonBackground;
  // With next_seq 2 and a total of 3, one game is done and the colour lies a third of the way
  // along the progress range. The clamp covers a count beyond the total.
  const int32_t done = GamesDone(item);
  if (done == 0) return Layout::StartedRowColor;
  const float s = std::clamp(static_cast<float>(done) / static_cast<float>(GamesTotalOf(item)), 0.0f, 1.0f);
  return eng::Lerp(Layout::ProgressRowColorFrom, Layout::ProgressRowColorTo, s);
}

// The tournament's own name wins; without one the title is the localized name of the period kind.
std::string CompetitionMailboxOverlayPresenter::FormatTitleLine(const ActiveCompetition& item) {
  if (!item.tournament_name.empty()) return item.tournament_name;
  return HexLocalization::Get("competition.period." + item.period_kind);
}

std::string CompetitionMailboxOverlayPresenter::FormatDetailLine(const ActiveCompetition& item, TimePoint nowUtc) {
  return HexLocalization::Format("messages.item_detail", {"key", item.period_key, "status", FormatProgressStatus(item),
                                                          "countdown", FormatCountdown(item.ends_at, nowUtc)});
}

// Uses the same three cases as GetRowBackgroundColor (not started, started with no game done, some
// done). Change both together, or a row's text and colour will disagree.
std::string CompetitionMailboxOverlayPresenter::FormatProgressStatus(const ActiveCompetition& item) {
  if (!item.started_at) return HexLocalization::Get("messages.status_not_started");
  const int32_t done = GamesDone(item);
  if (done == 0) return HexLocalization::Get("messages.status_started");
  return HexLocalization::Format("messages.status_finished",
                                 {"done", std::to_string(done), "total", std::to_string(GamesTotalOf(item))});
}

std::string CompetitionMailboxOverlayPresenter::FormatCountdown(const std::optional<AnswerDateTime>& endsAt,
                                                                TimePoint nowUtc) {
  // No end time leaves the countdown part of the detail line empty.
  if (!endsAt) return "";
  // A time without zone is the device's local time.
  int64_t endSeconds = endsAt->epochSeconds;
  if (endsAt->kind == AnswerDateTime::Kind::Unspecified) {
    const Clock::time_point local{std::chrono::seconds(endSeconds)};
    // The local reading was counted as if it were UTC, so the zone's offset is taken off: 14:00 at
    // two hours ahead of UTC becomes 12:00 UTC.
    endSeconds -= eng::Time::Current().wallClock().UtcOffset(local).count();
  }
  const auto end = Clock::time_point{std::chrono::seconds(endSeconds)} + std::chrono::milliseconds(endsAt->millisecond);
  // Cut to whole seconds, and an end in the past counts as 0 rather than as a negative time.
  const int64_t remaining =
      std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(end - nowUtc).count());
  // For 93784 seconds this gives 1 day, 2 hours and 3 minutes. The two largest units are shown, so
  // the text has the day and the hours and drops the minutes.
  const int64_t days = remaining / 86400;
  const int64_t hours = remaining % 86400 / 3600;
  const int64_t minutes = remaining % 3600 / 60;
  if (days >= 1) {
    return HexLocalization::Format("messages.countdown_days", {"days", std::to_string(days), "hours", std::to_string(hours)});
  }
  if (hours >= 1) {
    return HexLocalization::Format("messages.countdown_hours",
                                   {"hours", std::to_string(hours), "minutes", std::to_string(minutes)});
  }
  // Below one minute, and after the end, the text says 1 minute instead of 0.
  return HexLocalization::Format("messages.countdown_minutes", {"minutes", std::to_string(std::max<int64_t>(1, minutes))});
}

// A competition without a prize has neither address nor code, and the cache answers such a request
// with its placeholder.
std::optional<std::string> CompetitionMailboxOverlayPresenter::PrizeImageUrl(std::string_view prizeCode) {
  if (prizeCode.empty()) return std::nullopt;
  return CollectibleImageCache::PrizeImagePath(prizeCode);
}

// A wall clock that does not run backwards within a run. If the last reading was 12:00:00, ten
// real seconds passed and the device now says 11:30, the result is 12:00:10. A device clock set
// forward is followed at once.
CompetitionMailboxOverlayPresenter::TimePoint CompetitionMailboxOverlayPresenter::CountdownNow() {
  CountdownClockState& state = CountdownState();
  const TimePoint wall = eng::Time::UtcNow();
  const double realtime = eng::Time::realtimeSinceStartup();
  TimePoint now = wall;
  // A realtime value below the stored one means that clock started anew; the elapsed time would be
  // negative, so the wall clock is taken as it is.
  if (state.seen && realtime >= state.lastRealtime) {
    const auto elapsed = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(realtime - state.lastRealtime));
    now = std::max(wall, state.lastNow + elapsed);
  }
  // Stores the corrected time, not the wall time, so the correction carries over to the next call.
  state = {true, now, realtime};
  return now;
}

void CompetitionMailboxOverlayPresenter::ResetCountdownClockForTests() { CountdownState() = {}; }

// ---- building ----

void CompetitionMailboxOverlayPresenter::EnsureBuilt() {
  if (!root) BuildUi();
}

void CompetitionMailboxOverlayPresenter::BuildUi() {
  eng::Component* host = coroutineHost.get();
  // The host's object is the preferred place and the given parent the substitute. With neither,
  // the root stays null and Show gives up quietly.
  eng::RectTransform* under = host ? eng::RectTransform::Of(host->gameObject()) : parent.get();
  if (!under) under = parent.get();
  if (!under) return;
  dialogMetrics = DialogLayoutMetrics::Compute(Ratio());
  // The frame's close action is wired to Hide, so closing through it restores the play bars as
  // well.
  frame = OverlayListFrame::Build(
      under, {"CompetitionMailboxRoot", "CompetitionMailboxPanel", "CompetitionListScroll", "CloseMailbox"},
      Layout::OverlaySortingOrder, dialogMetrics, [this] { Hide(); });
  root = frame.rootRt->gameObject();

  emptyRt = eng::CreateUiObject("Empty", frame.contentRt);
  AnchorRect(emptyRt, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
  // This element's preferred height doubles as the record of how much room the empty text takes;
  // ApplyScrollInsets reads it from here.
  emptyLayoutElement = emptyRt->gameObject()->AddComponent<eng::LayoutElement>();
  emptyLayoutElement->SetMinHeight(dialogMetrics.LabelRowHeight);
  emptyLayoutElement->SetPreferredHeight(dialogMetrics.LabelRowHeight);
  emptyLabel = emptyRt->gameObject()->AddComponent<eng::UiText>();
  emptyLabel->SetFont(eng::Font::Default());
  emptyLabel->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  emptyLabel->SetRaycastTarget(false);
  KolvuUgUiStyles::ApplyBodyLabel(emptyLabel);

  ApplyChromeLayout();
  // Built hidden: Show switches it on after the texts and rows are in place.
  root->SetActive(false);
}

void CompetitionMailboxOverlayPresenter::ApplyChromeLayout() {
  if (!root) return;
  const DialogLayoutMetrics m = DialogLayoutMetrics::Compute(Ratio());
  // Stored before the rest because ApplyScrollInsets, called at the end, and the row building read
  // the member.
  dialogMetrics = m;
  // Remembered so that TickLayout can tell when the screen size has changed since this layout.
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  VirtualScreenUiLayout::ApplyHorizontalBounds(frame.contentRt, 0, 1, Ratio());
  const float h = m.PanelPaddingHorizontal;
  const float t = m.PanelPaddingTop;
  // Offsets run downwards from the top edge as negative numbers: with a padding of 20 and a title
  // row of 40 the title covers 20 to 60 below the top.
  frame.titleRt->SetOffsetMin({h, -(t + m.TitleRowHeight)});
  frame.titleRt->SetOffsetMax({-h, -t});
  frame.titleLabel->SetFontSize(m.TitleFontSize);
  // Continues the same sum: with a spacing of 10 and a label row of 30 the empty text covers 70 to
  // 100 below the top.
  emptyRt->SetOffsetMin({h, -(t + m.TitleRowHeight + m.Spacing + m.LabelRowHeight)});
  emptyRt->SetOffsetMax({-h, -(t + m.TitleRowHeight + m.Spacing)});
  emptyLabel->SetFontSize(m.BodyFontSize);
  // Measured upwards from the bottom edge, with the top padding reused as the bottom one.
  frame.footerRt->SetOffsetMin({h, t});
  frame.footerRt->SetOffsetMax({-h, t + m.ButtonHeight});
  KolvuUgUiDialogScaffold::ApplyDialogMetrics(frame.footerRt, m);
  ApplyScrollInsets();
}

// Fits the list between the title and the footer, below the empty text when that is shown. With
// padding 20, title row 40 and spacing 10 the list begins 70 below the top; an empty text of
// height 30 adds itself and one spacing, which makes 110. Must run again whenever the metrics or
// that height change.
void CompetitionMailboxOverlayPresenter::ApplyScrollInsets() {
  if (!frame.scrollHostRt) return;
  const DialogLayoutMetrics& m = dialogMetrics;
  const float h = m.PanelPaddingHorizontal;
  const float t = m.PanelPaddingTop;
  const float emptyHeight = emptyLayoutElement ? emptyLayoutElement->preferredHeight() : 0;
  const float e = emptyHeight > 0 ? emptyHeight + m.Spacing : 0;
  frame.scrollHostRt->SetOffsetMin({h, t + m.ButtonHeight + m.Spacing});
  frame.scrollHostRt->SetOffsetMax({-h, -(t + m.TitleRowHeight + e + m.Spacing)});
}

// Called on Show rather than once at build time, so a language changed in between appears at the
// next opening.
void CompetitionMailboxOverlayPresenter::RefreshLocalizedLabels() {
  if (frame.titleLabel) frame.titleLabel->SetText(HexLocalization::Get("messages.title"));
  if (emptyLabel) emptyLabel->SetText(HexLocalization::Get("messages.empty"));
  KolvuUgUiDialogScaffold::SetButtonLabel(frame.closeButton, HexLocalization::Get("dialog.close"));
}

// ---- showing ----

void CompetitionMailboxOverlayPresenter::SetPlayBarsVisible(bool visible) {
  AwardsBarController::SetBarVisible(disp, visible);
  GameMessageBarController::SetBarVisible(disp, visible);
  TargetInfoBarController::SetBarVisible(disp, visible);
}

void CompetitionMailboxOverlayPresenter::Show() {
  EnsureBuilt();
  if (!root) return;
  // The order matters: the layout refreshes the metrics that RebuildList sizes the rows with, and
  // both come before a hidden root is activated, so that no stale rows are seen.
  ApplyChromeLayout();
  RefreshLocalizedLabels();
  RebuildList();
  SetPlayBarsVisible(false);
  root->SetActive(true);
  root->SetAsLastSibling();
  frame.inputScope->Activate();
}

// Does nothing before the first build. The pending tooltip timer is stopped here too, through
// HideTooltip.
void CompetitionMailboxOverlayPresenter::Hide() {
  if (!root) return;
  HideTooltip();
  if (frame.inputScope) frame.inputScope->Deactivate();
  root->SetActive(false);
  SetPlayBarsVisible(true);
  // The bars are visible again by now; during a running competition the message bar gets its
  // status line written anew, as the line may have changed while it was hidden.
  CompetitionSessionController* running = session.get();
  if (running && running->IsActive()) {
    if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(disp)) {
      bar->SetCompetitionStatus(running->FormatStatusLine());
    }
  }
}

// Returns early unless the overlay is visible and the screen size has changed. A hidden overlay
// can skip this, since Show lays everything out afresh.
void CompetitionMailboxOverlayPresenter::TickLayout() {
  if (!IsVisible() || (eng::Screen::width() == lastScreenWidth && eng::Screen::height() == lastScreenHeight)) return;
  ApplyChromeLayout();
  RebuildList();
}

// ---- rows ----

void CompetitionMailboxOverlayPresenter::RebuildList() {
  if (!frame.listContent) return;
  // The tooltip belongs to a button that is about to be destroyed, and that button may not report
  // the pointer leaving.
  HideTooltip();
  const auto& children = frame.listContent->gameObject()->children();
  // Walks from the end because `children` refers to the live list: if destroying a child removes
  // it at once, the indices still to come remain valid.
  for (size_t i = children.size(); i-- > 0;) eng::Destroy(children[i]);
  const auto& items = CompetitionMailboxService::ActiveItems();
  // The same test as in the row loop below, so a list holding nothing but unplayable competitions
  // shows the empty text instead of a blank area.
  const bool empty = std::none_of(items.begin(), items.end(), [](const auto& item) { return item.HasPlayableTasks(); });
  emptyRt->gameObject()->SetActive(empty);
  // The height goes to 0 along with the deactivation, because ApplyScrollInsets looks at the
  // height and not at whether the object is active.
  const float emptyHeight = empty ? dialogMetrics.LabelRowHeight : 0;
  emptyLayoutElement->SetMinHeight(emptyHeight);
  emptyLayoutElement->SetPreferredHeight(emptyHeight);
  ApplyScrollInsets();
  const Layout::RowMetrics rm = Layout::Compute(dialogMetrics);
  // Read once for the whole list, so the rows count down from the same moment.
  const TimePoint now = CountdownNow();
  for (const ActiveCompetition& item : items) {
    if (item.HasPlayableTasks()) CreateCompetitionRow(item, rm, now);
  }
}

// Builds one row, whose children are laid out from left to right in the order they are created:
// prize icon, text column, cancel button, leave button. The whole row is itself a button that
// starts the competition.
void CompetitionMailboxOverlayPresenter::CreateCompetitionRow(const ActiveCompetition& item, const Layout::RowMetrics& rm,
                                                              TimePoint now) {
  eng::RectTransform* row = eng::CreateUiObject("CompetitionRow_" + std::to_string(item.id), frame.listContent);
  auto* image = row->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(image, GetRowBackgroundColor(item));
  auto* button = row->gameObject()->AddComponent<eng::Button>();
  button->SetTargetGraphic(image);
  // Copied out of the item, because the click comes long after this call and the service's list
  // may have been replaced by then.
  const int32_t id = item.id;
  button->OwnSubscription(button->onClick.Connect([this, id] { StartOnHost(StartCompetitionRoutine(id)); }));
  auto* size = row->gameObject()->AddComponent<eng::LayoutElement>();
  size->SetMinHeight(rm.RowHeight);
  size->SetPreferredHeight(rm.RowHeight);
  size->SetFlexibleHeight(0);
  // The list's column leaves each row's height to the row.
  row->SetSizeWithCurrentAnchors(eng::Axis::Vertical, rm.RowHeight);
  row->gameObject()->AddComponent<eng::RectMask2D>();

  // The group's padding is in whole units. Half values go to the even neighbour, so 6.5 becomes 6
  // and 7.5 becomes 8.
  const int padding = static_cast<int>(eng::RoundHalfEven(rm.Padding));
  auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->SetPadding({padding, padding, padding, padding});
  group->SetSpacing(dialogMetrics.Spacing);
  group->SetChildAlignment(eng::TextAnchor::MiddleLeft);
  group->SetChildControlWidth(true);
  group->SetChildControlHeight(true);
  group->SetChildForceExpandWidth(false);
  group->SetChildForceExpandHeight(false);

  CreatePrizeIcon(row, item.prize_collectible_code, rm.PrizeIconSize);

  eng::RectTransform* textCol = eng::CreateUiObject("TextCol", row);
  auto* textSize = textCol->gameObject()->AddComponent<eng::LayoutElement>();
  // The icon and the action buttons have no flexible width, so the text column takes what they
  // leave over.
  textSize->SetFlexibleWidth(1);
  textSize->SetMinWidth(rm.TextMinWidth);
  // Uses the rounded padding, so that the column matches the space the group really leaves: a row
  // of 80 with padding 7 gives 66.
  const float textHeight = rm.RowHeight - 2 * static_cast<float>(padding);
  textSize->SetMinHeight(textHeight);
  textSize->SetPreferredHeight(textHeight);
  auto* column = textCol->gameObject()->AddComponent<eng::VerticalLayoutGroup>();
  column->SetChildAlignment(eng::TextAnchor::MiddleLeft);
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  column->SetChildForceExpandWidth(true);
  column->SetChildForceExpandHeight(false);
  column->SetSpacing(0.25f * dialogMetrics.Spacing);
  CreateRowLabel(textCol, FormatTitleLine(item), true, rm.TitleFontSize);
  CreateRowLabel(textCol, FormatDetailLine(item, now), false, rm.DetailFontSize)->SetColor(Layout::DetailTextColor);

  CreateActionButton(row, "X", "messages.cancel_competition_tooltip",
                     [this, id] { StartOnHost(CancelCompetitionRoutine(id)); }, rm.RowControlSize);
  // Unlike X, which acts on this one competition, XX acts on the tournament behind it and so needs
  // the other id.
  const int32_t tournamentId = item.tournament_id;
  CreateActionButton(row, "XX", "messages.leave_tournament_tooltip",
                     [this, tournamentId] { StartOnHost(UnsubscribeTournamentRoutine(tournamentId)); }, rm.RowControlSize);
}

void CompetitionMailboxOverlayPresenter::CreatePrizeIcon(eng::RectTransform* row, const std::string& prizeCode, float size) {
  eng::RectTransform* iconRt = eng::CreateUiObject("PrizeIcon", row);
  FixedSquare(iconRt->gameObject(), size)->SetFlexibleHeight(0);
  auto* icon = iconRt->gameObject()->AddComponent<eng::UiImage>();
  icon->SetPreserveAspect(true);
  icon->SetColor({1, 1, 1, 1});
  // Lets taps on the icon through to the row's button.
  icon->SetRaycastTarget(false);
  // A download can finish after the row was rebuilt, so the callback goes through a handle and
  // skips an image that no longer exists.
  eng::Handle<eng::UiImage> handle(icon);
  const std::optional<std::string> code = prizeCode.empty() ? std::nullopt : std::optional<std::string>(prizeCode);
  // The returned sprite fills the icon at once and the callback replaces it later. For a settled
  // key the callback runs inside this call, and the returned sprite then sets the same picture
  // again. Passing the icon as requester lets the cache drop the callback once the icon is
  // destroyed.
  icon->SetSprite(CollectibleImageCache::GetSprite(
      PrizeImageUrl(prizeCode), code,
      [handle](CollectibleImageCache::SpritePtr sprite) {
        if (eng::UiImage* image = handle.get()) image->SetSprite(std::move(sprite));
      },
      icon));
}

eng::UiText* CompetitionMailboxOverlayPresenter::CreateRowLabel(eng::RectTransform* parentRt, const std::string& text,
                                                                 bool bold, float fontSize) {
  eng::RectTransform* rt = eng::CreateUiObject(bold ? "Title" : "Detail", parentRt);
  auto* size = rt->gameObject()->AddComponent<eng::LayoutElement>();
  size->SetMinHeight(Layout::TextLineHeightEm * fontSize);
  size->SetPreferredHeight(Layout::TextLineHeightEm * fontSize);
  size->SetFlexibleWidth(1);
  auto* label = rt->gameObject()->AddComponent<eng::UiText>();
  label->SetFont(eng::Font::Default());
  // Tournament names come from the server; with rich text off, any markup in them is shown as
  // plain characters.
  label->SetRichText(false);
  label->SetText(text);
  label->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle);
  label->SetFontStyle(bold ? eng::FontStyle::Bold : eng::FontStyle::Normal);
  label->SetColor(KolvuUiTheme::ButtonText);
  label->SetRaycastTarget(false);
  // Fixed size, no wrapping and an ellipsis keep the label to a single line, which is what the
  // height set above allows for.
  label->SetAutoSize(false);
  label->SetWordWrap(false);
  label->SetOverflowMode(eng::UiText::OverflowMode::Ellipsis);
  label->SetFontSize(fontSize);
  return label;
}

void CompetitionMailboxOverlayPresenter::CreateActionButton(eng::RectTransform* row, const std::string& caption,
                                                            const std::string& tooltipKey, std::function<void()> onClick,
                                                            float size) {
  eng::RectTransform* rt = eng::CreateUiObject("Action_" + caption, row);
  FixedSquare(rt->gameObject(), size);
  auto* image = rt->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(image, Layout::ActionButtonColor);
  auto* button = rt->gameObject()->AddComponent<eng::Button>();
  button->SetTargetGraphic(image);
  button->OwnSubscription(button->onClick.Connect(std::move(onClick)));

  eng::RectTransform* labelRt = eng::CreateUiObject("Label", rt);
  // An inset of 12 percent but at least 2: a button of 40 gets 4.8, one of 10 gets 2.
  const float inset = std::max(2.0f, 0.12f * size);
  AnchorRect(labelRt, {0, 0}, {1, 1}, {0.5f, 0.5f}, {inset, inset}, {-inset, -inset});
  auto* label = labelRt->gameObject()->AddComponent<eng::UiText>();
  label->SetFont(eng::Font::Default());
  label->SetRichText(false);
  label->SetText(caption);
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetColor(KolvuUiTheme::ButtonText);
  label->SetRaycastTarget(false);
  label->SetAutoSize(false);
  label->SetWordWrap(false);
  label->SetFontSize(Layout::ActionFontControlFraction * size);

  auto* trigger = rt->gameObject()->AddComponent<MailboxTooltipTrigger>();
  // Held as a handle because a list rebuild destroys the button; ShowTooltip returns early when it
  // receives null.
  eng::Handle<eng::RectTransform> buttonHandle(rt);
  trigger->onShow = [this, tooltipKey, buttonHandle](bool pressed) {
    ShowTooltip(HexLocalization::Get(tooltipKey), buttonHandle.get(), pressed);
  };
  trigger->onHide = [this] { HideTooltip(); };
}

// ---- tooltip ----

void CompetitionMailboxOverlayPresenter::EnsureTooltip() {
  // One tooltip serves the buttons of every row. It is made on first use and sits outside the
  // list, so rebuilding the rows leaves it alone.
  if (tooltipRoot) return;
  eng::RectTransform* under = frame.contentRt ? frame.contentRt : frame.rootRt;
  if (!under) return;
  const DialogLayoutMetrics& m = dialogMetrics;
  eng::RectTransform* rt = eng::CreateUiObject("MessagesTooltip", under);
  rt->SetAnchorMin({0.5f, 0.5f});
  rt->SetAnchorMax({0.5f, 0.5f});
  rt->SetPivot({0.5f, 0.5f});
  // Grows with the button height above a minimum of 240 by 48: a button height of 80 gives 320 by
  // 56.
  rt->SetSizeDelta({std::max(240.0f, 4 * m.ButtonHeight), std::max(48.0f, 0.7f * m.ButtonHeight)});
  auto* image = rt->gameObject()->AddComponent<eng::UiImage>();
  KolvuUgUiStyles::ApplySolidFill(image, Layout::TooltipColor);
  // If the tooltip caught the pointer, it could take it from the button beneath, which would hide
  // the tooltip and let it flicker.
  image->SetRaycastTarget(false);
  eng::RectTransform* labelRt = eng::CreateUiObject("Label", rt);
  AnchorRect(labelRt, {0, 0}, {1, 1}, {0.5f, 0.5f}, {8, 4}, {-8, -4});
  tooltipLabel = labelRt->gameObject()->AddComponent<eng::UiText>();
  tooltipLabel->SetFont(eng::Font::Default());
  tooltipLabel->SetRichText(false);
  tooltipLabel->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  tooltipLabel->SetFontSize(m.BodyFontSize);
  tooltipLabel->SetWordWrap(true);
  tooltipLabel->SetColor({1, 1, 1, 1});
  tooltipLabel->SetRaycastTarget(false);
  tooltipRoot = rt->gameObject();
  rt->gameObject()->SetActive(false);
}

void CompetitionMailboxOverlayPresenter::ShowTooltip(const std::string& text, eng::RectTransform* button, bool pressed) {
  EnsureTooltip();
  eng::GameObject* tip = tooltipRoot.get();
  if (!tip || !button) return;
  tooltipLabel->SetText(text);
  tip->SetActive(true);
  tip->SetAsLastSibling();
  // Centred on the button and lifted by a fixed distance, so that the button stays in view.
  const eng::Rect area = button->worldRect();
  eng::RectTransform::Of(tip)->SetPosition(
      {area.x + area.width / 2, area.y + area.height / 2 + Layout::TooltipLiftPixels});
  eng::Component* host = coroutineHost.get();
  // Without a host there is no timer, and the tooltip stays until the pointer leaves or the list
  // is rebuilt or hidden.
  if (!host) return;
  // A press follows a hover on the same button; the hover's timer would otherwise hide the tooltip
  // before the press time is up.
  if (tooltipHideRoutine.IsRunning()) host->StopRoutine(tooltipHideRoutine);
  const float seconds = pressed ? Layout::PressTooltipSeconds : Layout::HoverTooltipSeconds;
  // The lambda captures nothing and takes its values as parameters: those are copied into the
  // coroutine's frame, whereas captures would die with the temporary lambda at the end of this
  // statement.
  tooltipHideRoutine = host->StartRoutine(
      [](std::weak_ptr<CompetitionMailboxOverlayPresenter*> weak, float wait) -> eng::Routine {
        co_await eng::WaitForSecondsRealtime(wait);
        // The routine handle is cleared before HideTooltip is called, so that HideTooltip does not
        // try to stop the very routine it is running in.
        if (auto alive = weak.lock(); alive && *alive) {
          (*alive)->tooltipHideRoutine.Reset();
          (*alive)->HideTooltip();
        }
      }(self, seconds));
}

// Stops the timer as well as hiding the tooltip, so an old timer cannot cut short a tooltip shown
// later.
void CompetitionMailboxOverlayPresenter::HideTooltip() {
  if (eng::GameObject* tip = tooltipRoot.get()) tip->SetActive(false);
  if (tooltipHideRoutine.IsRunning()) {
    if (eng::Component* host = coroutineHost.get()) host->StopRoutine(tooltipHideRoutine);
  }
  tooltipHideRoutine.Reset();
}

// ---- actions ----

eng::Routine CompetitionMailboxOverlayPresenter::StartCompetitionRoutine(int32_t competitionId) {
  if (!IsServerReachable()) co_return;
  // Taken before the first wait, while the presenter is certainly alive.
  std::weak_ptr<CompetitionMailboxOverlayPresenter*> weak = self;
  DispatcherScript* dispatcher = disp;
  eng::Handle<DispatcherScript> dispHandle(dispatcher);
  if (dispatcher) dispatcher->AbortTutorialSession(true);
  // The overlay closes before the request is sent. If the start fails it stays closed, and the
  // failure goes to the log.
  Hide();
  struct Outcome {
    ApiResult result;
    std::optional<CompetitionApi::StartResult> record;
  };
  // Shared between this routine and the callback, so the answer has a valid place even if the
  // routine is ended early.
  auto outcome = std::make_shared<Outcome>();
  // Routines are built before they are awaited: GCC 12 mishandles temporaries inside a co_await
  // expression.
  eng::Routine request =
      CompetitionApi::Start(competitionId, [outcome](ApiResult result, std::optional<CompetitionApi::StartResult> record) {
        outcome->result = std::move(result);
        outcome->record = std::move(record);
      });
  co_await std::move(request);
  // Both the presenter and the dispatcher may have gone during the request; `session` and
  // `dispatcher` are touched only after this check.
  auto alive = weak.lock();
  if (!alive || !*alive || !dispHandle) co_return;
  // Points into `outcome`, which this routine holds until its end. A successful reply without a
  // record counts as a failure.
  const CompetitionApi::StartResult* start = outcome->result.Success && outcome->record ? &*outcome->record : nullptr;
  CompetitionSessionController* running = session.get();
  if (!start || !start->game || !start->game->task || !running) {
    eng::Log::Warning("Competition start failed: " + CompetitionSessionController::ErrorDetailOrUnknown(outcome->result));
    co_return;
  }
  // A competition is another kind of play: a list being played ends here.
  BarsServices::Current().GameListClear();
  // The session begins before the game mode changes, so it is already active when the new game is
  // set up.
  running->Begin(competitionId, start->game->seq, start->tournament_name, start->period_key, start->games_total);
  // Stored before the switch to NewGame below, so that the task is waiting when that state is
  // entered.
  dispatcher->PendingPresetGame = *start->game->task;
  EndOfGameOverlayController::HideHostedUnder(dispatcher->gameObject());
  dispatcher->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
  eng::Routine refresh = CompetitionSessionController::RefreshUiRoutine(dispatcher);
  // No member is used after this wait, so the presenter needs no further check.
  co_await std::move(refresh);
}

eng::Routine CompetitionMailboxOverlayPresenter::CancelCompetitionRoutine(int32_t competitionId) {
  if (!IsServerReachable()) co_return;
  auto result = std::make_shared<ApiResult>();
  eng::Routine action =
      ListActionRoutine(CompetitionApi::Cancel(competitionId, ResultInto(result)), result, "Cancel competition failed: ");
  co_await std::move(action);
}

// An id of 0 or less means there is no tournament to leave, and no request is sent.
eng::Routine CompetitionMailboxOverlayPresenter::UnsubscribeTournamentRoutine(int32_t tournamentId) {
  if (!IsServerReachable() || tournamentId <= 0) co_return;
  auto result = std::make_shared<ApiResult>();
  eng::Routine action = ListActionRoutine(CompetitionApi::UnsubscribeTournament(tournamentId, ResultInto(result)), result,
                                          "Unsubscribe tournament failed: ");
  co_await std::move(action);
}

// Shared tail of cancel and leave: waits for the request, refreshes the UI, then rebuilds the
// list. The arguments are taken by value because they must live in the coroutine's frame across
// the waits.
eng::Routine CompetitionMailboxOverlayPresenter::ListActionRoutine(eng::Routine request, std::shared_ptr<ApiResult> result,
                                                                  std::string failurePrefix) {
  std::weak_ptr<CompetitionMailboxOverlayPresenter*> weak = self;
  co_await std::move(request);
  // On failure the rows stay as they were, so the player can try again.
  if (!result->Success) {
    eng::Log::Warning(failurePrefix + CompetitionSessionController::ErrorDetailOrUnknown(*result));
    co_return;
  }
  // Needed before `disp` is read, since that is a member of a presenter that may have been
  // destroyed during the request.
  if (auto alive = weak.lock(); !alive || !*alive) co_return;
  eng::Routine refresh = CompetitionSessionController::RefreshUiRoutine(disp);
  co_await std::move(refresh);
  // Checked a second time because the refresh was another wait. The lock from the first check
  // ended with its if statement and would not have kept the presenter alive anyway.
  if (auto alive = weak.lock(); alive && *alive) RebuildList();
}

}  // namespace qm
