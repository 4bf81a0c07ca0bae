/*
 * Gives the post-solve routine a body that ends without any work.
 */
#include "src/puzzle/records_services.h"

#include "src/puzzle/game.h"

namespace qm {

eng::Routine RecordsServices::PostSolveRoutine(Game, int32_t) { co_return; }

}  // namespace qm
