#include "src/puzzle/generator/game_source.h"

#include <algorithm>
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

Game GameSource::CreateGameByLevel(int32_t level, int32_t columns, int32_t rows) {
  for (const int32_t tried : ComplexityFallbackLevels(level)) {
    for (int32_t attempt = 0; attempt < AttemptsBeforeComplexityReduction; ++attempt) {
      std::optional<Game> game = TryCreateGameByLevel(tried, columns, rows);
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
  const std::optional<std::vector<PrimitiveCell>> sources = generateRandomSourceInCenter(level, columns, rows);
  const std::optional<GridIndex> size = gl.PlayFieldSize();
  if (!sources || !size) return std::nullopt;
  allowedCache_.fill(0);
  // A board the size of the play field, judged as the engine judges it.
  board_.SetSettings(gamset);
  board_.Reset(size->x, size->y);
  board_.RememberAllowedValues(true);
  rules_.mode = gl.RulesMode();
  rules_.mode.generating = true;
  if (!AllSourceCellsOnField(*sources)) return std::nullopt;
  for (const PrimitiveCell& source : *sources) {
    PlaceCell(board_.IndexOf(source.x, source.y), source.value, HexaState::Source);
  }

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
    // A path holds only placed cells, and n cells reach at most n(n+1)/2 (all on one level): until
    // then no path can be complex enough.
    const auto placedCount = static_cast<int64_t>(moves.size());
    if (placedCount * (placedCount + 1) / 2 < minComplexity) continue;
    rules_.CalculatePathOfTargetCell(placed);
    complexity = BoardRules::SortPathCalculateComplexity(board_, placed);
    if (complexity >= minComplexity) {
      target = placed;
      break;
    }
  }
  if (target < 0) return std::nullopt;

  const int32_t targetValue = *board_.Value(target);
  if (!gamset->IsAllowedGeneratedCellValue(targetValue, true)) return std::nullopt;
  std::vector<RowPathEntry> pathList;
  GameEntries solution;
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

std::vector<PrimitiveCell> GameSource::generateRandomSourceInCenterUnchecked(int32_t level, int32_t columns,
                                                                            int32_t rows) {
  const SourcePattern& pattern = SquareSourceGeoPattern[static_cast<std::size_t>(Draw(SquareSourceGeoPattern.size()))];
  const GridIndex middle = findMiddlePointOfCoordinates(pattern);
  SquareTransformer transformer;
  if (random_.Range(0, 2) == 0) {
    transformer.addTransformElement(SquareTransformType::FlipAroundHorizontalAxis, middle.x, middle.y);
  }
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

int GameSource::generateNewMove(std::span<const RowPathEntry> moves, int32_t columns, int32_t rows) {
  candidates_.clear();
  ReadNeighbourhood();
  for (const int cell : emptyCells_) {
    // Every triple through a cell holds one of its direct neighbours; most empty cells have no
    // filled one and so no pair, which this finds without looking at their pairs.
    if (!HasFilledDirectNeighbour(board_.X(cell), board_.Y(cell))) continue;
    Candidate candidate{};
    if (TryPickGeneratedMove(cell, moves, columns, rows, candidate)) candidates_.push_back(candidate);
  }
  if (candidates_.empty()) return -1;
  const Candidate& chosen = candidates_[static_cast<std::size_t>(Draw(candidates_.size()))];
  board_.SetPlacedViaSkip2(chosen.cell, chosen.middle);
  PlaceCell(chosen.cell, chosen.value, std::nullopt);
  return chosen.cell;
}

bool GameSource::TryPickGeneratedMove(int cell, std::span<const RowPathEntry> moves, int32_t columns,
                                      int32_t rows, Candidate& candidate) {
  const int cellX = board_.X(cell);
  const int cellY = board_.Y(cell);
  // The link of each pair offset, the same for every cell.
  static const std::array<LinkValueType, TripleRule::AssociatedPairOffsets.size()> links = [] {
    std::array<LinkValueType, TripleRule::AssociatedPairOffsets.size()> all{};
    for (std::size_t i = 0; i < all.size(); ++i) {
      const auto& [first, second] = TripleRule::AssociatedPairOffsets[i];
      all[i] = GridLinks::GetLinkValueType(first.x, first.y, second.x, second.y);
    }
    return all;
  }();
  usablePairs_.clear();
  std::optional<int32_t> fixed;
  const int at = padded_.Place(cellX, cellY);
  // The pairs of TripleRule::AssociatedPairs that imply a value.
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::optional<int32_t>& p = countingValues_[static_cast<std::size_t>(at + pairPlaces_[i][0])];
    if (!p) continue;  // most places around a candidate are empty
    const std::optional<int32_t>& q = countingValues_[static_cast<std::size_t>(at + pairPlaces_[i][1])];
    if (!q) continue;
    const LinkValueType link = links[i];
    const std::optional<int32_t> value = TripleRule::AssociatedValue(p, q, link);
    if (!value || !IsAllowedGeneratedValue(*value)) continue;
    if (fixed && *fixed != *value) return false;
    fixed = value;
    usablePairs_.push_back(link);
  }
  if (usablePairs_.empty()) return false;
  const LinkValueType chosen = usablePairs_[static_cast<std::size_t>(Draw(usablePairs_.size()))];
  candidate = {cell, *fixed, RowSegmentLimit::IsSkip2Link(chosen)};
  // The generated moves pass the rule on their own, since each was allowed when it was added, so
  // only the candidate's own lines can fail.
  if (movesGridHoldsMoves_ && movesGrid_.Contains(cellX, cellY)) {
    return movesGrid_.CandidateLinesSatisfy(cellX, cellY, candidate.middle);
  }
  return RowSegmentLimit::CandidateLinesSatisfy(moves, cellX, cellY, candidate.middle, columns, rows);
}

void GameSource::ReadNeighbourhood() {
  padded_ = PaddedGrid(board_.ColumnCount(), board_.RowCount(), Border);
  for (std::size_t i = 0; i < pairPlaces_.size(); ++i) {
    const auto& [first, second] = TripleRule::AssociatedPairOffsets[i];
    pairPlaces_[i] = {padded_.Offset(first.x, first.y), padded_.Offset(second.x, second.y)};
  }
  countingValues_.assign(padded_.size, std::nullopt);
  filled_.assign(padded_.size, 0);
  emptyCells_.clear();
  // A candidate has a filled direct neighbour, so it stands in the active area or next to it.
  const BoardModel::Area area = board_.ActiveArea().Grown(1, board_.ColumnCount(), board_.RowCount());
  // In position order, as FieldScript::HexasByState gives them; a column's cells and places follow
  // each other.
  for (int x = area.x0; x <= area.x1; ++x) {
    const int first = board_.IndexOf(x, area.y0);
    const int firstPlace = padded_.Place(x, area.y0);
    for (int k = 0; k <= area.y1 - area.y0; ++k) {
      const int cell = first + k;
      if (board_.State(cell) == HexaState::None) emptyCells_.push_back(cell);
      const auto place = static_cast<std::size_t>(firstPlace + k);
      filled_[place] = board_.IsFilled(cell);
      if (TripleRule::CountsAsTripleBase(board_, cell)) countingValues_[place] = board_.Value(cell);
    }
  }
}

bool GameSource::HasFilledDirectNeighbour(int x, int y) const {
  const int at = padded_.Place(x, y);
  for (const int offset : {padded_.Offset(-1, -1), padded_.Offset(-1, 0), padded_.Offset(-1, 1), padded_.Offset(0, -1),
                           padded_.Offset(0, 1), padded_.Offset(1, -1), padded_.Offset(1, 0), padded_.Offset(1, 1)}) {
    if (filled_[static_cast<std::size_t>(at + offset)]) return true;
  }
  return false;
}

bool GameSource::SolutionPlaysAsShown(const Game& game) {
  static const GameSettings defaults;
  const GameSettings* settings = gamset;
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

int GameSource::Draw(std::size_t count) { return random_.Range(0, static_cast<int>(count)); }

bool GameSource::IsAllowedGeneratedValue(int32_t value) {
  const int64_t slot = int64_t{value} - AllowedCacheMin;
  if (slot < 0 || slot >= static_cast<int64_t>(allowedCache_.size())) {
    return gamset->IsAllowedGeneratedCellValue(value, false);
  }
  uint8_t& known = allowedCache_[static_cast<std::size_t>(slot)];
  if (known == 0) known = gamset->IsAllowedGeneratedCellValue(value, false) ? 1 : 2;
  return known == 1;
}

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
