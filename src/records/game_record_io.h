#pragma once

// The only way games and game lists become record text (JSON or a share link) and record text, a
// link or a bare code becomes a game or a list again.

#include <optional>
#include <string>
#include <string_view>

#include "src/foundation/settings_enums.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_save_kind.h"

namespace qm {

class GameRecordIo {
 public:
  // The flat record JSON, or for Base64Url a share link of the compact record.
  static std::string Serialize(const Game& game, GameSaveKind saveKind, const std::optional<GameEntries>& stateCells,
                               std::optional<std::string_view> msg, GameShareFormat format);
  static std::string SerializeList(const GameList& list, GameShareFormat format);

  // None of these throws for bad input. On success exactly one of `game` and `list` is set; on
  // failure neither, and `error` is the localised reason.
  static bool TryDeserializeRecord(std::string_view raw, std::optional<Game>& game, std::optional<GameList>& list,
                                   std::string& error);
  static bool TryDeserialize(std::string_view raw, std::optional<Game>& game, std::string& error);
  static bool TryDeserializeList(std::string_view raw, std::optional<GameList>& list, std::string& error);
};

}  // namespace qm
