#pragma once

// A game list (at most 30 games played one after another, with one list message) and the list the
// creator composes game by game.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/foundation/my_json_util.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_save_kind.h"

namespace qm {

// Record and list texts from outside are read up to this many bytes; a longer one is not valid.
inline constexpr std::size_t MaxRecordTextBytes = 1 << 20;

class GameList {
 public:
  static constexpr int32_t Version = 1;
  static constexpr int32_t MaxGames = 30;

  std::vector<Game> games;
  std::optional<std::string> msg;
  std::string schema = "quelmira.gamelist";
  int32_t v = Version;

  int32_t Count() const { return static_cast<int32_t>(games.size()); }
  // The first game without a solution; Count() when every game is solved.
  int32_t CurrentIndex() const;
  // At least one game, and every game has a solution.
  bool IsSolved() const;
  // Out of range: nothing. Marking solved clears the state, marking state clears the solution.
  void MarkSolved(int32_t index, const std::optional<GameEntries>& sol);
  void MarkState(int32_t index, const std::optional<GameEntries>& st);
  // For WithState the solution of every game without state first becomes its state.
  void ApplyLoadSaveKind(GameSaveKind kind);
  GameList Clone() const { return *this; }
  void Append(const Game& game) { games.push_back(game); }
  void ReplaceAt(int32_t index, const Game& game);

  // The list record: "schema", "v", "msg" when set, then "games" with each game's own JSON object.
  std::string ToJson() const;
  // The form carried in share links: the same without "schema" and "v".
  std::string ToCompactUrlJson() const;
  // Reads a list record or a bare array of game objects. Never throws; on failure `error` is the
  // localised text of the reason and `list` stays none.
  static bool TryParse(std::string_view raw, std::optional<GameList>& list, std::string& error);
  static bool LooksLikeListJson(std::string_view text);
  static bool LooksLikeListObject(const JsonValue& object);
  static bool IsGameListSchema(std::string_view text);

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
  bool Select(int32_t index);
  void Clear();
  void EnsureStarted();
  // A working copy of the list (an empty one for none) with its store path; selects 0.
  void Load(const GameList* list, std::optional<std::string> path);
  Game* GetSelected();
  // Ignored without a game or a valid selection.
  void ReplaceSelected(const Game* game);
  // Appends a copy and selects it.
  void Append(const Game& game);
  // The board goes into the selected slot and a new empty game is appended and selected. Refused
  // (with a localisation key, nothing changed) for a board without target or a full list.
  bool TryAddNewGame(const Game* currentBoard, std::string& errorKey);
  // The list never becomes empty: its last game is replaced by an empty one.
  bool RemoveSelected();
  // The games that have a target, the board replacing the selected slot; none when no game has one.
  // The message is that of `msg`, else the working list's own.
  std::optional<GameList> BuildForSave(const Game* currentBoard, std::optional<std::string_view> msg);

  // Copies of the games, none for no game at all; no upper limit (callers keep to MaxGames).
  static std::optional<GameList> CreateFromGames(const std::vector<const Game*>& games,
                                                 std::optional<std::string_view> msg);
  // "3/12": the one-based position (1 for a negative index) of `total`; empty without games.
  static std::string FormatProgress(int32_t currentIndex, int32_t total);
  static std::string FormatProgressOption(int32_t zeroBasedIndex, int32_t total) {
    return FormatProgress(zeroBasedIndex, total);
  }
  static constexpr std::string_view AddGameOptionLabel() { return "gamelist.add_game"; }

 private:
  bool HasValidSelection() const { return SelectedIndex >= 0 && SelectedIndex < Count(); }
};

}  // namespace qm
