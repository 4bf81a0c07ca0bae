#pragma once

// The part of the sharing routines' host that the library presenter answers on its own: save kinds,
// the play field's record, stored records, the tree's write path and the names. The panel adds
// what shows on screen; the same forwarding then serves every host built over a presenter.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "src/records/library/user_games_tree_presenter.h"
#include "src/records/user_games_sharing.h"

namespace qm {

class UserGamesPresenterSharingHost : public UserGamesSharingHost {
 public:
  bool CanShareField() const override { return presenter_.CanSave(); }
  void SetSelectedSaveKind(GameSaveKind kind) override { presenter_.SelectedSaveKind = kind; }
  void SetSelectedCurrentGameOnly(bool currentGameOnly) override { presenter_.SelectedCurrentGameOnly = currentGameOnly; }
  std::optional<std::string> GetJsonForKind(GameSaveKind kind, std::optional<std::string_view> msg) override {
    return presenter_.GetJsonForKind(kind, msg);
  }
  void ShowSaveKindEmptyMessage() override { presenter_.ShowSaveKindEmptyMessage(); }
  bool TryLoadStoredGame(std::string_view path, std::optional<Game>& game, std::string& error) const override {
    return presenter_.TryLoadStoredGame(path, game, error);
  }
  bool TryLoadStoredList(std::string_view path, std::optional<GameList>& list, std::string& error) const override {
    return presenter_.TryLoadStoredList(path, list, error);
  }
  void WriteJsonToFolder(std::string_view folderPath, std::string_view name, TextFactory factory) override {
    presenter_.WriteJsonToFolder(folderPath, name, std::move(factory));
  }
  std::string NameFieldValue() const override {
    return presenter_.GetNameFieldValue ? presenter_.GetNameFieldValue() : std::string();
  }
  std::string DefaultShareBaseName() const override { return presenter_.DefaultShareBaseName; }

 protected:
  // Only the reference is kept, so the presenter may be a member of the derived host, built later.
  explicit UserGamesPresenterSharingHost(UserGamesTreePresenter& presenter) : presenter_(presenter) {}

 private:
  UserGamesTreePresenter& presenter_;
};

}  // namespace qm
