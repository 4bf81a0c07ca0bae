#pragma once

// The rules engine's work on the board model, with no scene and no play screen: the re-check of a
// cell and its sixteen neighbours, grounding (which filled cells follow from the sources through
// chains of valid triples), the cell treatments (cascade clearing and strict-construction locks),
// placing a game's targets and sources, derivation paths and their complexity, and the win check
// of one cell. GameLogic runs it on its play field's model; the generator and headless play run it
// on models of their own.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "src/foundation/hexa_state.h"
#include "src/puzzle/board/padded_grid.h"

namespace qm {

class BoardModel;
class Game;
class GameSettings;

class BoardRules {
 public:
  static constexpr int CascadeMaxPasses = 64;

  // What the rules ask of the session: the settings (null for none) and whether the mode is
  // play-like (player or tutorial). While generating, the model is a scratch board that nobody
  // sees or edits: the locks are left as they are and a path search keeps only the target's path.
  struct Mode {
    const GameSettings* settings = nullptr;
    bool playLike = true;
    bool generating = false;
  };

  explicit BoardRules(BoardModel& model) : model_(&model) {}
  BoardRules(const BoardRules&) = delete;
  BoardRules& operator=(const BoardRules&) = delete;

  BoardModel& Model() const { return *model_; }
  void Bind(BoardModel& model) { model_ = &model; }
  Mode mode;

  // ---- set-up ----
  // The value formatted in the active set (or an empty text) and the state; grounded false for
  // Target and FutureTarget, true for TargetAchieved. Cells off the field are ignored.
  void SetTarget(int column, int row, std::optional<int32_t> value, HexaState state);
  void SetSource(int column, int row, int32_t value);
  // Writes the game's targets and sources and returns, in position order, the cells that a pair of
  // sources implies, which the caller re-checks. In the player mode target 0 is written by the
  // player and later targets show the value they require; otherwise a target shows its value when
  // it has one.
  std::vector<int> PlaceGame(const Game& game, bool playerMode);

  // ---- moves ----
  // The cell and its sixteen neighbours.
  static void CheckWithNeighbours(BoardModel& model, int index);
  // A cell after its text or state changed: the re-check, grounding, the treatments.
  void ProcessCell(int index);
  void SetGroundedFlagGlobally();
  // Cascade clearing (unless skipCascade) and the locks, where the mode and settings ask for them.
  void ApplyPlayFieldTreatments(bool skipCascade);
  void CascadeClearUngroundedFilled();
  void ApplyStrictConstructionLocks();
  // The state of a filled cell that is emptied.
  HexaState EmptiedState(int index) const;

  // ---- paths and complexity ----
  // Lev and Path of every cell it reaches, level by level from the sources, until the target's
  // level (index -1: as far as anything can be derived).
  void CalculatePathOfTargetCell(int target);
  // Re-sorts the cell's path by level (targets last) and returns its complexity.
  static int32_t SortPathCalculateComplexity(BoardModel& model, int index);

  // ---- win check ----
  // Grounded, a source or a reached target.
  static bool CellIsGroundedOrSource(const BoardModel& model, int index);
  // Every pair of grounded cells (or sources, reached targets) through the cell confirms the value,
  // and there is at least one.
  static bool CellHasValidFibImplication(const BoardModel& model, int index, int32_t value,
                                         const GameSettings* settings);

 private:
  BoardModel* model_;

  // Scratch space kept between calls.
  std::vector<int> groundStep_;
  std::vector<char> marks_;
  std::vector<int> newly_;
  std::vector<int> next_;
  std::vector<std::optional<int32_t>> baseValues_;
  std::vector<int> collected_;
  std::vector<int> level_;
  std::vector<uint64_t> pathBits_;
  std::vector<int> candidates_;
  std::vector<int> countingIndex_;
  std::vector<std::pair<int, int>> pairs_;
  std::vector<std::size_t> pairStart_;
  std::vector<int> reached_;
  std::vector<uint64_t> reachedBits_;
  std::vector<uint64_t> offered_;
  std::vector<uint64_t> shortest_;
};

}  // namespace qm
