/*
 * Measures a player's complexity against the best value from ResolveCBest and turns the comparison
 * into points.
 */
#include "src/puzzle/rules/score_award.h"

#include <algorithm>

#include "src/foundation/field_background_config.h"
#include "src/puzzle/record/game.h"

namespace qm {

bool ScoreAward::ShouldAwardPoints(FieldSessionMode mode) { return FieldBackgroundConfig::AwardsScore(mode); }

int32_t ScoreAward::ResolveCBest(const Game* game, int32_t cUser, const ComplexityEstimator& estimator) {
  std::optional<int32_t> best = game ? game->gv : std::nullopt;
  if (!best && game && estimator) best = estimator(*game);
  return std::max(0, best.value_or(cUser));
}

int64_t ScoreAward::ComputePoints(int32_t cBest, int32_t cUser, bool hasRequiredTargetValue, bool hasTargetLocation) {
  if (!hasRequiredTargetValue) return OpenTargetPoints;
  const int64_t best = std::max(0, cBest);
  // Integer division: a best of 10 gives 3, while 2 gives 0 and is raised to 1.
  if (!hasTargetLocation) return std::max<int64_t>(ValueOnlyMinPoints, best / ValueOnlyDivisor);
  if (cUser < 0 || cUser > best) return best;
  // Here 0 <= cUser <= best: with a best of 10, 7 earns 13 and 10 earns 10.
  return 2 * best - cUser;
}

}  // namespace qm
