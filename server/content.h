#pragma once

// The server's content, read once at start from a folder kept in the repository:
//   collectibles.json            {"items":[{"code","name","rating"}]} with collectibles/<code>.png
//   tournaments.json             {"items":[{"id","code","name","period_kind","complexity_level",
//                                  "games_total","prize_collectible_code"}]}
//   game-lists/<id>.json         hosted game lists
//   tutorials/<NAME>/<lang>.json tutorial programs (a JSON array of commands)
//   competition-games/level-N.json {"level":N,"games":[{"t","s","sol"}]} generated competition games

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm::server {

struct Collectible {
  int64_t id = 0;
  std::string code;
  std::string name;
  int64_t rating = 0;
  std::string png;  // the picture's bytes
};

struct Tournament {
  int64_t id = 0;
  std::string code;
  std::string name;
  std::string periodKind;  // "daily" or "weekly"
  int complexityLevel = 1;
  int gamesTotal = 3;
  std::string prizeCode;
};

struct Content {
  std::vector<Collectible> collectibles;
  std::vector<Tournament> tournaments;
  std::map<std::string, nlohmann::json> gameLists;
  std::map<std::pair<std::string, std::string>, nlohmann::json> tutorials;  // (name, lang) -> program
  std::map<int, std::vector<nlohmann::json>> competitionGames;              // level -> pool

  // Throws std::runtime_error naming the file and the fault.
  static Content Load(const std::filesystem::path& folder);

  const Collectible* FindCollectible(const std::string& code) const;
  const Tournament* FindTournament(int64_t id) const;
};

// Ids of hosted lists and tutorial names: 1-64 of [A-Za-z0-9_-]; they name files.
bool IsSafeName(const std::string& name);

}  // namespace qm::server
