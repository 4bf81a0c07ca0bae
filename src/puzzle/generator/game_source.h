#pragma once

// The generator of a new game for a level. It plays the game itself on a board model of its own,
// the size of the play field and under the rules engine's settings and mode: three source cells in
// one of eleven small patterns, then one random cell after another, each derived by the triple rule
// from two cells already set, until the newest cell's derivation is as complex as the level asks;
// that cell becomes the target and its derivation path the solution. When a level cannot be
// reached it falls back to lower levels. Runs synchronously within one frame on the main thread;
// the play field is not touched.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/core/random.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hexa_state.h"
#include "src/foundation/settings_enums.h"
#include "src/puzzle/board/link_value_type.h"
#include "src/puzzle/board/padded_grid.h"
#include "src/puzzle/board/square_util.h"
#include "src/puzzle/cells/board_model.h"
#include "src/puzzle/cells/triple_rule.h"
#include "src/puzzle/rules/board_rules.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/generator/row_segment_limit.h"
#include "src/puzzle/generator/square_transformer.h"

namespace qm {

class GameLogic;

// A source cell being generated.
struct PrimitiveCell {
  int32_t x = 0;
  int32_t y = 0;
  int32_t value = 0;
  int32_t moveNr = 0;
  friend bool operator==(const PrimitiveCell&, const PrimitiveCell&) = default;
};

// Every level down to the lowest was tried and none gave a game under the settings' value ranges.
class GameGenerationExhausted : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class GameSource {
 public:
  // Tries per level before the next lower level is tried.
  static constexpr int32_t AttemptsBeforeComplexityReduction = 50;
  // Whatever the level, a target needs at least this complexity.
  static constexpr int32_t MinTargetComplexity = 2;
  // Source draws of one attempt before it gives up; only a field too small for the patterns gets
  // there.
  static constexpr int32_t MaxSourceDraws = 1000;

  using SourcePattern = std::array<GridIndex, 3>;
  // Three source cells each, as offsets.
  static constexpr std::array<SourcePattern, 11> SquareSourceGeoPattern{{
      {{{0, 0}, {1, 0}, {0, 1}}},
      {{{0, 0}, {1, 0}, {0, 2}}},
      {{{0, 0}, {2, 0}, {0, 2}}},
      {{{0, 0}, {1, 0}, {2, 2}}},
      {{{0, 0}, {2, 0}, {1, 1}}},
      {{{1, 0}, {2, 0}, {0, 1}}},
      {{{1, 0}, {3, 0}, {0, 1}}},
      {{{2, 0}, {3, 0}, {0, 2}}},
      {{{2, 0}, {4, 0}, {0, 2}}},
      {{{0, 0}, {4, 0}, {2, 2}}},
      {{{3, 0}, {0, 1}, {1, 2}}},
  }};

  // Binds the rules engine and its settings (std::logic_error without settings).
  // Every draw comes from `random`. Both must outlive the generator.
  explicit GameSource(GameLogic& gl, eng::Random& random = eng::Random::Shared());

  // A game for the level on a columns x rows field, falling back to lower levels. Throws
  // std::logic_error when nothing can be generated (also for a level of 0 or below).
  Game CreateGameByLevel(int32_t level, int32_t columns, int32_t rows);
  // One attempt; none when it fails.
  std::optional<Game> TryCreateGameByLevel(int32_t level, int32_t columns, int32_t rows);
  // The board of the last attempt, as it was left (before the game was centred).
  const BoardModel& Board() const { return board_; }

  static int32_t MinComplexityByLevel(int32_t level);
  // level, level - 1, ..., 1; empty for a level of 0 or below.
  static std::vector<int32_t> ComplexityFallbackLevels(int32_t level);

  // ---- steps that need no field ----
  // The pattern's cells through the transformer, each with a drawn value: elements of a finite
  // active set with at most one identity element, else integers of the settings' source range
  // with at most one 0, divided by their common divisor.
  static std::vector<PrimitiveCell> BuildSourceListFromTransformedPattern(const SourcePattern& pattern,
                                                                          const SquareTransformer& transformer,
                                                                          const GameSettings& settings,
                                                                          eng::Random& random);
  // Divides every value by the greatest common divisor of the non-zero absolute values when that
  // exceeds 1.
  static void DivideByCommonDivisor(std::vector<PrimitiveCell>& sources);
  // At least two linked pairs of sources, and the sources not all on one line.
  static bool CheckSourcePlausibility(std::span<const PrimitiveCell> sources);
  // The middle of the cells' bounding box, truncated.
  static GridIndex findMiddlePointOfCoordinates(std::span<const GridIndex> cells);
  // Moves the game's cells to the middle of a columns x rows field.
  static Game CentralizeSquareGame(const Game& game, int32_t columns, int32_t rows);
  // A copy with every located target, source and solution cell moved by the transformer.
  static Game CreateTransformedSquareGame(const Game& game, const SquareTransformer& transformer);
  // The target as [v], [x, y] or [x, y, v] for the mode, which becomes the game's tm.
  static void ApplyGeneratedTargetingMode(Game& game, TargetingMode mode);

 private:
  struct Candidate {
    int cell;
    int32_t value;
    bool middle;
  };

  // The allowed values remembered, by the generator and its board, for the attempts that follow:
  // within one call neither the settings nor the active number set change.
  void ForgetAllowedValues();
  std::optional<Game> TryCreate(int32_t level, int32_t columns, int32_t rows);
  // Draws until the sources are plausible and on the field; none after MaxSourceDraws draws.
  std::optional<std::vector<PrimitiveCell>> generateRandomSourceInCenter(int32_t level, int32_t columns,
                                                                         int32_t rows);
  std::vector<PrimitiveCell> generateRandomSourceInCenterUnchecked(int32_t level, int32_t columns, int32_t rows);
  bool AllSourceCellsOnField(std::span<const PrimitiveCell> sources) const;
  // Places one random derivable cell; -1 when no empty cell qualifies.
  int generateNewMove(std::span<const RowPathEntry> moves, int32_t columns, int32_t rows);
  bool TryPickGeneratedMove(int cell, std::span<const RowPathEntry> moves, int32_t columns, int32_t rows,
                            Candidate& candidate);
  // What the pairs around an empty cell allow it to take, as TryPickGeneratedMove reads them: kept
  // from move to move until a cell within two steps of it changes what it counts as.
  struct PairReading {
    bool known = false;
    // The usable pairs agree on one value, and there is at least one.
    bool derivable = false;
    int32_t value = 0;
    int usable = 0;
    // Bit k: the k-th usable pair is a distance-2 link.
    uint32_t skip2 = 0;
  };
  // The cells the rules wrote on the generator's board since the neighbourhood was last read.
  class WrittenCells : public BoardModel::Listener {
   public:
    void Reset(int count);
    void Clear();
    void CellChanged(int index) override;
    std::vector<int> cells;

   private:
    std::vector<char> listed_;
  };
  // Forgets the neighbourhood of the last attempt; the board is empty.
  void StartNeighbourhood();
  // Brings the neighbourhood up to date with the cells written since: their values as triple
  // bases, which cells hold text and which empty cells border one.
  void ReadNeighbourhood();
  void UpdateFrontier(int cell);
  const PairReading& ReadPairs(int cell);
  // The value as text, then the state when given, then the rules engine's re-check.
  void PlaceCell(int cell, int32_t value, std::optional<HexaState> state);
  // Whether the game's solution, entered in order on a board holding only its sources (with the
  // default cell treatments), grounds every cell and wins. Grounding orients a pair by the order in
  // which its cells grounded, so a solution that the generator's fuller board derives can still fail
  // to ground on its own.
  bool SolutionPlaysAsShown(const Game& game);
  // Range(0, count): one of count choices.
  int Draw(std::size_t count);
  // GameSettings::IsAllowedGeneratedCellValue for a non-target cell, remembered for small values
  // since ForgetAllowedValues.
  bool IsAllowedGeneratedValue(int32_t value);

  GameLogic& gl;
  const GameSettings* gamset;
  eng::Random& random_;
  // Reused by every move.
  std::vector<Candidate> candidates_;
  // The moves of the current try, while all stand on the columns x rows field.
  RowSegmentLimit::PathGrid movesGrid_;
  bool movesGridHoldsMoves_ = false;
  static constexpr int Border = 2;
  PaddedGrid padded_;
  // The places of each pair of TripleRule::AssociatedPairOffsets on padded_, from the cell's.
  std::array<std::array<int, 2>, TripleRule::AssociatedPairOffsets.size()> pairPlaces_{};
  // By place on padded_: the value of each cell that counts as a triple base.
  std::vector<std::optional<int32_t>> countingValues_;
  // By cell: whether it held text when the neighbourhood was last read.
  std::vector<char> filled_;
  // The empty (None) cells with a filled direct neighbour, one bit per cell: every triple through
  // a cell holds one of its direct neighbours, so only these can be derived.
  std::vector<uint64_t> frontier_;
  std::vector<PairReading> readings_;
  WrittenCells written_;
  // The settings of the replay: the engine's, with the default cell treatments.
  std::optional<GameSettings> replaySettings_;
  // The board the games are played on, and the rules on it.
  BoardModel board_;
  BoardRules rules_{board_};
  static constexpr int32_t AllowedCacheMin = -512;
  // 0 unknown, 1 allowed, 2 not allowed; for values from AllowedCacheMin on.
  std::array<uint8_t, 1024> allowedCache_{};
};

}  // namespace qm
