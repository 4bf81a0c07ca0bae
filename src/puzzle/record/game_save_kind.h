#pragma once

#include <cstdint>
#include <functional>

namespace qm {

// What a saved or shared record carries.
enum class GameSaveKind : int32_t {
  TaskOnly = 0,      // targets and sources only
  WithSolution = 1,  // plus the solution
  WithState = 2,     // plus the player's progress cells
};

// The options of one opening of the library panel.
struct SaveGameOptions {
  bool showTaskOnly = true;
  bool showWithSolution = false;
  bool showWithState = false;
  GameSaveKind defaultKind = GameSaveKind::TaskOnly;
  // May this kind be chosen for a save of the whole list; none = no test.
  std::function<bool(GameSaveKind)> canSelect;
  // The same test for the current game alone.
  std::function<bool(GameSaveKind)> canSelectCurrentGame;
};

}  // namespace qm
