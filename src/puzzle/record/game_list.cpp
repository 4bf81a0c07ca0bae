#include "src/puzzle/record/game_list.h"

#include <algorithm>

#include "src/puzzle/record/game_message.h"
#include "src/puzzle/record/game_save_kind_support.h"

namespace qm {

int32_t GameList::CurrentIndex() const {
  const auto unsolved = std::find_if(games.begin(), games.end(),
                                     [](const Game& g) { return !GameSaveKindSupport::HasSolution(&g); });
  return static_cast<int32_t>(unsolved - games.begin());
}

bool GameList::IsSolved() const {
  return !games.empty() &&
         std::all_of(games.begin(), games.end(), [](const Game& g) { return GameSaveKindSupport::HasSolution(&g); });
}

void GameList::MarkSolved(int32_t index, const std::optional<GameEntries>& sol) {
  if (index < 0 || index >= Count()) return;
  Game& game = games[static_cast<std::size_t>(index)];
  game.sol = sol;
  game.st.reset();
}

void GameList::MarkState(int32_t index, const std::optional<GameEntries>& st) {
  if (index < 0 || index >= Count()) return;
  Game& game = games[static_cast<std::size_t>(index)];
  game.st = st;
  game.sol.reset();
}

void GameList::ReplaceAt(int32_t index, const Game& game) {
  if (index >= 0 && index < Count()) games[static_cast<std::size_t>(index)] = game;
}

void GameList::ApplyLoadSaveKind(GameSaveKind kind) {
  for (Game& game : games) {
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
    if (i != solvingIndex && !GameSaveKindSupport::HasSolution(&list->games[static_cast<std::size_t>(i)])) {
      return false;
    }
  }
  return true;
}

bool GameListWorkingBuffer::Select(int32_t index) {
  if (index < 0 || index >= Count()) return false;
  SelectedIndex = index;
  return true;
}

void GameListWorkingBuffer::Append(const Game& game) {
  List.Append(game);
  SelectedIndex = Count() - 1;
}

bool GameListWorkingBuffer::TryAddNewGame(const Game* currentBoard, std::string& errorKey) {
  EnsureStarted();
  if (currentBoard == nullptr || !currentBoard->TargetExists()) {
    errorKey = "gamelist.append_needs_target";
    return false;
  }
  if (Count() >= GameList::MaxGames) {
    errorKey = "gamelist.too_many";
    return false;
  }
  ReplaceSelected(currentBoard);
  Append(Game());
  errorKey.clear();
  return true;
}

bool GameListWorkingBuffer::RemoveSelected() {
  EnsureStarted();
  if (!HasValidSelection()) return false;
  if (Count() == 1) {
    List.games[0] = Game();
    SelectedIndex = 0;
    return true;
  }
  List.games.erase(List.games.begin() + SelectedIndex);
  SelectedIndex = std::min(SelectedIndex, Count() - 1);
  return true;
}

std::optional<GameList> GameListWorkingBuffer::CreateFromGames(const std::vector<const Game*>& games,
                                                               std::optional<std::string_view> msg) {
  GameList list;
  for (const Game* game : games) {
    if (game != nullptr) list.Append(*game);
  }
  if (list.games.empty()) return std::nullopt;
  if (msg && !msg->empty()) list.msg = GameMessage::Clamp(msg);
  return list;
}

std::string GameListWorkingBuffer::FormatProgress(int32_t currentIndex, int32_t total) {
  if (total <= 0) return {};
  const int64_t position = currentIndex < 0 ? 1 : static_cast<int64_t>(currentIndex) + 1;
  return std::to_string(position) + "/" + std::to_string(total);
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
  EnsureStarted();
  ReplaceSelected(currentBoard);
  GameList saved;
  for (const Game& game : List.games) {
    if (game.TargetExists()) saved.games.push_back(game);
  }
  if (saved.games.empty()) return std::nullopt;
  const bool hasOwnText = msg && !msg->empty();
  saved.msg = hasOwnText ? GameMessage::Clamp(msg) : GameMessage::Clamp(List.msg);
  return saved;
}

}  // namespace qm
