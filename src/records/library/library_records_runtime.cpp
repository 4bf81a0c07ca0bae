/*
 * Runs the saved-games panel for the rest of the program. Opening it or asking for a confirmation
 * first makes sure a panel exists, while closing, hiding and relabelling act on the remembered one
 * and do nothing without it. The panel is remembered by handle and looked up again at each use.
 * OpenPanel also adapts the caller's callbacks to the shapes the panel takes.
 */
#include "src/records/library/library_records_runtime.h"

#include <optional>
#include <utility>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "src/shell/dispatcher_script.h"

namespace qm {

UserGamesTreePanelController& LibraryRecordsRuntime::EnsureUserGamesPanel(DispatcherScript& disp) {
  UserGamesTreePanelController* current = panel.get();
  // The remembered panel serves only the dispatcher object it hangs under; for another one the
  // search starts again.
  if (current && current->gameObject()->parent() == disp.gameObject()) return *current;
  eng::GameObject* object = disp.gameObject()->FindChild(UserGamesTreePanelController::ObjectName);
  current = object ? object->GetComponent<UserGamesTreePanelController>() : nullptr;
  if (!current) {
    object = eng::GameObject::Create(std::string(UserGamesTreePanelController::ObjectName), disp.gameObject());
    object->AddComponent<eng::RectTransform>();
    current = object->AddComponent<UserGamesTreePanelController>();
    // Init runs just for a panel made here; one found by name is taken as already initialised.
    current->Init(&disp);
  }
  panel = current;
  return *current;
}

bool LibraryRecordsRuntime::IsPanelOpen() const {
  const UserGamesTreePanelController* current = panel.get();
  return current && current->IsPanelOpen();
}

void LibraryRecordsRuntime::OpenPanel(DispatcherScript& disp, UserGamesPanelRequest request) {
  UserGamesTreePanelController& target = EnsureUserGamesPanel(disp);
  // The tree's paths are never empty; "clipboard" stands for a record pasted in.
  auto onLoaded = [loaded = std::move(request.onGameLoaded)](const Game& game, const std::string& path) {
    if (loaded) loaded(game, path.empty() ? std::nullopt : std::optional<std::string>(path));
  };
  auto onListLoaded = [loaded = std::move(request.onGameListLoaded)](const GameList& list, const std::string& path) {
    if (loaded) loaded(list, path.empty() ? std::nullopt : std::optional<std::string>(path));
  };
  // The message view is copied into an owned string for the caller, and no message stays distinct
  // from an empty one. Without a saver the answer is nullopt.
  auto saveText = [save = std::move(request.saveText)](GameSaveKind kind, std::optional<std::string_view> msg,
                                                       bool currentOnly) -> std::optional<std::string> {
    if (!save) return std::nullopt;
    return save(kind, msg ? std::optional<std::string>(*msg) : std::nullopt, currentOnly);
  };
  // The caller learns that something was saved, not where, so the path is dropped.
  auto onSaved = [saved = std::move(request.onSaved)](const std::string&) {
    if (saved) saved();
  };
  target.Open(std::move(onLoaded), std::move(saveText), std::move(request.options), std::move(request.defaultName),
              std::move(request.initialMessage), std::move(onSaved), std::move(request.onClosed),
              std::move(request.canSaveCurrentGame), std::move(onListLoaded));
}

void LibraryRecordsRuntime::ClosePanel() {
  if (UserGamesTreePanelController* current = panel.get()) current->ClosePanel();
}

void LibraryRecordsRuntime::RequestConfirm(DispatcherScript& disp, std::string message, std::function<void()> onYes) {
  // Checked first, so a request with nothing to run does not create a panel.
  if (!onYes) return;
  EnsureUserGamesPanel(disp).RequestConfirm(message, std::move(onYes));
}

void LibraryRecordsRuntime::ForceHideForQuit() {
  if (UserGamesTreePanelController* current = panel.get()) current->ForceHideForQuit();
}

void LibraryRecordsRuntime::RefreshLocalizedUi() {
  if (UserGamesTreePanelController* current = panel.get()) current->RefreshLocalizedUi();
}

}  // namespace qm
