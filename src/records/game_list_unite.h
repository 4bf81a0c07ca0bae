#pragma once

// Joins two library entries, each a game or a list, into one list.

#include <optional>
#include <string>
#include <string_view>

#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"

namespace qm {

class GameListUnite {
 public:
  // The target entry's games first, then the source entry's. None, with the localised reason,
  // when neither holds a game or together they hold more than GameList::MaxGames.
  static std::optional<GameList> TryUnite(const Game* sourceGame, const GameList* sourceList, const Game* targetGame,
                                          const GameList* targetList, std::optional<std::string_view> msg,
                                          std::string& error);
};

}  // namespace qm
