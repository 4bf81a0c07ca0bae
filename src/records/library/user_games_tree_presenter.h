#pragma once

// The non-visual half of the saved-games library: selection and save-kind state, and every
// operation on the saved-games tree. Each change is persisted through UserConf at once; a change the
// store refuses to keep is undone, so the tree in memory never drifts from the stored one. Outcomes
// are reported as one localised text through ShowMessage. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "src/foundation/string_store_ops.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_save_kind.h"
#include "src/records/library/user_games_transfer.h"

namespace qm {

struct SaveKindUiState {
  bool Visible = false;
  bool ShowTask = false;
  bool ShowSolution = false;
  bool ShowState = false;
  bool CanSelectTask = false;
  bool CanSelectSolution = false;
  bool CanSelectState = false;
  bool CanSelectSolutionCurrentGame = false;
  bool CanSelectStateCurrentGame = false;
  bool ShowCurrentGameOnly = false;
  bool DefaultCurrentGameOnly = false;

  bool CanSelect(GameSaveKind kind) const;
  friend bool operator==(const SaveKindUiState&, const SaveKindUiState&) = default;
};

class UserGamesTreePresenter {
 public:
  using NodeInfo = StringStoreOps::NodeInfo;
  using JsonForSave = std::function<std::optional<std::string>(GameSaveKind, std::optional<std::string_view>, bool)>;
  using TextFactory = std::function<std::optional<std::string>()>;

  std::optional<std::string> SelectedFilePath;
  std::string CurrentParentPath{StringStoreOps::PROTECTED_ROOT};
  GameSaveKind SelectedSaveKind = GameSaveKind::TaskOnly;
  bool SelectedCurrentGameOnly = false;
  SaveGameOptions Options;
  std::string DefaultShareBaseName;

  // Panel hooks; an unset hook does nothing.
  std::function<void(const std::string&)> ShowMessage;
  std::function<void()> RequestTreeRefresh;
  std::function<void()> RequestHide;
  std::function<void(const std::string&, std::function<void()>)> RequestConfirm;
  std::function<std::string()> GetNameFieldValue;
  std::function<void(const std::string&)> SetNameFieldValue;
  std::function<std::string()> GetMsgFieldValue;
  std::function<void(const std::string&)> SetMsgFieldValue;

  // Play-field hooks set by the panel: how many games an active list holds (0 for none), where a
  // typed message goes (the active list or the running game) and the running game's message.
  std::function<int32_t()> ActiveListCount;
  std::function<void(const std::optional<std::string>&, bool currentGameOnly)> ApplyMsgToPlayfield;
  std::function<std::optional<std::string>()> RunningGameMessage;
  std::function<std::optional<std::string>()> ActiveListMessage;

  // The user conf whose tree is the library; none means every store operation does nothing.
  void SetUserConf(UserConf* conf) { conf_ = conf; }

  void Open(std::function<void(const Game&, const std::string&)> onLoaded, JsonForSave jsonProvider,
            std::optional<SaveGameOptions> options, std::optional<std::string> defaultName,
            std::optional<std::string> initialMsg, std::function<void(const std::string&)> onSaved,
            std::function<void()> onClosed, std::function<bool()> canSaveCurrentField,
            std::function<void(const GameList&, const std::string&)> onListLoaded);
  void FireClosedCallback();
  void OnCancel();
  void OnTreeNodeSelected(const NodeInfo* node);
  bool CanSave() const;

  void CreateFolderAt(std::string_view parentPath, std::string_view name);
  void RenamePath(std::string_view targetPath, std::string_view newName);
  void DeletePath(std::string_view pathToDelete);
  void MovePathToFolder(std::string_view sourcePath, std::string_view destFolder);
  void SaveToFolder(std::string_view folderPath, std::string_view name, std::optional<std::string_view> msg,
                    GameSaveKind kind, bool currentGameOnly);
  void WriteJsonToFolder(std::string_view folderPath, std::string_view name, TextFactory factory);
  void LoadFromStorage(std::string_view filePath, GameSaveKind kind);
  void CreateListFromFolder(std::string_view folderPath, std::string_view listName);
  void UniteStoredLeaves(std::string_view sourcePath, std::string_view targetPath, std::string_view listName,
                         std::optional<std::string_view> listMsg);

  std::optional<std::string> GetJsonForKind(GameSaveKind kind, std::optional<std::string_view> msg);
  bool TryLoadStoredGame(std::string_view filePath, std::optional<Game>& game, std::string& error) const;
  bool TryLoadStoredList(std::string_view filePath, std::optional<GameList>& list, std::string& error) const;
  void ShowSaveKindEmptyMessage();

  SaveKindUiState GetSaveKindUiStateForPlayfield() const;
  SaveKindUiState GetSaveKindUiStateForStoredFile(std::string_view filePath) const;
  std::string PeekPlayfieldMessage() const;
  std::string PeekPlayfieldListMessage() const;
  std::string PeekStoredMessage(std::string_view filePath) const;
  // Local time as "yyyyMMdd_HHmmss".
  static std::string DefaultGameName();

  static std::string ParentOf(std::string_view path) { return UserGamesTransferPlanner::ParentPath(path); }

 private:
  StringStore* Store();
  const StringStore* Store() const;
  std::optional<std::string> LoadText(std::string_view path) const;
  int32_t ResolveActiveListCount() const;
  void EnsureValidSelectedSaveKind();
  SaveKindUiState BuildSaveKindUiState() const;
  // Applies `change` to the tree and persists it. A refused change, or one the store will not keep
  // (the tree is put back as it was, with "msg.library_not_saved"), gives false.
  bool ChangeAndPersist(const std::function<bool(StringStore&)>& change);
  void Show(const std::string& text) const;
  void Refresh() const;
  void CompleteSave(const std::string& fullPath, const std::string& text);
  void CompleteUnite(const std::string& destination, const std::string& source, const std::string& target,
                     const std::string& parent, const std::string& text);

  UserConf* conf_ = nullptr;
  JsonForSave getJsonForSave_;
  std::function<bool()> canSaveField_;
  std::function<void(const std::string&)> onSavedCallback_;
  std::function<void(const Game&, const std::string&)> onLoadedCallback_;
  std::function<void(const GameList&, const std::string&)> onListLoadedCallback_;
  std::function<void()> onClosedCallback_;
  bool selectedFileHasSolution_ = false;
  bool selectedFileHasState_ = false;
  std::string cachedPlayfieldMsg_;
};

}  // namespace qm
