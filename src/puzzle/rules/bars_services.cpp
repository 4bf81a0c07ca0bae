/*
 * Base-class bodies that run unless overridden; only the level refresh has an effect, on shared
 * settings.
 */
#include "src/puzzle/rules/bars_services.h"

#include "src/foundation/user_conf.h"
#include "src/puzzle/record/game.h"

namespace qm {
void BarsServices::RefreshLevelInfo() {
  // With no current settings, nothing is applied.
  if (GameSettings* settings = UserConf::Instance().MyGameSettings) settings->ApplyLevelDefaults();
}

// The bare co_return makes this a coroutine, so callers still get a Routine.
eng::Routine BarsServices::AwardsBarRefreshRoutine(DispatcherScript&) { co_return; }
eng::Routine BarsServices::CompetitionHandleSolveRoutine(Game, int32_t) { co_return; }
eng::Routine BarsServices::GameListHandleSolveRoutine(Game) { co_return; }
eng::Routine BarsServices::MailboxRefreshRoutine() { co_return; }

}  // namespace qm
