/*
 * Forwards calls to the awards, target info and message bars, the mailbox overlay, the upper menu
 * and the game list and competition sessions. The bars are looked up through EnsureOn at each
 * call, the sessions and the menu script are kept as handles that are tested before use, and the
 * mailbox presenter is owned here. ListSession and CompetitionSession create their session on
 * demand; the other session calls, apart from GameListBegin, work with what already exists.
 * Without a session, queries give an empty or default answer, and the two solve routines fall back
 * to the base class BarsServices.
 */
#include "src/bars/bars_runtime.h"

#include <utility>

#include "src/bars/awards_bar_controller.h"
#include "src/bars/competition_mailbox_overlay_presenter.h"
#include "src/bars/competition_mailbox_service.h"
#include "src/bars/competition_session_controller.h"
#include "src/bars/game_list_session_controller.h"
#include "src/bars/game_message_bar_controller.h"
#include "src/bars/target_info_bar_controller.h"
#include "src/bars/upper_menu_controller_script.h"
#include "src/bars/upper_menu_scene.h"
#include "src/shell/dispatcher_script.h"

namespace qm {

// Both are defined here because destroying the owned mailbox presenter needs its complete type,
// which this file includes.
BarsRuntime::BarsRuntime() = default;
BarsRuntime::~BarsRuntime() = default;

IUpperMenuController* BarsRuntime::AddUpperMenuController(eng::GameObject& go) {
  UpperMenuControllerScript* script = UpperMenuScene::Build(go);
  // A handle is kept because the script belongs to the scene object and may go away with it;
  // RefreshLevelInfo tests it before use.
  upperMenu = eng::Handle<UpperMenuControllerScript>(script);
  return script;
}

void BarsRuntime::EnsureSessionComponents(DispatcherScript& disp) {
  dispatcher = eng::Handle<DispatcherScript>(&disp);
  // Called for the side effect: both calls create their session if needed and bind it to the
  // dispatcher, and the returned references are dropped.
  ListSession(disp);
  CompetitionSession(disp);
}

void BarsRuntime::EnsureBars(DispatcherScript& disp) {
  dispatcher = eng::Handle<DispatcherScript>(&disp);
  AwardsBarController::EnsureOn(&disp);
  TargetInfoBarController::EnsureOn(&disp);
}

void BarsRuntime::EnsureMailbox(eng::RectTransform* overlayRoot, DispatcherScript& disp) {
  dispatcher = eng::Handle<DispatcherScript>(&disp);
  // A new presenter is made on the first call, for another dispatcher, or when the old one has no
  // root. Otherwise the existing one stays and overlayRoot is not looked at.
  if (!mailbox || mailbox->Dispatcher() != &disp || !mailbox->Root()) {
    // CompetitionSession runs first as an argument, so the session exists by the time the
    // presenter receives its address.
    mailbox = std::make_unique<CompetitionMailboxOverlayPresenter>(overlayRoot, &disp, &disp, &CompetitionSession(disp));
  }
  // Also runs for a presenter that was kept, so it has to put up with repeated calls.
  mailbox->EnsureBuilt();
}

void BarsRuntime::RefreshLevelInfo() {
  if (UpperMenuControllerScript* script = upperMenu.get()) {
    script->RefreshLevelInfo();
  } else {
    // With no menu script alive, the base class behaviour applies.
    BarsServices::RefreshLevelInfo();
  }
}

void BarsRuntime::TargetInfoBarRefreshMode() {
  // This method and the similar ones below ask EnsureOn each time instead of keeping a pointer to
  // the bar. A null result makes the call do nothing.
  if (TargetInfoBarController* bar = TargetInfoBarController::EnsureOn(Dispatcher())) bar->RefreshMode();
}

void BarsRuntime::TargetInfoBarRefreshAllowedNumbersWidget() {
  if (TargetInfoBarController* bar = TargetInfoBarController::EnsureOn(Dispatcher())) bar->RefreshAllowedNumbersWidget();
}

void BarsRuntime::TargetInfoBarRefreshRepresentationWidget() {
  if (TargetInfoBarController* bar = TargetInfoBarController::EnsureOn(Dispatcher())) bar->RefreshRepresentationWidget();
}

void BarsRuntime::TargetInfoBarRefreshCreatorTargetingWidgets() {
  if (TargetInfoBarController* bar = TargetInfoBarController::EnsureOn(Dispatcher())) {
    bar->RefreshCreatorTargetingWidgets();
  }
}

void BarsRuntime::GameMessageBarRefreshMode() {
  if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(Dispatcher())) bar->RefreshMode();
}

void BarsRuntime::GameMessageBarRefreshFromGame() {
  if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(Dispatcher())) bar->RefreshFromGame();
}

void BarsRuntime::GameMessageBarSetCompetitionStatus(std::optional<std::string> status) {
  if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(Dispatcher())) {
    // An empty optional is passed on like any other value, so the bar itself decides what it
    // means. If there is no bar, the text is dropped.
    bar->SetCompetitionStatus(std::move(status));
  }
}

void BarsRuntime::GameMessageBarSetGameListProgress(std::optional<std::string> progress) {
  if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(Dispatcher())) {
    bar->SetGameListProgress(std::move(progress));
  }
}

void BarsRuntime::GameMessageBarSetGameListStatus(std::optional<std::string> status) {
  if (GameMessageBarController* bar = GameMessageBarController::EnsureOn(Dispatcher())) {
    bar->SetGameListStatus(std::move(status));
  }
}

void BarsRuntime::AwardsBarRefreshTargetChip() {
  if (AwardsBarController* bar = AwardsBarController::EnsureOn(Dispatcher())) bar->RefreshTargetChip();
}

void BarsRuntime::AwardsBarHideGallery() { AwardsBarController::HideGallery(Dispatcher()); }

void BarsRuntime::AwardsBarSyncListMessage() { AwardsBarController::SyncListMessage(Dispatcher()); }

eng::Routine BarsRuntime::AwardsBarRefreshRoutine(DispatcherScript& disp) {
  // Stores the dispatcher just as the Ensure methods do, so this routine can also be the first
  // call that brings one.
  dispatcher = eng::Handle<DispatcherScript>(&disp);
  return AwardsBarController::RefreshRoutine(&disp);
}

namespace {

// The session component on the dispatcher's object, added once and bound to the dispatcher.
template <class Session>
Session& SessionOn(eng::Handle<Session>& handle, DispatcherScript& disp) {
  // Looks in three places in turn: the handle, the dispatcher's object, and last a newly added
  // component. The middle step prevents a second component when the handle is empty but the object
  // already carries a session.
  Session* session = handle.get();
  if (!session) {
    eng::GameObject& go = *disp.gameObject();
    session = go.GetComponent<Session>();
    if (!session) session = go.AddComponent<Session>();
    handle = eng::Handle<Session>(session);
  }
  // Runs on each call, also for a session found through its handle, so Init must tolerate being
  // repeated with the same dispatcher.
  session->Init(disp);
  return *session;
}

}  // namespace

GameListSessionController& BarsRuntime::ListSession(DispatcherScript& disp) { return SessionOn(listSession, disp); }

CompetitionSessionController& BarsRuntime::CompetitionSession(DispatcherScript& disp) {
  return SessionOn(competitionSession, disp);
}

bool BarsRuntime::CompetitionIsActive() const {
  // Asking does not create a session; without one, no competition is active.
  const CompetitionSessionController* session = competitionSession.get();
  return session && session->IsActive();
}

std::string BarsRuntime::CompetitionFormatStatusLine() const {
  const CompetitionSessionController* session = competitionSession.get();
  return session ? session->FormatStatusLine() : std::string();
}

void BarsRuntime::CompetitionClear() {
  if (CompetitionSessionController* session = competitionSession.get()) session->Clear();
}

eng::Routine BarsRuntime::CompetitionHandleSolveRoutine(Game game, int32_t cUser) {
  if (CompetitionSessionController* session = competitionSession.get()) {
    // The game is moved in just one of the two branches, so the fallback below still receives it
    // whole.
    return session->HandleSolveRoutine(std::move(game), cUser);
  }
  return BarsServices::CompetitionHandleSolveRoutine(std::move(game), cUser);
}

eng::Routine BarsRuntime::MailboxRefreshRoutine() { return CompetitionMailboxService::RefreshRoutine(); }

void BarsRuntime::MailboxShow() {
  // Until EnsureMailbox has run there is no presenter, and the request is ignored.
  if (mailbox) mailbox->Show();
}

void BarsRuntime::MailboxTickLayout() {
  if (mailbox) mailbox->TickLayout();
}

const GameList* BarsRuntime::GameListSessionList(int32_t& currentIndex) const {
  const GameListSessionController* session = listSession.get();
  // Written before the list is checked, so the caller gets a defined index, 0 without a session,
  // even when the result is null.
  currentIndex = session ? session->CurrentIndex() : 0;
  // The pointer leads to the list the session holds, not to a copy, so it must not be kept across
  // a call that clears or replaces that list.
  return session && session->List() ? &*session->List() : nullptr;
}

void BarsRuntime::GameListClear() {
  if (GameListSessionController* session = listSession.get()) session->Clear();
}

void BarsRuntime::GameListBegin(DispatcherScript& disp, const GameList& list, const std::optional<std::string>& path) {
  // Goes through ListSession, not the bare handle, so starting a list works even if no session
  // component has been added yet.
  ListSession(disp).Begin(&list, path);
}

eng::Routine BarsRuntime::GameListHandleSolveRoutine(Game game) {
  // As with the competition, the game is moved once: into the session if there is one, otherwise
  // into the base class routine.
  if (GameListSessionController* session = listSession.get()) return session->HandleSolveRoutine(std::move(game));
  return BarsServices::GameListHandleSolveRoutine(std::move(game));
}

bool BarsRuntime::GameListSelectGame(int32_t index) {
  GameListSessionController* session = listSession.get();
  // Without a session this is false, the same answer as for a selection the session refuses.
  return session && session->SelectGame(index);
}

std::string BarsRuntime::GameListMessageForDisplay() const {
  const GameListSessionController* session = listSession.get();
  return session ? session->ListMessageForDisplay() : std::string();
}

std::optional<GameList> BarsRuntime::GameListCaptureListForSave(GameLogic* gl, GameSaveKind kind,
                                                                const std::optional<std::string>& msg) {
  GameListSessionController* session = listSession.get();
  // Saving does not create a session either: without one the result is nullopt, and the caller has
  // to handle that case.
  return session ? session->CaptureListForSave(gl, kind, msg) : std::nullopt;
}

std::optional<Game> BarsRuntime::GameListCaptureCurrentGameForSave(GameLogic* gl, GameSaveKind kind,
                                                                   const std::optional<std::string>& msg) {
  // Follows the same rule as the list capture above, for the current game alone.
  GameListSessionController* session = listSession.get();
  return session ? session->CaptureCurrentGameForSave(gl, kind, msg) : std::nullopt;
}

}  // namespace qm
