#pragma once

// Points for a solved game: how the player's derivation compares with the best one known.

#include <cstdint>
#include <functional>
#include <optional>

#include "src/foundation/game_modes.h"

namespace qm {

class Game;

class ScoreAward {
 public:
  static constexpr int32_t OpenTargetPoints = 1;
  static constexpr int32_t ValueOnlyDivisor = 3;
  static constexpr int32_t ValueOnlyMinPoints = 1;

  using ComplexityEstimator = std::function<std::optional<int32_t>(const Game&)>;

  // Only generated games earn points.
  static bool ShouldAwardPoints(FieldSessionMode mode);
  // The game's best known complexity, else the estimator's answer, else cUser; never below 0.
  static int32_t ResolveCBest(const Game* game, int32_t cUser, const ComplexityEstimator& estimator = {});
  // A derivation simpler than the best known one earns more than cBest.
  static int64_t ComputePoints(int32_t cBest, int32_t cUser, bool hasRequiredTargetValue, bool hasTargetLocation);
};

}  // namespace qm
