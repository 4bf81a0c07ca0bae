/*
 * Serves the upper menu and game-list calls of the bars seam by forwarding them to components that
 * live on game objects and are remembered through handles. EnsureSessionComponents and
 * GameListBegin create the list session when it is missing. The other list calls only look it up,
 * and without one they do nothing, give an empty answer or fall back to BarsServices.
 */
#include "src/bars/bars_stand_in.h"

#include "src/bars/game_list_session_controller.h"
#include "src/bars/upper_menu_controller_script.h"
#include "src/shell/dispatcher_script.h"

namespace qm {

IUpperMenuController* BarsStandIn::AddUpperMenuController(eng::GameObject& go) {
  auto* script = go.AddComponent<UpperMenuControllerScript>();
  upperMenu = eng::Handle<UpperMenuControllerScript>(script);
  return script;
}

void BarsStandIn::RefreshLevelInfo() {
  // The handle is empty until AddUpperMenuController has run, and the base refresh covers that
  // case.
  if (UpperMenuControllerScript* script = upperMenu.get()) {
    script->RefreshLevelInfo();
  } else {
    BarsServices::RefreshLevelInfo();
  }
}

// Looks in the handle first, then on the dispatcher's object, and adds a component only when both
// have none, so one object does not end up with two sessions. Init runs on each call, so it has to
// bear being repeated.
GameListSessionController& BarsStandIn::ListSession(DispatcherScript& disp) {
  GameListSessionController* session = listSession.get();
  if (!session) {
    eng::GameObject& go = *disp.gameObject();
    session = go.GetComponent<GameListSessionController>();
    if (!session) session = go.AddComponent<GameListSessionController>();
    listSession = eng::Handle<GameListSessionController>(session);
  }
  session->Init(disp);
  return *session;
}

void BarsStandIn::EnsureSessionComponents(DispatcherScript& disp) { ListSession(disp); }

const GameList* BarsStandIn::GameListSessionList(int32_t& currentIndex) const {
  const GameListSessionController* session = listSession.get();
  // Written even when the result is null: without a session the index is 0.
  currentIndex = session ? session->CurrentIndex() : 0;
  return session && session->List() ? &*session->List() : nullptr;
}

void BarsStandIn::GameListClear() {
  if (GameListSessionController* session = listSession.get()) session->Clear();
}

void BarsStandIn::GameListBegin(DispatcherScript& disp, const GameList& list, const std::optional<std::string>& path) {
  ListSession(disp).Begin(&list, path);
}

eng::Routine BarsStandIn::GameListHandleSolveRoutine(Game game) {
  // Hands the session's routine to the caller, who has to run it.
  if (GameListSessionController* session = listSession.get()) return session->HandleSolveRoutine(std::move(game));
  return BarsServices::GameListHandleSolveRoutine(std::move(game));
}

bool BarsStandIn::GameListSelectGame(int32_t index) {
  GameListSessionController* session = listSession.get();
  return session && session->SelectGame(index);
}

std::string BarsStandIn::GameListMessageForDisplay() const {
  const GameListSessionController* session = listSession.get();
  return session ? session->ListMessageForDisplay() : std::string();
}

std::optional<GameList> BarsStandIn::GameListCaptureListForSave(GameLogic* gl, GameSaveKind kind,
                                                                const std::optional<std::string>& msg) {
  GameListSessionController* session = listSession.get();
  return session ? session->CaptureListForSave(gl, kind, msg) : std::nullopt;
}

std::optional<Game> BarsStandIn::GameListCaptureCurrentGameForSave(GameLogic* gl, GameSaveKind kind,
                                                                   const std::optional<std::string>& msg) {
  GameListSessionController* session = listSession.get();
  return session ? session->CaptureCurrentGameForSave(gl, kind, msg) : std::nullopt;
}

}  // namespace qm
