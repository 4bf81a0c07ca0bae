#pragma once

// Which save kinds a save may offer, from what the board, the list and the stored entry hold.

#include <cstdint>

#include "src/puzzle/record/game.h"

namespace qm {

class GameList;

class GameSaveKindSupport {
 public:
  // The game exists and its solution, or its state, holds at least one cell.
  static bool HasSolution(const Game* game);
  static bool HasState(const Game* game);
  // Some game of the list has state cells or a solution.
  static bool HasProgress(const GameList* list);
  static bool CanSelectStateForSingleGame(bool hasSolution, bool hasState) { return hasState && !hasSolution; }
  // Every slot has a solution, the selected one judged by the board.
  static bool CanSelectSolutionForWholeList(const GameList* list, int32_t selectedIndex,
                                            bool currentSlotHasSolution);
  static bool CanSelectStateForWholeList(const GameList* list, int32_t selectedIndex,
                                         bool currentSlotHasSolution, bool currentSlotHasState);
};

}  // namespace qm
