/*
 * Derives the save kinds on offer from cell lists that hold at least one entry. For a whole list,
 * the caller's flags replace the stored game at the selected index, and the state test first asks
 * the solution test, so the two kinds exclude each other.
 */
#include "src/puzzle/record/game_save_kind_support.h"

#include <algorithm>

#include "src/puzzle/record/game_list.h"

namespace qm {

bool GameSaveKindSupport::HasSolution(const Game* game) { return game && game->sol && !game->sol->empty(); }

bool GameSaveKindSupport::HasState(const Game* game) { return game && game->st && !game->st->empty(); }

bool GameSaveKindSupport::HasProgress(const GameList* list) {
  return list && std::any_of(list->games.begin(), list->games.end(),
                             [](const Game& g) { return HasState(&g) || HasSolution(&g); });
}

bool GameSaveKindSupport::CanSelectSolutionForWholeList(const GameList* list, int32_t selectedIndex,
                                                        bool currentSlotHasSolution) {
  // With no other slot to check, the board's flag is the whole answer; this also covers an empty
  // list, which the loop would pass as solved.
  if (list == nullptr || list->Count() <= 1) return currentSlotHasSolution;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const bool solved = i == selectedIndex ? currentSlotHasSolution
                                           : HasSolution(&list->games[static_cast<std::size_t>(i)]);
    if (!solved) return false;
  }
  return true;
}

bool GameSaveKindSupport::CanSelectStateForWholeList(const GameList* list, int32_t selectedIndex,
                                                     bool currentSlotHasSolution, bool currentSlotHasState) {
  if (CanSelectSolutionForWholeList(list, selectedIndex, currentSlotHasSolution)) return false;
  if (list == nullptr || list->Count() < 2) return currentSlotHasState && !currentSlotHasSolution;
  // A solved board counts as progress here, because the check above has shown that some slot is
  // still unsolved.
  if (currentSlotHasSolution || currentSlotHasState) return true;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const Game& game = list->games[static_cast<std::size_t>(i)];
    if (i != selectedIndex && (HasSolution(&game) || HasState(&game))) return true;
  }
  return false;
}

}  // namespace qm
