#pragma once

// The player's active competitions (the mailbox), held in memory only and refilled from the
// server. Only competitions with games to play are kept. A competition the player has not started
// yet counts as unread, which the upper menu's mailbox icon shows.

#include <functional>
#include <vector>

#include "engine/core/routine.h"
#include "src/online/competition_api.h"

namespace qm {

class CompetitionMailboxService {
 public:
  using ActiveCompetition = CompetitionApi::ActiveCompetition;

  static const std::vector<ActiveCompetition>& ActiveItems();
  static bool HasUnreadMailboxItems();
  // Offline the list stays as it is; online without an account or anonymous identity it is
  // emptied. `onDone` gets whether the list was replaced or emptied.
  static eng::Routine RefreshRoutine(std::function<void(bool)> onDone = nullptr);

  static void ReplaceItemsForTests(std::vector<ActiveCompetition> items);
  static void ResetForTests();
};

}  // namespace qm
