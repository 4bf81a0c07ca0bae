#pragma once

// A game list (at most 30 games played one after another, with one list message) and the list the
// creator composes game by game.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_save_kind.h"

namespace qm {

class GameList {
 public:
  static constexpr int32_t Version = 1;
  static constexpr int32_t MaxGames = 30;

  std::vector<Game> games;
  std::optional<std::string> msg;
  std::string schema = "quelmira.gamelist";
  int32_t v = Version;

  int32_t Count() const { return static_cast<int32_t>(games.size()); }
  // At least one game, and every game has a solution.
  bool IsSolved() const;
  // For WithState the solution of every game without state first becomes its state.
  void ApplyLoadSaveKind(GameSaveKind kind);

  // Whether winning the game at solvingIndex sounds the fanfare: always outside list play, and in
  // list play only for the solve that completes the list.
  static bool ShouldPlayVictoryFanfare(bool listActive, const GameList* list, int32_t solvingIndex);
};

// The list composed in creator mode. Once started it holds at least one game and a valid selection.
class GameListWorkingBuffer {
 public:
  GameList List;
  int32_t SelectedIndex = -1;
  std::optional<std::string> SourcePath;

  int32_t Count() const { return List.Count(); }
  void Clear();
  void EnsureStarted();
  // A working copy of the list (an empty one for none) with its store path; selects 0.
  void Load(const GameList* list, std::optional<std::string> path);
  Game* GetSelected();
  // Ignored without a game or a valid selection.
  void ReplaceSelected(const Game* game);
  // The games that have a target, the board replacing the selected slot; none when no game has one.
  // The message is that of `msg`, else the working list's own.
  std::optional<GameList> BuildForSave(const Game* currentBoard, std::optional<std::string_view> msg);

 private:
  bool HasValidSelection() const { return SelectedIndex >= 0 && SelectedIndex < Count(); }
};

}  // namespace qm
