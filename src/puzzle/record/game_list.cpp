/*
 * Answers questions about a list of games as a whole and keeps a working copy that is edited one
 * slot at a time. Clear leaves that copy without a selection, while Load and EnsureStarted give it
 * at least one game and a selected slot. BuildForSave writes the board into that slot before it
 * collects a separate list to save.
 */
#include "src/puzzle/record/game_list.h"

#include <algorithm>

#include "src/puzzle/record/game_message.h"
#include "src/puzzle/record/game_save_kind_support.h"

namespace qm {

bool GameList::IsSolved() const {
  return !games.empty() &&
         std::all_of(games.begin(), games.end(), [](const Game& g) { return GameSaveKindSupport::HasSolution(&g); });
}

void GameList::ApplyLoadSaveKind(GameSaveKind kind) {
  for (Game& game : games) {
    // A game with both a solution and state skips this step, so its saved progress is not
    // replaced.
    if (kind == GameSaveKind::WithState && GameSaveKindSupport::HasSolution(&game) &&
        !GameSaveKindSupport::HasState(&game)) {
      game.PrepareForListPlayRestore();
    }
    game.ApplyLoadSaveKind(kind);
  }
}

bool GameList::ShouldPlayVictoryFanfare(bool listActive, const GameList* list, int32_t solvingIndex) {
  if (!listActive || list == nullptr || list->games.empty()) return true;
  if (solvingIndex < 0 || solvingIndex >= list->Count()) return false;
  for (int32_t i = 0; i < list->Count(); ++i) {
    // The slot being won is left out of the test: with three games and index 2, solutions in slots
    // 0 and 1 are enough.
    if (i != solvingIndex && !GameSaveKindSupport::HasSolution(&list->games[static_cast<std::size_t>(i)])) {
      return false;
    }
  }
  return true;
}

void GameListWorkingBuffer::Clear() {
  List = GameList();
  SourcePath.reset();
  SelectedIndex = -1;
}

void GameListWorkingBuffer::EnsureStarted() {
  if (List.games.empty()) List.games.emplace_back();
  if (!HasValidSelection()) SelectedIndex = 0;
}

void GameListWorkingBuffer::Load(const GameList* list, std::optional<std::string> path) {
  List = list ? *list : GameList();
  SourcePath = std::move(path);
  if (List.games.empty()) List.games.emplace_back();
  SelectedIndex = 0;
}

Game* GameListWorkingBuffer::GetSelected() {
  return HasValidSelection() ? &List.games[static_cast<std::size_t>(SelectedIndex)] : nullptr;
}

void GameListWorkingBuffer::ReplaceSelected(const Game* game) {
  if (game == nullptr || !HasValidSelection()) return;
  List.games[static_cast<std::size_t>(SelectedIndex)] = *game;
}

std::optional<GameList> GameListWorkingBuffer::BuildForSave(const Game* currentBoard,
                                                            std::optional<std::string_view> msg) {
  // Must come first, since an unstarted buffer has no slot to take the board. The board then stays
  // in the working list too.
  EnsureStarted();
  ReplaceSelected(currentBoard);
  GameList saved;
  for (const Game& game : List.games) {
    if (game.TargetExists()) saved.games.push_back(game);
  }
  if (saved.games.empty()) return std::nullopt;
  const bool hasOwnText = msg && !msg->empty();
  // An empty msg counts as none and falls back to the list's own message.
  saved.msg = hasOwnText ? GameMessage::Clamp(msg) : GameMessage::Clamp(List.msg);
  return saved;
}

}  // namespace qm
