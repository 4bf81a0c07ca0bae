// The generator's steps that need no play field: the level table, source values and their
// plausibility, and the moves of finished games.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "engine/core/rounding.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/generator/game_source.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm {
namespace {

// Minimum complexities of levels 3 to 7, below the general rule.
constexpr std::array<int32_t, 5> kMidLevelComplexity{5, 6, 7, 8, 8};

// numerator / 100, to the nearest integer with halves to the even neighbour. The quotient of two
// exact integers is the nearest double, so an exact half stays exact.
int64_t RoundHundredths(int64_t numerator) {
  // Halves go to the even side: 350 gives 3.5 and so 4, while 1050 gives 10.5 and so 10.
  return static_cast<int64_t>(eng::RoundHalfEven(static_cast<double>(numerator) / 100.0));
}

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Value-only entries have no position and stay as they are.
void TransformPositions(GameEntries& entries, const SquareTransformer& transformer) {
  for (GameEntry& entry : entries) {
    if (entry.size() < 2) continue;
    const GridIndex to = transformer.doTransform(entry[0], entry[1]);
    entry[0] = to.x;
    entry[1] = to.y;
  }
}

}  // namespace

// Takes the smaller of 1.75 per level and a second bound, which is the table for levels 3 to 7 and
// otherwise 1.15 per level but at least 3. Level 2 gives min(4, 3) = 3, level 4 gives min(7, 6) =
// 6 and level 8 gives min(14, 9) = 9. The 64-bit products keep a large level from overflowing.
int32_t GameSource::MinComplexityByLevel(int32_t level) {
  const int64_t byPace = RoundHundredths(175 * int64_t{level});
  int64_t floor;
  if (level >= 3 && level <= 7) {
    floor = kMidLevelComplexity[static_cast<std::size_t>(level - 3)];
  } else {
    floor = std::max<int64_t>(3, RoundHundredths(115 * int64_t{level}));
  }
  return ClampToInt32(std::min(byPace, floor));
}

std::vector<int32_t> GameSource::ComplexityFallbackLevels(int32_t level) {
  std::vector<int32_t> levels;
  for (int32_t l = level; l >= 1; --l) levels.push_back(l);
  return levels;
}

std::vector<PrimitiveCell> GameSource::BuildSourceListFromTransformedPattern(const SourcePattern& pattern,
                                                                             const SquareTransformer& transformer,
                                                                             const GameSettings& settings,
                                                                             eng::Random& random) {
  const NumberSetSpec& set = NumberSet::Active();
  std::vector<PrimitiveCell> sources;
  sources.reserve(pattern.size());
  if (set.IsFinite()) {
    const int32_t identity = set.IdentityElement();
    bool identityDrawn = false;
    for (const GridIndex& offset : pattern) {
      int32_t value = set.SampleRandom(random);
      while (identityDrawn && value == identity) value = set.SampleRandom(random);
      identityDrawn = identityDrawn || value == identity;
      const GridIndex at = transformer.doTransform(offset.x, offset.y);
      sources.push_back({at.x, at.y, value, 0});
    }
    return sources;
  }

  const int32_t min = settings.EffectiveMinSourceValue();
  const int32_t max = settings.EffectiveMaxSourceValue();
  // Range takes an exclusive end; the top value of the int range cannot be drawn.
  const int32_t end = max < std::numeric_limits<int32_t>::max() ? max + 1 : max;
  bool zeroDrawn = false;
  for (const GridIndex& offset : pattern) {
    int32_t value = random.Range(min, end);
    while (zeroDrawn && value == 0) value = random.Range(min, end);
    zeroDrawn = zeroDrawn || value == 0;
    const GridIndex at = transformer.doTransform(offset.x, offset.y);
    sources.push_back({at.x, at.y, value, 0});
  }
  // Dividing keeps zero at zero and other values off zero, so the limit of one 0 still holds.
  // Elements of a finite set have returned above, undivided.
  DivideByCommonDivisor(sources);
  return sources;
}

// The divisor starts at 0 because gcd(0, n) is n. For 4, -6 and 0 it becomes 4, 2 and 2, leaving
// 2, -3 and 0; if all values are 0 it stays 0 and nothing is divided. The absolute value is taken
// in 64 bits, since that of the lowest int32 does not fit in 32.
void GameSource::DivideByCommonDivisor(std::vector<PrimitiveCell>& sources) {
  int64_t divisor = 0;
  for (const PrimitiveCell& source : sources) divisor = std::gcd(divisor, std::abs(int64_t{source.value}));
  if (divisor <= 1) return;
  for (PrimitiveCell& source : sources) source.value = static_cast<int32_t>(source.value / divisor);
}

bool GameSource::CheckSourcePlausibility(std::span<const PrimitiveCell> sources) {
  struct Linked {
    std::size_t first;
    LinkValueType link;
  };
  std::vector<Linked> linked;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    for (std::size_t j = i + 1; j < sources.size(); ++j) {
      const LinkValueType link =
          GridLinks::GetLinkValueType(sources[i].x, sources[i].y, sources[j].x, sources[j].y);
      if (link != LinkValueType::None) linked.push_back({i, link});
    }
  }
  // Two different pairs out of three sources cover all three, so beyond this point no source of a
  // pattern stands unlinked.
  if (linked.size() < 2) return false;
  // Two links in different directions settle it: (0, 0), (1, 0) and (0, 1) pass here by their
  // horizontal and vertical links.
  for (std::size_t i = 0; i < linked.size(); ++i) {
    for (std::size_t j = i + 1; j < linked.size(); ++j) {
      if (!GridLinks::LinkValuesAreParallel(linked[i].link, linked[j].link)) return true;
    }
  }
  // With only parallel links left, the other sources are compared with the first linked one; a
  // source with no link to it, or with a link in another direction, gives true.
  const PrimitiveCell& first = sources[linked.front().first];
  for (std::size_t k = 0; k < sources.size(); ++k) {
    if (k == linked.front().first) continue;
    const LinkValueType link = GridLinks::GetLinkValueType(first.x, first.y, sources[k].x, sources[k].y);
    if (link == LinkValueType::None || !GridLinks::LinkValuesAreParallel(link, linked.front().link)) return true;
  }
  return false;
}

// For (3, 0), (0, 1) and (1, 2) the box runs from (0, 0) to (3, 2), so the middle is (1, 1), which
// need not be one of the cells.
GridIndex GameSource::findMiddlePointOfCoordinates(std::span<const GridIndex> cells) {
  if (cells.empty()) return {0, 0};
  GridIndex min = cells.front();
  GridIndex max = cells.front();
  for (const GridIndex& c : cells) {
    min = {std::min(min.x, c.x), std::min(min.y, c.y)};
    max = {std::max(max.x, c.x), std::max(max.y, c.y)};
  }
  return {static_cast<int>((int64_t{min.x} + max.x) / 2), static_cast<int>((int64_t{min.y} + max.y) / 2)};
}

// With 8 columns and cells in columns 4 to 6 the shift is (8 - 1 - 4 - 6) / 2 = -1, truncated
// toward zero, so they end in columns 3 to 5 with three free columns before them and two after.
Game GameSource::CentralizeSquareGame(const Game& game, int32_t columns, int32_t rows) {
  const GameIdxBounds b = game.GetIdxBounds();
  SquareTransformer move;
  move.addTransformElement(SquareTransformType::MoveByVector,
                           ClampToInt32((int64_t{columns} - 1 - b.minX - b.maxX) / 2),
                           ClampToInt32((int64_t{rows} - 1 - b.minY - b.maxY) / 2));
  return CreateTransformedSquareGame(game, move);
}

// One transformer moves all the lists, so the cells keep their places relative to each other.
Game GameSource::CreateTransformedSquareGame(const Game& game, const SquareTransformer& transformer) {
  Game moved(game);
  TransformPositions(moved.t, transformer);
  TransformPositions(moved.s, transformer);
  if (moved.sol) TransformPositions(*moved.sol, transformer);
  return moved;
}

void GameSource::ApplyGeneratedTargetingMode(Game& game, TargetingMode mode) {
  // Read before the switch overwrites the entry, which must still hold both position and value
  // here, as TryCreate leaves it.
  const GameCell target = game.getTarget(0);
  switch (mode) {
    case TargetingMode::ValueOnly:
      game.t = {{target.v}};
      break;
    case TargetingMode::PositionOnly:
      game.t = {{target.x, target.y}};
      break;
    default:
      game.t = {{target.x, target.y, target.v}};
      break;
  }
  game.tm = mode;
}

}  // namespace qm
