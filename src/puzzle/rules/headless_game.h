#pragma once

// A game checked and played on a board model alone, as the player mode plays it, with no scene,
// play screen or move log: a record from outside (a link, a competition task, a tutorial board)
// can be set up, its moves committed and its targets judged. The active number set and
// representation are the caller's (the game's own, normally).

#include <cstdint>
#include <string_view>

#include "src/puzzle/cells/board_model.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/rules/board_rules.h"

namespace qm {

class GameSettings;

class HeadlessGame final : public IGameLogicState {
 public:
  // Sets the game up on a clean columns x rows board, judged with the settings (null for none).
  // A record from outside is read with Game::FromJsonOnField; cells off the board are ignored.
  HeadlessGame(Game game, int columns, int rows, const GameSettings* settings);
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  const Game* CurrentGame() const override { return &game_; }
  int32_t CurrentTargetIndex() const override { return currentTargetIndex_; }
  bool IsShowSolutionMode() const override { return false; }

  const BoardModel& Board() const { return board_; }
  bool IsWon() const { return won_; }

  // The player commits text into the cell: the re-check, grounding and the treatments, then the
  // current target is judged (reached: the next one becomes current, or the game is won). False,
  // changing nothing, for a cell off the board, a read-only one or a move after the game is won.
  bool Commit(int x, int y, std::string_view text);
  // Commits the record's solution cells in order, each formatted in the active set; true when
  // every one grounds as it is written and the game is won by the last.
  bool ReplaySolution();

 private:
  void JudgeTargets();

  Game game_;
  BoardModel board_;
  BoardRules rules_{board_};
  int32_t currentTargetIndex_ = 0;
  bool won_ = false;
};

}  // namespace qm
