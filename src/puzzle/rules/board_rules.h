#pragma once

// The rules engine's work on the board model, with no scene and no play screen: the re-check of a
// cell and its sixteen neighbours, grounding (which filled cells follow from the sources through
// chains of valid triples), the cell treatments (cascade clearing and strict-construction locks),
// placing a game's targets and sources, derivation paths and their complexity, and the win check
// of one cell. GameLogic runs it on its play field's model; the generator and headless play run it
// on models of their own.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "src/foundation/hexa_state.h"
#include "src/puzzle/board/padded_grid.h"
#include "src/puzzle/cells/board_model.h"

namespace qm {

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
  // Clears the board (nothing of an earlier game, its grounding, locks or paths, carries over, also
  // when the sources imply no cell and so nothing is re-checked), writes the game's targets and
  // sources and returns, in position order, the cells that a pair of
  // sources implies, which the caller re-checks. In the player mode target 0 is written by the
  // player and later targets show the value they require; otherwise a target shows its value when
  // it has one.
  std::vector<int> PlaceGame(const Game& game, bool playerMode);

  // ---- moves ----
  // The cell and its sixteen neighbours.
  static void CheckWithNeighbours(BoardModel& model, int index);
  // The sixteen neighbours only.
  static void CheckNeighbours(BoardModel& model, int index);
  // A cell after its text or state changed: the re-check, grounding, the treatments.
  void ProcessCell(int index);
  // The same for a cell whose own check has just run: only its neighbours are checked again.
  void ProcessCheckedCell(int index);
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
  // A non-empty target list of [v] entries only.
  static bool IsAllValueOnlyTargets(const std::vector<std::vector<int32_t>>& t);
  // The value target i requires; none for a position-only target or an index out of range.
  static std::optional<int32_t> RequiredTargetValue(const Game& game, int32_t index);
  // The first non-source cell in position order that holds target i's required value with a valid
  // implication; -1 when there is none or the settings reject the value.
  static int FindValueOnlyWinningCell(const BoardModel& model, const Game& game, int32_t index,
                                      const GameSettings* settings);
  // The first target whose required value no non-source cell holds; the last when all are held.
  static int32_t FirstMissingValueOnlyTargetIndex(const BoardModel& model, const Game& game);
  // Whether target i is reached on the board.
  static bool HasValidSolutionOnField(const BoardModel& model, const Game& game, int32_t index,
                                      const GameSettings* settings);
  static bool HasCompleteSolutionOnField(const BoardModel& model, const Game& game, const GameSettings* settings);

  // The reached current target becomes TargetAchieved and counts in its neighbours' triples; the
  // next one, when located, is emptied for the player to write. Returns the next target's index.
  // Grounding and the treatments follow at the caller.
  int32_t PromoteTarget(const Game& game, int32_t current, int reached);

  // What the value-only progress changed.
  struct ValueOnlyProgress {
    int32_t currentTargetIndex = 0;
    std::vector<int> newWinners;
    bool fellBack = false;
  };
  // In a value-only game: every target's winning cell becomes TargetAchieved, a cell that no longer
  // wins falls back to SetAndGrounded or Set; grounding and the treatments without the cascade
  // follow a change.
  ValueOnlyProgress SyncValueOnlyTargets(const Game& game);

 private:
  // What a cell is to grounding.
  enum class GroundRole : uint8_t { Other, Root, Candidate, Broken };
  // The first grounding step that reaches one of the cells (set cells not grounded so far) from
  // the steps of the last pass; the int maximum when none is reached.
  int FirstStepReaching(std::span<const int> cells) const;

  BoardModel* model_;
  // The last grounding pass: its board (none when it cannot be carried forward), the active
  // numbers it read values in and its area; what each cell was to it, and its value.
  struct LastGrounding {
    const BoardModel* model = nullptr;
    uint64_t epoch = 0;
    BoardModel::Area area;
  };
  LastGrounding lastGrounding_;
  std::vector<GroundRole> groundRole_;
  std::vector<std::optional<int32_t>> groundValue_;
  std::vector<int> roots_;
  std::vector<int> groundCandidates_;
  std::vector<int> added_;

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
  std::vector<char> counting_;
  std::vector<std::pair<int, int>> pairs_;
  std::vector<std::size_t> pairStart_;
  std::vector<int> reached_;
  std::vector<uint64_t> reachedBits_;
  std::vector<uint64_t> offered_;
  std::vector<uint64_t> shortest_;
  std::vector<int> open_;
};

}  // namespace qm
