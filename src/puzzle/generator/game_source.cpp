#include "src/puzzle/generator/game_source.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/puzzle/cells/hexa_pair.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {

GameSource::GameSource(GameLogic& gl, eng::Random& random)
    : gl(gl), pf(gl.PlayFieldScript()), gamset(&gl.MyGameSettings()), random_(random) {}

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
  throw std::logic_error(
      "CreateGameByLevel: could not generate a game satisfying target and non-negative constraints.");
}

std::optional<Game> GameSource::TryCreateGameByLevel(int32_t level, int32_t columns, int32_t rows) {
  const std::optional<std::vector<PrimitiveCell>> sources = generateRandomSourceInCenter(level, columns, rows);
  if (!sources || pf == nullptr || pf->HpArr() == nullptr) return std::nullopt;
  allowedCache_.fill(0);
  const GameLogic::GeneratingScope generating(gl);
  pf->ResetHexas();
  if (!AllSourceCellsOnField(*sources)) return std::nullopt;
  CellGrid& grid = *pf->HpArr();
  for (const PrimitiveCell& source : *sources) {
    PlaceCell(*grid.GetObj(source.x, source.y), source.value, HexaState::Source);
  }

  const int32_t minComplexity = std::max(MinTargetComplexity, MinComplexityByLevel(level));
  std::vector<RowPathEntry> moves;
  movesGrid_.Reset(columns, rows);
  movesGridHoldsMoves_ = true;
  HexaScript* target = nullptr;
  int32_t complexity = 0;
  const int64_t maxMoves = int64_t{columns} * rows;
  for (int64_t n = 0; n < maxMoves; ++n) {
    HexaScript* placed = generateNewMove(moves, columns, rows);
    if (placed == nullptr) return std::nullopt;
    // Most tries end on a placed value that breaks a triple; the path search cannot change that.
    if (placed->MyState() == HexaState::Error || !placed->GetValue()) return std::nullopt;
    moves.push_back({placed->X(), placed->Y(), placed->LastPlacedViaSkip2});
    movesGridHoldsMoves_ = movesGridHoldsMoves_ && movesGrid_.Add(moves.back());
    gl.CalculatePathOfTargetCell(placed);
    complexity = GameLogic::SortPathCalculateComplexity(placed);
    if (complexity >= minComplexity) {
      target = placed;
      break;
    }
  }
  if (target == nullptr) return std::nullopt;

  const int32_t targetValue = *target->GetValue();
  if (!gamset->IsAllowedGeneratedCellValue(targetValue, true)) return std::nullopt;
  std::vector<RowPathEntry> pathList;
  GameEntries solution;
  for (const CellRef& ref : target->Path) {
    const HexaScript& cell = *ref;
    const std::optional<int32_t> value = cell.GetValue();
    if (value) {
      if (!gamset->IsAllowedCellValue(*value)) return std::nullopt;
      solution.push_back({cell.X(), cell.Y(), *value});
    }
    const auto move = std::find_if(moves.begin(), moves.end(),
                                   [&](const RowPathEntry& m) { return m.x == cell.X() && m.y == cell.Y(); });
    pathList.push_back({cell.X(), cell.Y(), move != moves.end() && move->middle});
  }
  if (!RowSegmentLimit::PathSatisfiesRowLimit(pathList, columns, rows)) return std::nullopt;

  Game game;
  game.r = NumberRepresentation::Active().Code();
  game.t = {{target->X(), target->Y(), targetValue}};
  for (const PrimitiveCell& source : *sources) game.s.push_back({source.x, source.y, source.value});
  game.sol = std::move(solution);
  game.gv = complexity;
  Game centred = CentralizeSquareGame(game, columns, rows);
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
  const CellGrid* grid = pf != nullptr ? pf->HpArr() : nullptr;
  if (grid == nullptr) return false;
  return std::all_of(sources.begin(), sources.end(),
                     [&](const PrimitiveCell& s) { return grid->IndexExists(s.x, s.y); });
}

HexaScript* GameSource::generateNewMove(std::span<const RowPathEntry> moves, int32_t columns, int32_t rows) {
  candidates_.clear();
  ReadNeighbourhood(*pf->HpArr());
  for (HexaScript* ref : emptyCells_) {
    // Every triple through a cell holds one of its direct neighbours; most empty cells have no
    // filled one and so no pair, which this finds without looking at their pairs.
    if (!HasFilledDirectNeighbour(ref->X(), ref->Y())) continue;
    Candidate candidate{};
    if (TryPickGeneratedMove(*ref, moves, columns, rows, candidate)) candidates_.push_back(candidate);
  }
  if (candidates_.empty()) return nullptr;
  const Candidate& chosen = candidates_[static_cast<std::size_t>(Draw(candidates_.size()))];
  chosen.cell->LastPlacedViaSkip2 = chosen.middle;
  PlaceCell(*chosen.cell, chosen.value, std::nullopt);
  return chosen.cell;
}

bool GameSource::TryPickGeneratedMove(HexaScript& cell, std::span<const RowPathEntry> moves, int32_t columns,
                                      int32_t rows, Candidate& candidate) {
  // The link of each pair offset, the same for every cell.
  static const std::array<LinkValueType, HexaScript::AssociatedPairOffsets.size()> links = [] {
    std::array<LinkValueType, HexaScript::AssociatedPairOffsets.size()> all{};
    for (std::size_t i = 0; i < all.size(); ++i) {
      const auto& [first, second] = HexaScript::AssociatedPairOffsets[i];
      all[i] = GridLinks::GetLinkValueType(first.x, first.y, second.x, second.y);
    }
    return all;
  }();
  usablePairs_.clear();
  std::optional<int32_t> fixed;
  // The pairs of HexaScript::GetAssociatedPairs that imply a value.
  for (std::size_t i = 0; i < links.size(); ++i) {
    const auto& [first, second] = HexaScript::AssociatedPairOffsets[i];
    const std::optional<int32_t>& p = CountingValueAt(cell.X() + first.x, cell.Y() + first.y);
    if (!p) continue;  // most places around a candidate are empty
    const std::optional<int32_t>& q = CountingValueAt(cell.X() + second.x, cell.Y() + second.y);
    if (!q) continue;
    const LinkValueType link = links[i];
    const std::optional<int32_t> value = HexaPair::GetAssociatedValue(p, q, link);
    if (!value || !IsAllowedGeneratedValue(*value)) continue;
    if (fixed && *fixed != *value) return false;
    fixed = value;
    usablePairs_.push_back(link);
  }
  if (usablePairs_.empty()) return false;
  const LinkValueType chosen = usablePairs_[static_cast<std::size_t>(Draw(usablePairs_.size()))];
  candidate = {&cell, *fixed, RowSegmentLimit::IsSkip2Link(chosen)};
  // The generated moves pass the rule on their own, since each was allowed when it was added, so
  // only the candidate's own lines can fail.
  if (movesGridHoldsMoves_ && movesGrid_.Contains(cell.X(), cell.Y())) {
    return movesGrid_.CandidateLinesSatisfy(cell.X(), cell.Y(), candidate.middle);
  }
  return RowSegmentLimit::CandidateLinesSatisfy(moves, cell.X(), cell.Y(), candidate.middle, columns, rows);
}

void GameSource::ReadNeighbourhood(const CellGrid& grid) {
  const CellGrid::Columns& columns = grid.data();
  std::size_t rows = 0;
  for (const std::vector<CellRef>& column : columns) rows = std::max(rows, column.size());
  padded_ = PaddedGrid(static_cast<int>(columns.size()), static_cast<int>(rows), Border);
  countingValues_.assign(padded_.size, std::nullopt);
  filled_.assign(padded_.size, 0);
  emptyCells_.clear();
  for (std::size_t x = 0; x < columns.size(); ++x) {
    for (std::size_t y = 0; y < columns[x].size(); ++y) {
      HexaScript* cell = columns[x][y].get();
      if (cell == nullptr) continue;
      // In position order, as FieldScript::HexasByState gives them.
      if (cell->MyState() == HexaState::None) emptyCells_.push_back(cell);
      const auto place = static_cast<std::size_t>(padded_.Place(static_cast<int>(x), static_cast<int>(y)));
      filled_[place] = !cell->Text().empty();
      if (cell->CountsAsTripleBase()) countingValues_[place] = cell->GetValue();
    }
  }
}

const std::optional<int32_t>& GameSource::CountingValueAt(int x, int y) const {
  return countingValues_[static_cast<std::size_t>(padded_.Place(x, y))];
}

bool GameSource::HasFilledDirectNeighbour(int x, int y) const {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if ((dx != 0 || dy != 0) && filled_[static_cast<std::size_t>(padded_.Place(x + dx, y + dy))]) return true;
    }
  }
  return false;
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

void GameSource::PlaceCell(HexaScript& cell, int32_t value, std::optional<HexaState> state) {
  cell.SetText(NumberSet::FormatActive(value));
  if (state) cell.SetMyState(*state);
  gl.ProcessCell(&cell);
}

}  // namespace qm
