/*
 * Flattens the two entries into one vector of game pointers and builds the united list from it,
 * once the count is known to lie between 1 and GameList::MaxGames.
 */
#include "src/records/game_list_unite.h"

#include <string>
#include <vector>

#include "src/foundation/hex_localization.h"

namespace qm {
namespace {

// An entry gives its list's games when it has a list with games, else its single game.
void Collect(const Game* game, const GameList* list, std::vector<const Game*>& into) {
  if (list != nullptr && !list->games.empty()) {
    // The pointers refer into the caller's lists, so the vector is valid just as long as those
    // lists stay unchanged.
    for (const Game& listed : list->games) into.push_back(&listed);
  } else if (game != nullptr) {
    into.push_back(game);
  }
}

}  // namespace

std::optional<GameList> GameListUnite::TryUnite(const Game* sourceGame, const GameList* sourceList,
                                                const Game* targetGame, const GameList* targetList,
                                                std::optional<std::string_view> msg, std::string& error) {
  std::vector<const Game*> games;
  Collect(targetGame, targetList, games);
  Collect(sourceGame, sourceList, games);
  if (games.empty()) {
    error = HexLocalization::Get("gamelist.unite_failed");
    return std::nullopt;
  }
  // The limit itself is accepted: with a maximum of 30, 20 + 10 games pass and 20 + 11 are
  // refused.
  if (games.size() > static_cast<std::size_t>(GameList::MaxGames)) {
    error = HexLocalization::Format("gamelist.unite_too_many", {"max", std::to_string(GameList::MaxGames)});
    return std::nullopt;
  }
  // A caller may reuse the same string, so an earlier refusal must not remain beside a successful
  // result.
  error.clear();
  return GameListWorkingBuffer::CreateFromGames(games, msg);
}

}  // namespace qm
