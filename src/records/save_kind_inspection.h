#pragma once

// The save-kind rules together with the one that reads a stored record text, which needs the
// record reader of this subsystem.

#include <string_view>

#include "src/puzzle/record/game_save_kind_support.h"

namespace qm::records {

class GameSaveKindSupport : public qm::GameSaveKindSupport {
 public:
  // What a stored record offers: a list has a solution when it is solved, and state when it is
  // not but some game has progress; a game has state only without a solution. False (both outs
  // false) for a text that does not read.
  static bool TryInspectRaw(std::string_view raw, bool& hasSolution, bool& hasState);
};

}  // namespace qm::records
