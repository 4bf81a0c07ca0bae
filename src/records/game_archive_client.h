#pragma once

// Posts every game the player solves while online to the server's archive: its content id, task,
// solution and solution value. Nothing waits for the answer; a failure is only logged.

#include <cstdint>
#include <string>

#include "engine/core/routine.h"
#include "src/puzzle/record/game.h"

namespace qm {

class GameArchiveClient {
 public:
  // "/games/archive/solve?app=" + the escaped app code.
  static std::string SolvePath();
  // Ends without a request for a game without targets, sources or solution.
  static eng::Routine PostSolveRoutine(Game game, int32_t solutionValue);
  // {"game_id":..,"task":{"t":..,"s":..},"solution":{"sol":..},"solution_value":..}; the id is that of
  // the task alone in decimal, the cells in the game's own representation. Throws
  // std::invalid_argument("game") for a null game.
  static std::string BuildSolveRequestJson(const Game* game, int32_t solutionValue);
};

}  // namespace qm
