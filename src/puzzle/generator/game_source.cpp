/*
 * Builds a puzzle by playing it: three source cells are drawn, then derived cells are added to a
 * private board until the newest one has a complex enough derivation. A failed step ends the
 * attempt, and CreateGameByLevel starts another, in the end at a lower level. PlaceCell puts
 * values on the board and written_ notes the changed cells; before each move ReadNeighbourhood
 * turns those notes into the frontier and the cached pair readings that candidates are picked
 * from. A finished game is centred and must pass a replay before it is returned.
 */
#include "src/puzzle/generator/game_source.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/puzzle/cells/triple_rule.h"
#include "src/puzzle/rules/headless_game.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {

GameSource::GameSource(GameLogic& gl, eng::Random& random)
    : gl(gl), gamset(&gl.MyGameSettings()), random_(random) {}

// Level 3 allows 50 attempts each at levels 3, 2 and 1, so 150 before the throw. For a level of 0
// or below the list of levels is empty and the throw comes at once.
Game GameSource::CreateGameByLevel(int32_t level, int32_t columns, int32_t rows) {
  ForgetAllowedValues();
  for (const int32_t tried : ComplexityFallbackLevels(level)) {
    for (int32_t attempt = 0; attempt < AttemptsBeforeComplexityReduction; ++attempt) {
      std::optional<Game> game = TryCreate(tried, columns, rows);
      if (!game) continue;
      if (tried < level) {
        eng::Log::Warning("CreateGameByLevel: could not reach complexity level " + std::to_string(level) +
                          " with the 3-cell row limit; using level " + std::to_string(tried) +
                          " (min complexity " + std::to_string(MinComplexityByLevel(tried)) + ").");
      }
      return std::move(*game);
    }
  }
  throw GameGenerationExhausted(
      "CreateGameByLevel: could not generate a game satisfying target and non-negative constraints.");
}

std::optional<Game> GameSource::TryCreateGameByLevel(int32_t level, int32_t columns, int32_t rows) {
  ForgetAllowedValues();
  return TryCreate(level, columns, rows);
}

void GameSource::ForgetAllowedValues() {
  // Cleared once for each public call and not for each attempt, so the attempts share the answers
  // already worked out.
  allowedCache_.fill(0);
  board_.RememberAllowedValues(true);
}

std::optional<Game> GameSource::TryCreate(int32_t level, int32_t columns, int32_t rows) {
  const std::optional<std::vector<PrimitiveCell>> sources = generateRandomSourceInCenter(level, columns, rows);
  const std::optional<GridIndex> size = gl.PlayFieldSize();
  if (!sources || !size) return std::nullopt;
  // A board the size of the play field, judged as the engine judges it.
  board_.SetSettings(gamset);
  board_.Reset(size->x, size->y);
  board_.SetListener(&written_);
  // Needs the board's new size, so it follows Reset; it also sizes the flags of written_, so it
  // comes before the first PlaceCell.
  StartNeighbourhood();
  rules_.mode = gl.RulesMode();
  rules_.mode.generating = true;
  if (!AllSourceCellsOnField(*sources)) return std::nullopt;
  for (const PrimitiveCell& source : *sources) {
    PlaceCell(board_.IndexOf(source.x, source.y), source.value, HexaState::Source);
  }

  // MinComplexityByLevel gives at least 2 from level 1 up, so the constant takes effect only when
  // TryCreateGameByLevel gets a level of 0 or below.
  const int32_t minComplexity = std::max(MinTargetComplexity, MinComplexityByLevel(level));
  std::vector<RowPathEntry> moves;
  movesGrid_.Reset(columns, rows);
  movesGridHoldsMoves_ = true;
  int target = -1;
  int32_t complexity = 0;
  const int64_t maxMoves = int64_t{columns} * rows;
  for (int64_t n = 0; n < maxMoves; ++n) {
    const int placed = generateNewMove(moves, columns, rows);
    if (placed < 0) return std::nullopt;
    // Most tries end on a placed value that breaks a triple; the path search cannot change that.
    if (board_.State(placed) == HexaState::Error || !board_.Value(placed)) return std::nullopt;
    moves.push_back({board_.X(placed), board_.Y(placed), board_.PlacedViaSkip2(placed)});
    movesGridHoldsMoves_ = movesGridHoldsMoves_ && movesGrid_.Add(moves.back());
    // A path holds only placed cells, the newest alone on the top level, so n cells reach at most
    // 1 + (n - 1)n/2 (the others all on one level): until then no path can be complex enough.
    const auto placedCount = static_cast<int64_t>(moves.size());
    // For level 8, which needs complexity 9, four cells reach at most 1 + 3 * 4 / 2 = 7 and are
    // skipped, while five can reach 11, so the path search starts with the fifth move.
    if (1 + (placedCount - 1) * placedCount / 2 < minComplexity) continue;
    rules_.CalculatePathOfTargetCell(placed);
    complexity = BoardRules::SortPathCalculateComplexity(board_, placed);
    if (complexity >= minComplexity) {
      target = placed;
      break;
    }
  }
  if (target < 0) return std::nullopt;

  const int32_t targetValue = *board_.Value(target);
  // The moves were tested as ordinary cells, with false; which cell is the target is known only
  // now, so its own test waits until here.
  if (!gamset->IsAllowedGeneratedCellValue(targetValue, true)) return std::nullopt;
  std::vector<RowPathEntry> pathList;
  GameEntries solution;
  // The solution keeps the order of the path, because the replay enters it in that order. A path
  // cell without a value counts for the row check but not for the solution.
  for (const int cell : board_.Path(target)) {
    const int x = board_.X(cell);
    const int y = board_.Y(cell);
    const std::optional<int32_t> value = board_.Value(cell);
    if (value) {
      if (!gamset->IsAllowedCellValue(*value)) return std::nullopt;
      solution.push_back({x, y, *value});
    }
    const auto move =
        std::find_if(moves.begin(), moves.end(), [&](const RowPathEntry& m) { return m.x == x && m.y == y; });
    pathList.push_back({x, y, move != moves.end() && move->middle});
  }
  if (!RowSegmentLimit::PathSatisfiesRowLimit(pathList, columns, rows)) return std::nullopt;

  Game game;
  game.r = NumberRepresentation::Active().Code();
  game.t = {{board_.X(target), board_.Y(target), targetValue}};
  for (const PrimitiveCell& source : *sources) game.s.push_back({source.x, source.y, source.value});
  game.sol = std::move(solution);
  game.gv = complexity;
  Game centred = CentralizeSquareGame(game, columns, rows);
  // Replayed while the target still has both position and value; ApplyGeneratedTargetingMode may
  // drop one of them.
  if (!SolutionPlaysAsShown(centred)) return std::nullopt;
  ApplyGeneratedTargetingMode(centred, gamset->TargetingMode);
  return centred;
}

std::optional<std::vector<PrimitiveCell>> GameSource::generateRandomSourceInCenter(int32_t level, int32_t columns,
                                                                                   int32_t rows) {
  for (int32_t draw = 0; draw < MaxSourceDraws; ++draw) {
    std::vector<PrimitiveCell> sources = generateRandomSourceInCenterUnchecked(level, columns, rows);
    if (CheckSourcePlausibility(sources) && AllSourceCellsOnField(sources)) return sources;
  }
  return std::nullopt;
}

// The order of the draws is pattern, flip, turns, then values. Changing it makes the same random
// sequence give other games.
std::vector<PrimitiveCell> GameSource::generateRandomSourceInCenterUnchecked(int32_t level, int32_t columns,
                                                                            int32_t rows) {
  const SourcePattern& pattern = SquareSourceGeoPattern[static_cast<std::size_t>(Draw(SquareSourceGeoPattern.size()))];
  const GridIndex middle = findMiddlePointOfCoordinates(pattern);
  SquareTransformer transformer;
  if (random_.Range(0, 2) == 0) {
    transformer.addTransformElement(SquareTransformType::FlipAroundHorizontalAxis, middle.x, middle.y);
  }
  // Range excludes its end, so level 1 gives 0 or 1 quarter turns and level 3 gives 0 to 5, where
  // 4 and 5 match 0 and 1. The 64-bit product and the clamp keep a huge level from overflowing.
  const int turns = random_.Range(0, static_cast<int>(std::clamp<int64_t>(2 * int64_t{level}, 0, INT32_MAX)));
  for (int k = 0; k < turns; ++k) {
    transformer.addTransformElement(SquareTransformType::Rotate90AroundPoint, middle.x, middle.y);
  }
  transformer.addTransformElement(SquareTransformType::MoveByVector, columns / 2, rows / 4);
  return BuildSourceListFromTransformedPattern(pattern, transformer, *gamset, random_);
}

bool GameSource::AllSourceCellsOnField(std::span<const PrimitiveCell> sources) const {
  const std::optional<GridIndex> size = gl.PlayFieldSize();
  if (!size) return false;
  return std::all_of(sources.begin(), sources.end(), [&](const PrimitiveCell& s) {
    return s.x >= 0 && s.x < size->x && s.y >= 0 && s.y < size->y;
  });
}

// Each derivable frontier cell draws one of its pairs, then one more draw picks among the
// candidates, so a cell has one entry however many pairs it has. The scan uses up draws as it
// goes, so its order affects which game a random sequence gives.
int GameSource::generateNewMove(std::span<const RowPathEntry> moves, int32_t columns, int32_t rows) {
  candidates_.clear();
  ReadNeighbourhood();
  // In position order, as FieldScript::HexasByState gives the empty cells.
  for (std::size_t w = 0; w < frontier_.size(); ++w) {
    // Clearing the lowest set bit each round visits just the set ones; bit 3 of word 1 is cell 67.
    for (uint64_t bits = frontier_[w]; bits != 0; bits &= bits - 1) {
      const int cell = static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
      Candidate candidate{};
      if (TryPickGeneratedMove(cell, moves, columns, rows, candidate)) candidates_.push_back(candidate);
    }
  }
  if (candidates_.empty()) return -1;
  const Candidate& chosen = candidates_[static_cast<std::size_t>(Draw(candidates_.size()))];
  board_.SetPlacedViaSkip2(chosen.cell, chosen.middle);
  PlaceCell(chosen.cell, chosen.value, std::nullopt);
  return chosen.cell;
}

// The usable pairs agree on the value, so the draw only decides the middle flag: with three pairs
// and skip2 equal to binary 010, one choice in three sets it. If the drawn pair breaks the row
// limit, the cell is dropped for this move even when another pair would have passed.
bool GameSource::TryPickGeneratedMove(int cell, std::span<const RowPathEntry> moves, int32_t columns,
                                      int32_t rows, Candidate& candidate) {
  const PairReading& reading = ReadPairs(cell);
  if (!reading.derivable) return false;
  const int chosen = Draw(static_cast<std::size_t>(reading.usable));
  candidate = {cell, reading.value, ((reading.skip2 >> chosen) & 1u) != 0};
  // The generated moves pass the rule on their own, since each was allowed when it was added, so
  // only the candidate's own lines can fail.
  const int cellX = board_.X(cell);
  const int cellY = board_.Y(cell);
  if (movesGridHoldsMoves_ && movesGrid_.Contains(cellX, cellY)) {
    return movesGrid_.CandidateLinesSatisfy(cellX, cellY, candidate.middle);
  }
  return RowSegmentLimit::CandidateLinesSatisfy(moves, cellX, cellY, candidate.middle, columns, rows);
}

// Goes through the filled pairs around the cell and stops at the first disagreement. Pairs
// implying 5 and 5, the second over a distance-2 link, give value 5, usable 2 and skip2 binary 10;
// pairs implying 5 and 7 make the cell underivable. The result is reused until ReadNeighbourhood
// clears known.
const GameSource::PairReading& GameSource::ReadPairs(int cell) {
  PairReading& reading = readings_[static_cast<std::size_t>(cell)];
  if (reading.known) return reading;
  const std::array<LinkValueType, IndexPairs::Capacity>& links = TripleRule::AssociatedPairLinks;
  reading = PairReading{.known = true};
  std::optional<int32_t> fixed;
  // The padding keeps the pair offsets of an edge cell inside countingValues_, and its entries
  // stay empty, so the loop needs no bounds check.
  const int at = padded_.Place(board_.X(cell), board_.Y(cell));
  // The pairs of TripleRule::AssociatedPairs that imply a value; most places around a candidate
  // are empty.
  for (uint32_t filled = TripleRule::FilledPairs(board_.FilledAroundMask(cell)); filled != 0; filled &= filled - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(filled));
    const std::optional<int32_t>& p = countingValues_[static_cast<std::size_t>(at + pairPlaces_[i][0])];
    if (!p) continue;
    const std::optional<int32_t>& q = countingValues_[static_cast<std::size_t>(at + pairPlaces_[i][1])];
    if (!q) continue;
    const LinkValueType link = links[i];
    const std::optional<int32_t> value = TripleRule::AssociatedValue(p, q, link);
    // Skipped before the comparison below, so a pair that implies a forbidden value does not by
    // itself make the cell underivable.
    if (!value || !IsAllowedGeneratedValue(*value)) continue;
    if (fixed && *fixed != *value) {
      reading.usable = 0;
      return reading;
    }
    fixed = value;
    if (RowSegmentLimit::IsSkip2Link(link)) reading.skip2 |= 1u << reading.usable;
    ++reading.usable;
  }
  reading.derivable = reading.usable > 0;
  if (fixed) reading.value = *fixed;
  return reading;
}

void GameSource::WrittenCells::Reset(int count) {
  cells.clear();
  listed_.assign(static_cast<std::size_t>(count), 0);
}

void GameSource::WrittenCells::Clear() {
  // The flags go first, since the list tells which ones are set; the cost follows the number of
  // written cells, not the board size.
  for (const int cell : cells) listed_[static_cast<std::size_t>(cell)] = 0;
  cells.clear();
}

void GameSource::WrittenCells::CellChanged(int index) {
  char& listed = listed_[static_cast<std::size_t>(index)];
  // A cell written several times between two reads is listed once, which is enough because
  // ReadNeighbourhood looks at its latest content.
  if (listed) return;
  listed = 1;
  cells.push_back(index);
}

void GameSource::StartNeighbourhood() {
  const int count = board_.CellCount();
  padded_ = PaddedGrid(board_.ColumnCount(), board_.RowCount(), Border);
  for (std::size_t i = 0; i < pairPlaces_.size(); ++i) {
    const auto& [first, second] = TripleRule::AssociatedPairOffsets[i];
    pairPlaces_[i] = {padded_.Offset(first.x, first.y), padded_.Offset(second.x, second.y)};
  }
  countingValues_.assign(padded_.size, std::nullopt);
  filled_.assign(static_cast<std::size_t>(count), 0);
  // Rounded up to whole words: 64 cells take one word, 65 take two.
  frontier_.assign((static_cast<std::size_t>(count) + 63) / 64, 0);
  readings_.assign(static_cast<std::size_t>(count), PairReading{});
  written_.Reset(count);
}

void GameSource::ReadNeighbourhood() {
  constexpr int kDirect = 8;  // the first places of BoardModel::AroundSteps are one step away
  for (const int cell : written_.cells) {
    const auto i = static_cast<std::size_t>(cell);
    const bool filled = board_.IsFilled(cell);
    if (filled != (filled_[i] != 0)) {
      filled_[i] = filled;
      for (int place = 0; place < kDirect; ++place) {
        if (const int next = board_.Around(cell, place); next >= 0) UpdateFrontier(next);
      }
    }
    const std::optional<int32_t> counting =
        TripleRule::CountsAsTripleBase(board_, cell) ? board_.Value(cell) : std::nullopt;
    std::optional<int32_t>& known = countingValues_[static_cast<std::size_t>(padded_.Place(board_.X(cell), board_.Y(cell)))];
    // Text on a cell that does not count as a base leaves the readings valid, because ReadPairs
    // skips a pair with such a member.
    if (counting != known) {
      known = counting;
      // The cells whose pairs it is a member of.
      for (int place = 0; place < static_cast<int>(BoardModel::AroundSteps.size()); ++place) {
        const int other = board_.Around(cell, place);
        if (other >= 0) readings_[static_cast<std::size_t>(other)].known = false;
      }
    }
    // The cell's own bit depends on its state, which may have changed even when its text did not.
    UpdateFrontier(cell);
  }
  written_.Clear();
}

void GameSource::UpdateFrontier(int cell) {
  const auto i = static_cast<std::size_t>(cell);
  const uint64_t bit = uint64_t{1} << (i % 64);
  // The first eight places of BoardModel::AroundSteps are one step away.
  if (board_.State(cell) == HexaState::None && (board_.FilledAroundMask(cell) & 0xffu) != 0) {
    frontier_[i / 64] |= bit;
  } else {
    frontier_[i / 64] &= ~bit;
  }
}

bool GameSource::SolutionPlaysAsShown(const Game& game) {
  static const GameSettings defaults;
  const GameSettings* settings = gamset;
  // Settings whose two treatments already equal the defaults are used as they are.
  if (gamset->BaselessCellTreatment != defaults.BaselessCellTreatment ||
      gamset->ContradictingCellTreatment != defaults.ContradictingCellTreatment) {
    if (!replaySettings_) {
      replaySettings_ = *gamset;
      replaySettings_->BaselessCellTreatment = defaults.BaselessCellTreatment;
      replaySettings_->ContradictingCellTreatment = defaults.ContradictingCellTreatment;
    }
    settings = &*replaySettings_;
  }
  HeadlessGame replay(game, board_.ColumnCount(), board_.RowCount(), settings);
  return replay.ReplaySolution();
}

// Range excludes its end, so the result is a valid index; the callers make sure that count is at
// least 1.
int GameSource::Draw(std::size_t count) { return random_.Range(0, static_cast<int>(count)); }

// The table covers -512 to 511: value -512 has slot 0 and 511 has slot 1023, while 512 goes
// straight to the settings. The 64-bit subtraction keeps values near the int32 maximum from
// overflowing.
bool GameSource::IsAllowedGeneratedValue(int32_t value) {
  const int64_t slot = int64_t{value} - AllowedCacheMin;
  if (slot < 0 || slot >= static_cast<int64_t>(allowedCache_.size())) {
    return gamset->IsAllowedGeneratedCellValue(value, false);
  }
  uint8_t& known = allowedCache_[static_cast<std::size_t>(slot)];
  if (known == 0) known = gamset->IsAllowedGeneratedCellValue(value, false) ? 1 : 2;
  return known == 1;
}

// Text and state are in place before the check, which judges the cell as it then stands. Error is
// left on the board for the caller: TryCreate reads it after each move and gives up the attempt.
void GameSource::PlaceCell(int cell, int32_t value, std::optional<HexaState> state) {
  board_.SetText(cell, NumberSet::FormatActive(value));
  if (state) board_.SetState(cell, *state);
  // A value that breaks a triple ends the attempt; nothing after the cell's own check (its
  // neighbours, grounding, the treatments) can make it anything but Error.
  TripleRule::CheckMyStatus(board_, cell);
  if (board_.State(cell) == HexaState::Error) return;
  rules_.ProcessCheckedCell(cell);
}

}  // namespace qm
