#pragma once

// What the link that opened the app, or the target a short link resolves to, asks for: a short
// id, a hosted list id, a list or a game. At most one is filled.

#include <optional>
#include <string>
#include <string_view>

#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"

namespace qm {

struct LaunchLinkSlots {
  std::optional<Game> pendingGame;
  std::optional<GameList> pendingList;
  std::string pendingHostedListId;
  std::string pendingShortId;
};

class LaunchLinkReader {
 public:
  // Fills the slots afresh from the link: a short id ("s", else "short") first, else a hosted
  // list id ("gl"), else the game or list its "g" code carries. A link that cannot be read leaves
  // every slot empty.
  static LaunchLinkSlots Capture(std::string_view url);
  // Clears every slot but the short id, then reads "gl=<id>" or "g=<code>" (an optional leading
  // "?" dropped). True for any "gl=" target, even one without id, and for a "g=" code that reads.
  static bool ApplyResolvedTarget(std::string_view target, LaunchLinkSlots& slots);
};

}  // namespace qm
