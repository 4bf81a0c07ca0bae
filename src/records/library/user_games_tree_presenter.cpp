/*
 * Carries out the user's actions on the tree of stored games: folders, renames, deletions, moves,
 * saves, loads, new lists and unites. Open comes first, as it installs the opener's callbacks and
 * resets the selection that the other methods read and update. A typical edit trims and checks its
 * input, changes the store inside ChangeAndPersist, and then moves the selection, shows a message
 * and asks for a tree refresh. Saves and new lists meet in WriteJsonToFolder, which obtains the
 * text and may ask before overwriting. The panel is reached through optional function hooks, so a
 * hook that is not set is skipped or replaced by a default.
 */
#include "src/records/library/user_games_tree_presenter.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <utility>
#include <vector>

#include "src/foundation/local_time_name.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/text_util.h"
#include "src/puzzle/record/game_message.h"
#include "src/records/game_list_unite.h"
#include "src/records/game_record_io.h"
#include "src/records/save_kind_inspection.h"

namespace qm {

namespace {

constexpr std::string_view kRoot = StringStoreOps::PROTECTED_ROOT;

// An empty folder path stands for the protected root, so entries are not placed beside it when no
// folder was chosen.
std::string OrRoot(std::string_view folder) { return std::string(folder.empty() ? kRoot : folder); }

// For "A/B/game" this gives "game"; a path without a slash comes back whole.
std::string LastSegment(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Three-way comparison that folds only the ASCII letters; other bytes are compared by their
// unsigned value. When one name is a prefix of the other, the shorter sorts first, so "Game" comes
// before "game2", while "Game" and "game" count as equal.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = lower(static_cast<unsigned char>(a[i]));
    const auto y = lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The name check shared by saves, pastes, new lists and unites; the localised refusal or none.
std::optional<std::string> RefuseGameName(std::string_view name) {
  // Callers trim the name first, so one made only of white space arrives here empty.
  if (name.empty()) return HexLocalization::Get("msg.type_game_name");
  // A slash separates path segments, so a name containing one would address a different folder.
  if (name.find('/') != std::string_view::npos) return HexLocalization::Get("msg.names_no_slash");
  return std::nullopt;
}

}  // namespace

bool SaveKindUiState::CanSelect(GameSaveKind kind) const {
  switch (kind) {
    case GameSaveKind::TaskOnly: return CanSelectTask;
    case GameSaveKind::WithSolution: return CanSelectSolution;
    case GameSaveKind::WithState: return CanSelectState;
  }
  // Reached only for a value outside the three kinds, since each case above returns.
  return false;
}

std::string UserGamesTreePresenter::DefaultGameName() { return LocalTimeName(); }

// Points at the conf's own store, so edits through it act on the live library at once. It is null
// without a conf, which callers have to rule out before they use ChangeAndPersist.
StringStore* UserGamesTreePresenter::Store() { return conf_ ? &conf_->MyUserGames : nullptr; }
const StringStore* UserGamesTreePresenter::Store() const { return conf_ ? &conf_->MyUserGames : nullptr; }

// None covers both a missing store and an empty path. A present but empty text is a separate case,
// which is why callers test for both.
std::optional<std::string> UserGamesTreePresenter::LoadText(std::string_view path) const {
  const StringStore* store = Store();
  if (!store || path.empty()) return std::nullopt;
  return store->Load(path);
}

void UserGamesTreePresenter::Show(const std::string& text) const {
  if (ShowMessage) ShowMessage(text);
}

void UserGamesTreePresenter::Refresh() const {
  if (RequestTreeRefresh) RequestTreeRefresh();
}

// Applies one change to the live store and writes the conf, putting the old tree back if the write
// fails. Requires a store. False means either that the change refused or that the write failed;
// only the write failure is announced here, so callers report a refusal themselves. A change that
// returns false is neither saved nor rolled back, so it must leave the store as it found it.
bool UserGamesTreePresenter::ChangeAndPersist(const std::function<bool(StringStore&)>& change) {
  StringStore& store = *Store();
  StringStore before;
  std::string ignored;
  // The change edits the store in place, so the copy for the rollback has to be taken before it
  // runs. A round trip through JSON gives a tree independent of the live one.
  StringStoreJson::TryPopulateFromJson(StringStoreJson::ToJson(store), before, ignored);
  if (!change(store)) return false;
  if (conf_->SaveUserGames()) return true;
  // Memory would otherwise show an edit that the saved conf lacks. After the swap the rejected
  // tree sits in the local copy and goes away with it.
  std::swap(store.Root, before.Root);
  Show(HexLocalization::Get("msg.library_not_saved"));
  return false;
}

int32_t UserGamesTreePresenter::ResolveActiveListCount() const { return ActiveListCount ? ActiveListCount() : 0; }

// Every callback is replaced, even by an empty one, so nothing from an earlier opening can be
// called by this one. The selection and the flags of the selected file are reset as well.
void UserGamesTreePresenter::Open(std::function<void(const Game&, const std::string&)> onLoaded,
                                  JsonForSave jsonProvider, std::optional<SaveGameOptions> options,
                                  std::optional<std::string> defaultName, std::optional<std::string> initialMsg,
                                  std::function<void(const std::string&)> onSaved, std::function<void()> onClosed,
                                  std::function<bool()> canSaveCurrentField,
                                  std::function<void(const GameList&, const std::string&)> onListLoaded) {
  onLoadedCallback_ = std::move(onLoaded);
  onListLoadedCallback_ = std::move(onListLoaded);
  getJsonForSave_ = std::move(jsonProvider);
  canSaveField_ = std::move(canSaveCurrentField);
  Options = options ? std::move(*options) : SaveGameOptions{};
  // Has to follow the assignment of Options, whose default kind it reads.
  SelectedSaveKind = Options.defaultKind;
  SelectedCurrentGameOnly = ResolveActiveListCount() > 0;
  selectedFileHasSolution_ = selectedFileHasState_ = false;
  onSavedCallback_ = std::move(onSaved);
  onClosedCallback_ = std::move(onClosed);
  SelectedFilePath.reset();
  CurrentParentPath = std::string(kRoot);
  DefaultShareBaseName = defaultName.value_or(std::string());
  cachedPlayfieldMsg_ = initialMsg.value_or(std::string());
  if (Store()) {
    try {
      // The result of EnsureProtectedRoot decides whether the conf is written: on false the save
      // is skipped. An exception is only shown, so the name and message fields below are still
      // filled.
      ChangeAndPersist([](StringStore& store) { return StringStoreOps::EnsureProtectedRoot(store); });
    } catch (const std::exception& e) {
      Show(e.what());
    }
  }
  // Without a default name the field gets one made from the local time, while DefaultShareBaseName
  // stays empty.
  if (SetNameFieldValue) SetNameFieldValue(defaultName ? *defaultName : DefaultGameName());
  if (SetMsgFieldValue) SetMsgFieldValue(cachedPlayfieldMsg_);
}

// Runs the closing callback at most once per Open. It is taken out and cleared before the call, so
// a second close finds nothing, and a callback that opens the panel again can install a new one
// without it being wiped afterwards. The explicit null is needed because a moved-from
// std::function has an unspecified state.
void UserGamesTreePresenter::FireClosedCallback() {
  if (!onClosedCallback_) return;
  auto callback = std::move(onClosedCallback_);
  onClosedCallback_ = nullptr;
  callback();
}

// Only asks the panel to hide; the closing callback is not fired from here.
void UserGamesTreePresenter::OnCancel() {
  if (RequestHide) RequestHide();
}

// The opener's own predicate decides when there is one; otherwise having a serializer is enough.
bool UserGamesTreePresenter::CanSave() const {
  return canSaveField_ ? canSaveField_() : static_cast<bool>(getJsonForSave_);
}

// A folder only changes where new entries go and leaves the selected file alone. A file also fills
// the name field and is inspected for a solution and a state, which then widen the kinds on offer.
void UserGamesTreePresenter::OnTreeNodeSelected(const NodeInfo* node) {
  if (!node) return;
  if (node->IsFolder) {
    CurrentParentPath = node->FullPath;
  } else {
    SelectedFilePath = node->FullPath;
    CurrentParentPath = ParentOf(node->FullPath);
    if (SetNameFieldValue) SetNameFieldValue(node->Name);
    // Cleared before the inspection, so a file that cannot be read or inspected does not inherit
    // the flags of the one selected before it.
    selectedFileHasSolution_ = selectedFileHasState_ = false;
    if (const auto text = LoadText(node->FullPath)) {
      bool hasSolution = false, hasState = false;
      if (records::GameSaveKindSupport::TryInspectRaw(*text, hasSolution, hasState)) {
        selectedFileHasSolution_ = hasSolution;
        selectedFileHasState_ = hasState;
      }
    }
  }
  // The kinds on offer may just have shrunk, so a kind chosen for the previous file may no longer
  // be valid.
  EnsureValidSelectedSaveKind();
}

// Solution and state are each offered when either the selected file or the play field can supply
// them. For the play field the opener's canSelect decides, or else the mere presence of a
// serializer.
SaveKindUiState UserGamesTreePresenter::BuildSaveKindUiState() const {
  SaveKindUiState state{true, true, true, true, true};
  const auto fallback = [this](GameSaveKind kind) {
    return Options.canSelect ? Options.canSelect(kind) : static_cast<bool>(getJsonForSave_);
  };
  state.CanSelectSolution = selectedFileHasSolution_ || fallback(GameSaveKind::WithSolution);
  state.CanSelectState = selectedFileHasState_ || fallback(GameSaveKind::WithState);
  state.ShowCurrentGameOnly = state.DefaultCurrentGameOnly = ResolveActiveListCount() > 0;
  return state;
}

// Keeps the current kind if it is still allowed, and otherwise takes the richest one available:
// state, then solution, then task. With WithSolution selected, a file holding only a state and no
// play field to fall back on, the result is WithState.
void UserGamesTreePresenter::EnsureValidSelectedSaveKind() {
  const SaveKindUiState state = BuildSaveKindUiState();
  if (state.CanSelect(SelectedSaveKind)) return;
  if (state.CanSelectState) SelectedSaveKind = GameSaveKind::WithState;
  else if (state.CanSelectSolution) SelectedSaveKind = GameSaveKind::WithSolution;
  else SelectedSaveKind = GameSaveKind::TaskOnly;
}

void UserGamesTreePresenter::CreateFolderAt(std::string_view parentPath, std::string_view rawName) {
  const std::string_view name = TrimWhiteSpace(rawName);
  if (name.empty()) return Show(HexLocalization::Get("msg.type_folder_name"));
  if (name.find('/') != std::string_view::npos) return Show(HexLocalization::Get("msg.folder_no_slash"));
  const std::string path = StringStoreOps::CombinePath(OrRoot(parentPath), name);
  if (!Store()) return;
  if (StringStoreOps::Exists(*Store(), path)) return Show(HexLocalization::Format("msg.node_exists", {"path", path}));
  try {
    // The lambda cannot refuse, so false here means the write failed and its message is already
    // showing; hence the silent return.
    if (!ChangeAndPersist([&](StringStore& store) {
          StringStoreOps::CreateFolder(store, path);
          return true;
        }))
      return;
  } catch (const std::exception& e) {
    return Show(e.what());
  }
  // The new folder becomes the current parent, so what is added next goes into it.
  CurrentParentPath = path;
  Show(HexLocalization::Format("msg.created_folder", {"path", path}));
  Refresh();
}

// Renames within the same parent: "A/old" with the new name "new" becomes "A/new". The protected
// root is turned away before the store is touched.
void UserGamesTreePresenter::RenamePath(std::string_view targetPath, std::string_view rawName) {
  const std::string_view newName = TrimWhiteSpace(rawName);
  if (newName.empty()) return Show(HexLocalization::Get("msg.type_new_name"));
  if (newName.find('/') != std::string_view::npos) return Show(HexLocalization::Get("msg.names_no_slash"));
  if (targetPath.empty()) return Show(HexLocalization::Get("msg.nothing_selected_rename"));
  if (StringStoreOps::IsProtectedRoot(targetPath))
    return Show(HexLocalization::Format("msg.protected_folder_no_rename", {"folder", kRoot}));
  if (!Store()) return;
  // ChangeAndPersist returns false for a refused rename and for a failed write alike. This flag
  // tells them apart, so that a failed write does not get a second, misleading message.
  bool refused = false;
  const bool done = ChangeAndPersist([&](StringStore& store) {
    refused = !StringStoreOps::Rename(store, targetPath, newName);
    return !refused;
  });
  if (refused)
    return Show(HexLocalization::Format("msg.could_not_rename", {"oldPath", targetPath, "newName", newName}));
  if (!done) return;
  const std::string parent = ParentOf(targetPath);
  const std::string newPath = StringStoreOps::CombinePath(parent, newName);
  // The kind is looked up under the new path because the old one no longer exists. After a folder
  // rename the file selection is dropped, as it could point below the old folder path.
  if (StringStoreOps::IsFile(*Store(), newPath)) {
    SelectedFilePath = newPath;
    CurrentParentPath = parent;
  } else {
    SelectedFilePath.reset();
    CurrentParentPath = newPath;
  }
  Show(HexLocalization::Format("msg.renamed_to", {"path", newPath}));
  Refresh();
}

// Afterwards the parent of the deleted entry is current, or the protected root if that parent is
// empty, and no file is selected.
void UserGamesTreePresenter::DeletePath(std::string_view path) {
  if (path.empty()) return Show(HexLocalization::Get("msg.nothing_selected"));
  if (StringStoreOps::IsProtectedRoot(path))
    return Show(HexLocalization::Format("msg.protected_folder_no_delete", {"folder", kRoot}));
  if (!Store()) return;
  bool refused = false;
  const bool done = ChangeAndPersist([&](StringStore& store) {
    refused = !StringStoreOps::Delete(store, path);
    return !refused;
  });
  if (refused) return Show(HexLocalization::Format("msg.could_not_delete", {"path", path}));
  if (!done) return;
  CurrentParentPath = OrRoot(ParentOf(path));
  SelectedFilePath.reset();
  Show(HexLocalization::Format("msg.deleted", {"path", path}));
  Refresh();
}

void UserGamesTreePresenter::MovePathToFolder(std::string_view source, std::string_view dest) {
  if (source.empty() || dest.empty()) return Show(HexLocalization::Get("msg.select_file_move"));
  if (StringStoreOps::IsProtectedRoot(source))
    return Show(HexLocalization::Format("msg.protected_folder_no_rename", {"folder", kRoot}));
  if (!Store()) return;
  // Read before the move, since the source path is gone afterwards and the kind is still needed to
  // set the selection.
  const bool sourceIsFolder = StringStoreOps::IsFolder(*Store(), source);
  bool refused = !UserGamesTransferPlanner::IsValidStorageMove(source, dest, sourceIsFolder);
  // When the planner rejects the move, the short circuit skips the snapshot and the store
  // entirely. Both kinds of rejection leave the flag set and end in the same message.
  const bool done = !refused && ChangeAndPersist([&](StringStore& store) {
    refused = !StringStoreOps::Move(store, source, dest);
    return !refused;
  });
  if (refused) return Show(HexLocalization::Format("msg.could_not_move", {"source", source, "dest", dest}));
  if (!done) return;
  // Moving "A/game" into "B" gives "B/game": the last segment is kept.
  const std::string newPath = StringStoreOps::CombinePath(dest, LastSegment(source));
  if (sourceIsFolder) {
    SelectedFilePath.reset();
    CurrentParentPath = newPath;
  } else {
    SelectedFilePath = newPath;
  }
  Show(HexLocalization::Format("msg.moved_to", {"path", newPath}));
  Refresh();
}

// The two Selected fields must be set before the write: GetJsonForKind reads the current-game
// choice, and the message for an empty result depends on the kind. An absent message reaches the
// serializer as none rather than as an empty string, although the message field shows both as
// empty.
void UserGamesTreePresenter::SaveToFolder(std::string_view folderPath, std::string_view name,
                                          std::optional<std::string_view> msg, GameSaveKind kind,
                                          bool currentGameOnly) {
  SelectedCurrentGameOnly = currentGameOnly;
  SelectedSaveKind = kind;
  if (SetMsgFieldValue) SetMsgFieldValue(std::string(msg.value_or(std::string_view())));
  const std::optional<std::string> message = msg ? std::optional<std::string>(*msg) : std::nullopt;
  WriteJsonToFolder(folderPath, name, [this, kind, message]() { return GetJsonForKind(kind, message); });
}

// Common path for play field saves and for lists made from a folder. The factory is called only
// after the name has passed and no folder holds that path, because producing the text can also
// change the play field's message. A new file is stored at once; an existing one needs a
// confirmation, and without a confirm hook nothing is written.
void UserGamesTreePresenter::WriteJsonToFolder(std::string_view folderPath, std::string_view rawName,
                                               TextFactory factory) {
  if (!factory) return Show(HexLocalization::Get("msg.nothing_to_save_empty"));
  const std::string_view name = TrimWhiteSpace(rawName);
  if (auto refusal = RefuseGameName(name)) return Show(*refusal);
  const std::string fullPath = StringStoreOps::CombinePath(OrRoot(folderPath), name);
  if (!Store()) return;
  if (StringStoreOps::IsFolder(*Store(), fullPath))
    return Show(HexLocalization::Format("msg.folder_name_exists", {"name", name}));
  const std::optional<std::string> text = factory();
  if (!text || text->empty()) return ShowSaveKindEmptyMessage();
  if (!StringStoreOps::IsFile(*Store(), fullPath)) return CompleteSave(fullPath, *text);
  if (!RequestConfirm) return;
  // The path and text are copied because the answer may come after this method has returned. The
  // text is fixed when the question is asked, so play continued in the meantime does not alter
  // what gets stored.
  RequestConfirm(HexLocalization::Format("msg.confirm_overwrite", {"name", name, "path", fullPath}),
                 [this, fullPath, stored = *text]() { CompleteSave(fullPath, stored); });
}

// May run late, from a confirmation, so the store is checked again. The selection and the opener's
// saved callback follow only after the conf has been written.
void UserGamesTreePresenter::CompleteSave(const std::string& fullPath, const std::string& text) {
  if (!Store()) return;
  try {
    if (!ChangeAndPersist([&](StringStore& store) {
          store.Save(fullPath, text);
          return true;
        }))
      return;
  } catch (const std::exception& e) {
    return Show(e.what());
  }
  SelectedFilePath = fullPath;
  Refresh();
  if (onSavedCallback_) onSavedCallback_(fullPath);
}

// Picks the message by the last selected kind; a task has no message of its own and gets the
// general one.
void UserGamesTreePresenter::ShowSaveKindEmptyMessage() {
  switch (SelectedSaveKind) {
    case GameSaveKind::WithState: return Show(HexLocalization::Get("msg.no_state_to_save"));
    case GameSaveKind::WithSolution: return Show(HexLocalization::Get("msg.no_solution_to_save"));
    case GameSaveKind::TaskOnly: break;
  }
  Show(HexLocalization::Get("msg.nothing_to_save_empty"));
}

// The clamped message goes to the play field before the serializer runs, so the field and the
// stored text carry the same message. The view passed on points into the local clamped copy and is
// valid only during the call.
std::optional<std::string> UserGamesTreePresenter::GetJsonForKind(GameSaveKind kind,
                                                                  std::optional<std::string_view> msg) {
  if (!getJsonForSave_) return std::nullopt;
  const std::optional<std::string> clamped = GameMessage::Clamp(msg);
  if (ApplyMsgToPlayfield) ApplyMsgToPlayfield(clamped, SelectedCurrentGameOnly);
  return getJsonForSave_(kind, clamped ? std::optional<std::string_view>(*clamped) : std::nullopt,
                         SelectedCurrentGameOnly);
}

// The file and kind become the selection even if loading then fails. A record holds a list or a
// single game, and each goes to its own callback.
void UserGamesTreePresenter::LoadFromStorage(std::string_view filePath, GameSaveKind kind) {
  SelectedFilePath = filePath.empty() ? std::nullopt : std::optional<std::string>(filePath);
  SelectedSaveKind = kind;
  if (filePath.empty()) return Show(HexLocalization::Get("msg.pick_game_load"));
  if (!Store()) return;
  const auto text = LoadText(filePath);
  if (!text || text->empty()) return Show(HexLocalization::Get("msg.no_content"));
  std::optional<Game> game;
  std::optional<GameList> list;
  std::string error;
  if (!GameRecordIo::TryDeserializeRecord(*text, game, list, error))
    return Show(HexLocalization::Format("msg.cannot_parse_game", {"detail", error}));
  const std::string path(filePath);
  if (list) {
    // The chosen kind is applied before the callback, so the opener receives the record already
    // adjusted to it.
    list->ApplyLoadSaveKind(kind);
    if (onListLoadedCallback_) onListLoadedCallback_(*list, path);
  } else if (game) {
    game->ApplyLoadSaveKind(kind);
    if (onLoadedCallback_) onLoadedCallback_(*game, path);
  }
  Refresh();
}

// Reads a single game without touching the selection or showing a message; the caller gets the
// reason in error. Without a store it returns false and leaves error unchanged.
bool UserGamesTreePresenter::TryLoadStoredGame(std::string_view filePath, std::optional<Game>& game,
                                               std::string& error) const {
  game.reset();
  if (filePath.empty()) {
    error = HexLocalization::Get("msg.pick_game_load");
    return false;
  }
  if (!Store()) return false;
  const auto text = LoadText(filePath);
  if (!text || text->empty()) {
    error = HexLocalization::Get("msg.no_content");
    return false;
  }
  return GameRecordIo::TryDeserialize(*text, game, error);
}

// Missing or empty text gives false with error unchanged; only the parser writes to it.
bool UserGamesTreePresenter::TryLoadStoredList(std::string_view filePath, std::optional<GameList>& list,
                                               std::string& error) const {
  list.reset();
  const auto text = LoadText(filePath);
  if (!text || text->empty()) return false;
  return GameRecordIo::TryDeserializeList(*text, list, error);
}

// Gathers the games stored in a folder into one list saved in that same folder. Subfolders, empty
// entries and texts that do not parse as a game are passed over without a message.
void UserGamesTreePresenter::CreateListFromFolder(std::string_view folderPath, std::string_view rawName) {
  const std::string_view listName = TrimWhiteSpace(rawName);
  if (auto refusal = RefuseGameName(listName)) return Show(*refusal);
  if (!Store()) return;
  const std::string folder = OrRoot(folderPath);
  std::vector<std::pair<std::string, Game>> found;
  for (const auto& node : StringStoreOps::List(*Store(), folder)) {
    if (node.IsFolder) continue;
    const auto text = Store()->Load(node.FullPath);
    if (!text || text->empty()) continue;
    std::optional<Game> game;
    std::string error;
    if (GameRecordIo::TryDeserialize(*text, game, error) && game) found.emplace_back(node.Name, std::move(*game));
  }
  if (found.empty()) return Show(HexLocalization::Get("gamelist.folder_no_games"));
  // Checked after the filtering, so entries that were passed over do not count towards the limit.
  if (static_cast<int32_t>(found.size()) > GameList::MaxGames) return Show(HexLocalization::Get("gamelist.too_many"));
  // The order of the games in the list follows their file names. Names differing only in ASCII
  // case compare equal, and the stable sort keeps those in the order the store listed them.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return CompareIgnoringCase(a.first, b.first) < 0; });
  // These point into found, so they may be collected only once it has stopped growing and been
  // sorted.
  std::vector<const Game*> games;
  for (const auto& entry : found) games.push_back(&entry.second);
  auto list = GameListWorkingBuffer::CreateFromGames(games, listName);
  if (!list) return Show(HexLocalization::Get("gamelist.folder_no_games"));
  WriteJsonToFolder(folder, listName, [json = list->ToJson()]() { return json; });
}

// Merges two stored records into one placed beside the target. Uniting "A/x" into "B/y" under the
// name "z" stores "B/z" and removes both originals. Each side may be a game or a list, and
// GameListUnite receives null for the form a side does not have.
void UserGamesTreePresenter::UniteStoredLeaves(std::string_view sourcePath, std::string_view targetPath,
                                               std::string_view rawName, std::optional<std::string_view> listMsg) {
  const std::string_view name = TrimWhiteSpace(rawName);
  if (auto refusal = RefuseGameName(name)) return Show(*refusal);
  if (sourcePath.empty() || targetPath.empty() || sourcePath == targetPath) return;
  if (!Store()) return;
  const auto sourceText = LoadText(sourcePath);
  const auto targetText = LoadText(targetPath);
  const std::string failed = HexLocalization::Get("gamelist.unite_failed");
  if (!sourceText || sourceText->empty() || !targetText || targetText->empty()) return Show(failed);
  std::optional<Game> sourceGame, targetGame;
  std::optional<GameList> sourceList, targetList;
  std::string error;
  if (!GameRecordIo::TryDeserializeRecord(*sourceText, sourceGame, sourceList, error) ||
      !GameRecordIo::TryDeserializeRecord(*targetText, targetGame, targetList, error))
    return Show(failed);
  // Cleared so that a message shown below can only come from the unite itself.
  error.clear();
  const auto united = GameListUnite::TryUnite(sourceGame ? &*sourceGame : nullptr, sourceList ? &*sourceList : nullptr,
                                              targetGame ? &*targetGame : nullptr, targetList ? &*targetList : nullptr,
                                              listMsg, error);
  if (!united) return Show(error.empty() ? failed : error);
  const std::string parent = OrRoot(ParentOf(targetPath));
  const std::string destination = StringStoreOps::CombinePath(parent, name);
  if (StringStoreOps::IsFolder(*Store(), destination))
    return Show(HexLocalization::Format("msg.folder_name_exists", {"name", name}));
  // The paths arrive as views that may be gone by the time a confirmation is answered, so the
  // closure owns copies of them and of the finished text.
  auto complete = [this, destination, source = std::string(sourcePath), target = std::string(targetPath), parent,
                   text = united->ToJson()]() { CompleteUnite(destination, source, target, parent, text); };
  // Reusing the target's own name replaces it without a question, as the target is consumed
  // anyway. Any other existing file needs a yes, including the source when it lies in the same
  // folder and its name is chosen.
  if (StringStoreOps::IsFile(*Store(), destination) && destination != targetPath) {
    if (RequestConfirm)
      RequestConfirm(HexLocalization::Format("msg.confirm_overwrite", {"name", name, "path", destination}),
                     std::move(complete));
    return;
  }
  complete();
}

// The save and both deletions form one change, so a failed write brings back the originals as well
// as any overwritten file.
void UserGamesTreePresenter::CompleteUnite(const std::string& destination, const std::string& source,
                                           const std::string& target, const std::string& parent,
                                           const std::string& text) {
  if (!Store()) return;
  if (!ChangeAndPersist([&](StringStore& store) {
        store.Save(destination, text);
        // The destination can be one of the two originals, and deleting it then would remove the
        // record just stored.
        if (source != destination) StringStoreOps::Delete(store, source);
        if (target != destination && target != source) StringStoreOps::Delete(store, target);
        return true;
      }))
    return;
  SelectedFilePath = destination;
  CurrentParentPath = parent;
  Refresh();
  Show(HexLocalization::Format("msg.imported", {"path", destination}));
}

// Describes the play field alone, ignoring the selected file. The current-game variants use
// canSelectCurrentGame when it is given and otherwise repeat the answer for the whole field.
SaveKindUiState UserGamesTreePresenter::GetSaveKindUiStateForPlayfield() const {
  SaveKindUiState state{true, true, true, true, true};
  const bool serializer = static_cast<bool>(getJsonForSave_);
  const auto can = [&](GameSaveKind kind) { return Options.canSelect ? Options.canSelect(kind) : serializer; };
  const auto canCurrent = [&](GameSaveKind kind) {
    return Options.canSelectCurrentGame ? Options.canSelectCurrentGame(kind) : can(kind);
  };
  state.CanSelectSolution = can(GameSaveKind::WithSolution);
  state.CanSelectState = can(GameSaveKind::WithState);
  state.CanSelectSolutionCurrentGame = canCurrent(GameSaveKind::WithSolution);
  state.CanSelectStateCurrentGame = canCurrent(GameSaveKind::WithState);
  state.ShowCurrentGameOnly = state.DefaultCurrentGameOnly = ResolveActiveListCount() > 0;
  return state;
}

SaveKindUiState UserGamesTreePresenter::GetSaveKindUiStateForStoredFile(std::string_view filePath) const {
  SaveKindUiState state{true, true, true, true, true};
  if (const auto text = LoadText(filePath)) {
    bool hasSolution = false, hasState = false;
    // If the text is missing or cannot be inspected, the initial values stay in place.
    if (records::GameSaveKindSupport::TryInspectRaw(*text, hasSolution, hasState)) {
      state.CanSelectSolution = hasSolution;
      state.CanSelectState = hasState;
    }
  }
  return state;
}

// A non-empty message from the running game wins; otherwise the one handed to Open is used.
std::string UserGamesTreePresenter::PeekPlayfieldMessage() const {
  if (RunningGameMessage)
    if (const auto msg = RunningGameMessage(); msg && !msg->empty()) return *msg;
  return cachedPlayfieldMsg_;
}

std::string UserGamesTreePresenter::PeekPlayfieldListMessage() const {
  if (!ActiveListMessage) return {};
  return ActiveListMessage().value_or(std::string());
}

// Tries the text as a list first and then as a single game, so a list yields its own message and
// not that of a game inside it. If neither parses, or no message is set, the result is empty.
std::string UserGamesTreePresenter::PeekStoredMessage(std::string_view filePath) const {
  std::string error;
  std::optional<GameList> list;
  if (TryLoadStoredList(filePath, list, error) && list) return list->msg.value_or(std::string());
  std::optional<Game> game;
  if (TryLoadStoredGame(filePath, game, error) && game) return game->msg.value_or(std::string());
  return {};
}

}  // namespace qm
