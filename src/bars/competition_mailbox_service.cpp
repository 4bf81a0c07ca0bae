/*
 * Keeps one process-wide list and hands it out by reference, so the overlay and the unread check
 * read the same data. A refresh awaits the server's answer, which a callback stores in a shared
 * outcome, and swaps the list only when that outcome is complete. The refresh and the test setter
 * both fill the list through one filter.
 */
#include "src/bars/competition_mailbox_service.h"

#include <memory>
#include <optional>
#include <utility>

#include "src/foundation/installation_services.h"
#include "src/foundation/online_services.h"

namespace qm {

namespace {

std::vector<CompetitionMailboxService::ActiveCompetition>& Items() {
  static std::vector<CompetitionMailboxService::ActiveCompetition> items;
  return items;
}

// Clears before refilling, so pointers and references to earlier elements are dead after each
// call, and an empty answer leaves an empty list.
void KeepPlayable(std::vector<CompetitionMailboxService::ActiveCompetition> received) {
  std::vector<CompetitionMailboxService::ActiveCompetition>& items = Items();
  items.clear();
  for (auto& item : received) {
    if (item.HasPlayableTasks()) items.push_back(std::move(item));
  }
}

}  // namespace

const std::vector<CompetitionMailboxService::ActiveCompetition>& CompetitionMailboxService::ActiveItems() {
  return Items();
}

bool CompetitionMailboxService::HasUnreadMailboxItems() {
  for (const ActiveCompetition& item : Items()) {
    if (!item.started_at) return true;
  }
  return false;
}

namespace {

struct ActiveOutcome {
  bool success = false;
  std::optional<std::vector<CompetitionMailboxService::ActiveCompetition>> list;
};

}  // namespace

eng::Routine CompetitionMailboxService::RefreshRoutine(std::function<void(bool)> onDone) {
  OnlineServices& online = OnlineServices::Current();
  if (!online.IsOnline()) {
    if (onDone) onDone(false);
    co_return;
  }
  if (!online.IsLoggedIn() && !AnonymousUserService::IsAnonymousActive()) {
    Items().clear();
    if (onDone) onDone(true);
    co_return;
  }
  // Shared by this coroutine and the callback, so the callback can still write its answer if the
  // routine is destroyed first.
  auto outcome = std::make_shared<ActiveOutcome>();
  // Built before it is awaited: GCC 12 mishandles temporaries inside a co_await expression.
  eng::Routine request =
      CompetitionApi::GetActive([outcome](ApiResult result, std::optional<std::vector<ActiveCompetition>> list) {
        outcome->success = result.Success;
        outcome->list = std::move(list);
      });
  co_await std::move(request);
  // A success without a list counts as failure: the old list stays and onDone gets false.
  const bool replaced = outcome->success && outcome->list;
  if (replaced) KeepPlayable(std::move(*outcome->list));
  if (onDone) onDone(replaced);
}

void CompetitionMailboxService::ReplaceItemsForTests(std::vector<ActiveCompetition> items) {
  KeepPlayable(std::move(items));
}

void CompetitionMailboxService::ResetForTests() { Items().clear(); }

}  // namespace qm
