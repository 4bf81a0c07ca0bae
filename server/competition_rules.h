#pragma once

// How competition games are made and solves judged. The server only stores and hands out what
// the rules make; every player of a period gets the same tasks because the seed is the period's.
//
// A task is {"t": targets, "s": sources}, each an array of [x, y, value] (a target may also be
// [x, y] or [value]); a solution is an array of [x, y, value] cells the player filled.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm::server {

class CompetitionRules {
 public:
  virtual ~CompetitionRules() = default;
  // `count` tasks; the same seed and level always give the same tasks.
  virtual std::vector<nlohmann::json> MakeTasks(uint64_t seed, int complexityLevel, int count) const = 0;
  // Empty when the solution reaches every target of the task; otherwise the reason it does not.
  virtual std::string CheckSolve(const nlohmann::json& task, const nlohmann::json& solution) const = 0;
};

// The seed of a tournament's period, from its code and period key.
uint64_t PeriodSeed(std::string_view tournamentCode, std::string_view periodKey);

// The content id of a task: "sha256:" and the unpadded base64url digest of its decimal text form
// {"t":[[x, y, v]],"s":[[x, y, v], [x, y, v]]} (the form the client computes for its archive posts).
std::string TaskGameId(const nlohmann::json& task);

// The check of a decimal game over the integers, without the game library: the solution counts
// when every target holds its value and is derived from the sources through valid triples: along
// a row right = left + middle, along a column top = bottom + middle, along a diagonal the upper
// end = the lower end × the middle. Empty when it counts, else the reason.
std::string CheckByTripleRule(const nlohmann::json& task, const nlohmann::json& solution);

// Games of the game's own generator, made ahead into pools per level (content
// "competition-games/level-N.json", written by server/game_maker): a period takes `count`
// different games of its level's pool, chosen by its seed (a level without a pool takes the
// nearest lower one). Solves are judged by CheckByTripleRule. The server cannot run the generator
// itself: the puzzle library links the engine and SDL.
class PoolRules final : public CompetitionRules {
 public:
  // Each pool game is {"t": ..., "s": ..., "sol": ...}; the solution is never handed out.
  explicit PoolRules(std::map<int, std::vector<nlohmann::json>> pools);
  std::vector<nlohmann::json> MakeTasks(uint64_t seed, int complexityLevel, int count) const override;
  std::string CheckSolve(const nlohmann::json& task, const nlohmann::json& solution) const override;

 private:
  std::map<int, std::vector<nlohmann::json>> pools_;
};

// Rules of decimal games over the integers, without the game library: a task is a straight chain
// of cells (a row or a column, where each cell is the sum of the two before it, or a diagonal,
// where it is their product) from two sources to a target; longer chains at higher levels, judged
// by CheckByTripleRule. The stand-in where no pool exists.
class ChainRules final : public CompetitionRules {
 public:
  std::vector<nlohmann::json> MakeTasks(uint64_t seed, int complexityLevel, int count) const override;
  std::string CheckSolve(const nlohmann::json& task, const nlohmann::json& solution) const override;
  // The cells a player fills to solve a task this class made (for tests and the benchmark).
  static nlohmann::json ReferenceSolution(const nlohmann::json& task);
};

}  // namespace qm::server
