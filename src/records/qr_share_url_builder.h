#pragma once

// What a QR code encodes: always a link that opens the game, never a bare record.

#include <optional>
#include <string>
#include <string_view>

#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_save_kind.h"

namespace qm {

class QrShareUrlBuilder {
 public:
  static std::string BuildFromGame(const Game& game, GameSaveKind kind, const std::optional<GameEntries>& stateCells,
                                   std::optional<std::string_view> msg);
  static std::string BuildFromList(const GameList& list);
  // A blank text and an http(s) link stay as they are; anything else (a record) becomes a "g" link.
  static std::string EnsurePlayableUrl(std::string_view payload);
};

}  // namespace qm
