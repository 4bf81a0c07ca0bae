#include "src/puzzle/rules/records_services.h"

#include "src/puzzle/record/game.h"

namespace qm {

eng::Routine RecordsServices::PostSolveRoutine(Game, int32_t) { co_return; }

eng::Routine RecordsServices::ConsumeHostedGameListRoutine(DispatcherScript&) { co_return; }

}  // namespace qm
