/*
 * Builds competition tasks from a seed and judges the cells a player sends back. PeriodSeed turns
 * a tournament and period into the seed, MakeTasks draws tasks from it through SplitMix, and
 * TaskGameId names a task by a digest of its text. PoolRules picks ready-made games and falls back
 * to ChainRules, which computes straight chains. Both hand judging to CheckByTripleRule, which
 * trusts no filled cell until a chain of triples links it to the sources. Combine holds the
 * arithmetic shared by making and judging, so the two cannot disagree.
 */
#include "server/competition_rules.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "server/crypto.h"

namespace qm::server {

namespace {

// Advances the caller's state and returns a mixed 64-bit draw. Tasks depend on the exact sequence
// of draws, so adding, dropping or reordering a call changes what existing seeds produce.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct Step {
  int dx;
  int dy;
  // Only a diagonal moves along both axes, and diagonals multiply while rows and columns add.
  bool product() const { return dx != 0 && dy != 0; }
};

// Right, up, up-right, up-left: the third cell of a triple is the right or upper end.
constexpr Step kSteps[] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};

constexpr int kColumns = 10;
constexpr int kRows = 12;
// Bounds coordinates that come from outside, so casts to int and the steps to neighbouring cells
// cannot overflow.
constexpr int kMaxCoordinate = 1000;
constexpr size_t kMaxSolutionCells = 4096;

using Cell = std::pair<int, int>;

// Adds or multiplies, giving nullopt when the result leaves the 32-bit range even if it fits in 64
// bits: 2147483647 × 2 is refused.
std::optional<int64_t> Combine(int64_t lower, int64_t middle, bool product) {
  int64_t out = 0;
  const bool overflow = product ? __builtin_mul_overflow(lower, middle, &out) : __builtin_add_overflow(lower, middle, &out);
  if (overflow || out < INT32_MIN || out > INT32_MAX) return std::nullopt;
  return out;
}

// An integer element: a JSON integer or a text holding one.
std::optional<int64_t> ReadInt(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // Checked before the signed read, because an unsigned value above the int64 range would wrap
    // to a negative number.
    if (value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX) return std::nullopt;
    const int64_t v = value.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return v;
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // The longest 32-bit value, -2147483648, takes 11 characters.
    if (text.empty() || text.size() > 12) return std::nullopt;
    size_t used = 0;
    try {
      const long long v = std::stoll(text, &used);
      // stoll stops at the first character it cannot use, so "3x" reads as 3 with one character
      // used and is refused here.
      if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
      return v;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool ReadCells(const nlohmann::json& array, size_t minLen, std::vector<std::vector<int64_t>>& out, std::string& error,
               const char* what) {
  if (!array.is_array()) {
    error = std::string(what) + " must be an array";
    return false;
  }
  if (array.size() > kMaxSolutionCells) {
    error = std::string(what) + " has too many cells";
    return false;
  }
  for (const auto& entry : array) {
    if (!entry.is_array() || entry.size() < minLen || entry.size() > 3) {
      error = std::string(what) + " entries must be [x, y, value]";
      return false;
    }
    std::vector<int64_t> values;
    for (const auto& element : entry) {
      const auto v = ReadInt(element);
      if (!v) {
        error = std::string(what) + " entries must hold integers";
        return false;
      }
      values.push_back(*v);
    }
    // A one-number target is a bare value, not a position, so the board limit applies from two
    // numbers up.
    if (values.size() >= 2 && (values[0] < -kMaxCoordinate || values[0] > kMaxCoordinate ||
                               values[1] < -kMaxCoordinate || values[1] > kMaxCoordinate)) {
      error = std::string(what) + " cell lies off the board";
      return false;
    }
    out.push_back(std::move(values));
  }
  return true;
}

std::string CellsText(const nlohmann::json& cells) {
  std::string text = "[";
  bool first = true;
  for (const auto& entry : cells) {
    if (!first) text += ", ";
    first = false;
    text += "[";
    for (size_t i = 0; i < entry.size(); ++i) {
      if (i) text += ", ";
      text += entry[i].dump();
    }
    text += "]";
  }
  return text + "]";
}

}  // namespace

uint64_t PeriodSeed(std::string_view tournamentCode, std::string_view periodKey) {
  // The separator keeps pairs such as "ab" + "c" and "a" + "bc" from sharing a seed. The first
  // eight digest bytes are then read with the highest byte first, which gives the same number on
  // any platform.
  const std::string digest = Sha256(std::string(tournamentCode) + "|" + std::string(periodKey));
  uint64_t seed = 0;
  for (int i = 0; i < 8; ++i) seed = (seed << 8) | static_cast<unsigned char>(digest[static_cast<size_t>(i)]);
  return seed;
}

std::string TaskGameId(const nlohmann::json& task) {
  // The text is put together by hand because key order and the space after each comma are part of
  // what is hashed.
  const std::string text = "{\"t\":" + CellsText(task.value("t", nlohmann::json::array())) +
                           ",\"s\":" + CellsText(task.value("s", nlohmann::json::array())) + "}";
  return "sha256:" + Base64Url(Sha256(text));
}

std::vector<nlohmann::json> ChainRules::MakeTasks(uint64_t seed, int complexityLevel, int count) const {
  std::vector<nlohmann::json> tasks;
  const int level = std::clamp(complexityLevel, 1, 5);
  for (int i = 0; i < count; ++i) {
    // Each task starts its own sequence from its index, so task i stays the same whatever count is
    // asked for.
    uint64_t state = seed ^ (0xA24BAED4963EE407ull * static_cast<uint64_t>(i + 1));
    const int fill = 1 + level;  // cells to fill, the target included
    // Products grow fast, so only short chains run along a diagonal.
    const bool diagonalAllowed = fill <= 3;
    // Taking the remainder by 2 leaves only the row and column steps, which must stay first in
    // kSteps.
    const Step step = kSteps[SplitMix(state) % (diagonalAllowed ? 4 : 2)];
    const int length = fill + 2;
    const int spanX = step.dx == 0 ? 1 : length;
    const int spanY = step.dy == 0 ? 1 : length;
    int x = static_cast<int>(SplitMix(state) % static_cast<uint64_t>(kColumns - spanX + 1));
    const int y = static_cast<int>(SplitMix(state) % static_cast<uint64_t>(kRows - spanY + 1));
    // An up-left chain starts at its right end. At level 2 the length is 5, so x is drawn from 0
    // to 5 and moved to 4 to 9, and the last cell still has x of at least 0.
    if (step.dx < 0) x += length - 1;
    int64_t a = 0;
    int64_t b = 0;
    if (step.product()) {
      a = static_cast<int64_t>(SplitMix(state) % 3) + 2;
      b = static_cast<int64_t>(SplitMix(state) % 3) + 1;
      if (SplitMix(state) % 4 == 0) b = -b;
    } else {
      a = static_cast<int64_t>(SplitMix(state) % 19) - 9;
      b = static_cast<int64_t>(SplitMix(state) % 9) + 1;
    }
    nlohmann::json sources = nlohmann::json::array({{x, y, a}, {x + step.dx, y + step.dy, b}});
    int64_t lower = a;
    int64_t middle = b;
    int cx = x + step.dx;
    int cy = y + step.dy;
    for (int k = 0; k < fill; ++k) {
      // Dereferenced without a check because the ranges above keep results small: the largest sum
      // is 8 × 9 + 13 × 9 = 189 at level 5, and the largest product is 4 × 3, then 36, then 432 at
      // level 2.
      const int64_t next = *Combine(lower, middle, step.product());
      lower = middle;
      middle = next;
      cx += step.dx;
      cy += step.dy;
    }
    tasks.push_back({{"t", nlohmann::json::array({{cx, cy, middle}})}, {"s", sources}});
  }
  return tasks;
}

nlohmann::json ChainRules::ReferenceSolution(const nlohmann::json& task) {
  nlohmann::json solution = nlohmann::json::array();
  const auto& s = task.at("s");
  const auto& t = task.at("t").at(0);
  const int dx = s[1][0].get<int>() - s[0][0].get<int>();
  const int dy = s[1][1].get<int>() - s[0][1].get<int>();
  const bool product = dx != 0 && dy != 0;
  int64_t lower = s[0][2].get<int64_t>();
  int64_t middle = s[1][2].get<int64_t>();
  int x = s[1][0].get<int>();
  int y = s[1][1].get<int>();
  // Walks in the direction from the first source to the second. The cap of 64 cells ends the walk
  // when the target is not on that line.
  while (!(x == t[0].get<int>() && y == t[1].get<int>()) && solution.size() < 64) {
    const int64_t next = Combine(lower, middle, product).value_or(0);
    lower = middle;
    middle = next;
    x += dx;
    y += dy;
    solution.push_back({x, y, next});
  }
  return solution;
}

std::string CheckByTripleRule(const nlohmann::json& task, const nlohmann::json& solution) {
  std::vector<std::vector<int64_t>> sources;
  std::vector<std::vector<int64_t>> targets;
  std::vector<std::vector<int64_t>> cells;
  std::string error;
  if (!task.is_object() || !ReadCells(task.value("s", nlohmann::json()), 3, sources, error, "Sources") ||
      !ReadCells(task.value("t", nlohmann::json()), 1, targets, error, "Targets")) {
    return "The task is not valid: " + error;
  }
  if (!ReadCells(solution, 3, cells, error, "Solution")) return error;

  std::map<Cell, int64_t> values;
  std::set<Cell> grounded;
  for (const auto& s : sources) {
    values[{static_cast<int>(s[0]), static_cast<int>(s[1])}] = s[2];
    grounded.insert({static_cast<int>(s[0]), static_cast<int>(s[1])});
  }
  for (const auto& c : cells) {
    const Cell cell{static_cast<int>(c[0]), static_cast<int>(c[1])};
    // Refused even when the value matches the source; a filled cell listed twice with one value is
    // accepted.
    if (grounded.count(cell)) return "The solution changes a source cell";
    const auto [it, inserted] = values.emplace(cell, c[2]);
    if (!inserted && it->second != c[2]) return "The solution gives one cell two values";
  }

  const auto groundedValue = [&](Cell cell) -> std::optional<int64_t> {
    if (!grounded.count(cell)) return std::nullopt;
    return values.at(cell);
  };
  // Grows the grounded set until no filled cell completes a valid triple with two grounded ones.
  for (bool grew = true; grew;) {
    grew = false;
    // Cells are visited by x, then y, so a rightward chain can be grounded in one pass while a
    // leftward one may need a pass per cell.
    for (const auto& [cell, value] : values) {
      if (grounded.count(cell)) continue;
      bool derived = false;
      for (const auto& step : kSteps) {
        // Tries the cell as lower end, middle and upper end, so a gap can be filled too: with 1 at
        // x = 0 and 3 at x = 2, a 2 at x = 1 is derived. The test of derived keeps a later triple
        // from overwriting a success.
        for (int k = 0; k < 3 && !derived; ++k) {
          const Cell p{cell.first - k * step.dx, cell.second - k * step.dy};
          const Cell triple[3] = {p, {p.first + step.dx, p.second + step.dy}, {p.first + 2 * step.dx, p.second + 2 * step.dy}};
          int64_t v[3];
          bool known = true;
          for (int j = 0; j < 3; ++j) {
            if (j == k) {
              v[j] = value;
            } else if (const auto g = groundedValue(triple[j])) {
              v[j] = *g;
            } else {
              known = false;
            }
          }
          // v is complete only when known is true, and an out-of-range result is nullopt, which
          // equals no value.
          derived = known && Combine(v[0], v[1], step.product()) == v[2];
        }
      }
      if (derived) {
        grounded.insert(cell);
        grew = true;
      }
    }
  }

  const auto isSource = [&](Cell cell) {
    for (const auto& s : sources) {
      if (s[0] == cell.first && s[1] == cell.second) return true;
    }
    return false;
  };
  for (const auto& t : targets) {
    bool reached = false;
    if (t.size() == 1) {
      // Sources are grounded from the start, so they are excluded here; otherwise a source holding
      // the value would meet the target with nothing filled.
      for (const auto& cell : grounded) reached = reached || (!isSource(cell) && values.at(cell) == t[0]);
    } else {
      const Cell cell{static_cast<int>(t[0]), static_cast<int>(t[1])};
      reached = grounded.count(cell) && !isSource(cell) && (t.size() == 2 || values.at(cell) == t[2]);
    }
    if (!reached) return "The solution does not reach every target";
  }
  return {};
}

std::string ChainRules::CheckSolve(const nlohmann::json& task, const nlohmann::json& solution) const {
  return CheckByTripleRule(task, solution);
}

PoolRules::PoolRules(std::map<int, std::vector<nlohmann::json>> pools) : pools_(std::move(pools)) {}

std::vector<nlohmann::json> PoolRules::MakeTasks(uint64_t seed, int complexityLevel, int count) const {
  // upper_bound finds the first pool above the level, so one step back gives the level's own pool
  // or the nearest lower one.
  auto pool = pools_.upper_bound(complexityLevel);
  if (pool == pools_.begin()) return ChainRules().MakeTasks(seed, complexityLevel, count);
  --pool;
  const auto& games = pool->second;
  // A seeded shuffle of the pool's indices; the first `count` are the period's games.
  std::vector<size_t> order(games.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  uint64_t state = seed;
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[SplitMix(state) % i]);
  std::vector<nlohmann::json> tasks;
  for (int i = 0; i < count; ++i) {
    // Games repeat once count exceeds the pool size. The pool must not be empty, since its size is
    // the divisor.
    const auto& game = games[order[static_cast<size_t>(i) % order.size()]];
    tasks.push_back({{"t", game.at("t")}, {"s", game.at("s")}});
  }
  return tasks;
}

std::string PoolRules::CheckSolve(const nlohmann::json& task, const nlohmann::json& solution) const {
  return CheckByTripleRule(task, solution);
}

}  // namespace qm::server
