/*
 * Reads the content folder into memory and checks it on the way, so a bad file stops the load with
 * an exception instead of surfacing later. Load works through collectibles, tournaments, game
 * lists, tutorials and competition pools in turn; collectibles come first because tournaments name
 * them as prizes. The small helpers put the file's path into their error messages. The first two
 * files are required, while the three later folders may be absent and then leave their maps empty.
 */
#include "server/content.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace qm::server {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps picture bytes intact where text mode would translate line endings.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parser errors do not know the file, so they are rethrown with its path. A failure to open the
// file passes through unchanged, as ReadFile already names it.
nlohmann::json ReadJson(const fs::path& file) {
  try {
    return nlohmann::json::parse(ReadFile(file));
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

// Returns a reference into root, so the caller has to keep the parsed document in a variable while
// looping over the items.
const nlohmann::json& Items(const nlohmann::json& root, const fs::path& file) {
  if (!root.is_object() || !root.contains("items") || !root["items"].is_array()) {
    throw std::runtime_error(file.string() + ": expected an object with an \"items\" array");
  }
  return root["items"];
}

// A missing key and a value of the wrong type raise different JSON exceptions; both are caught by
// their common base and become one message.
template <typename T>
T Field(const nlohmann::json& item, const char* key, const fs::path& file) {
  try {
    return item.at(key).get<T>();
  } catch (const nlohmann::json::exception&) {
    throw std::runtime_error(file.string() + ": item field \"" + key + "\" missing or of the wrong kind");
  }
}

}  // namespace

// With dots and slashes excluded, a name cannot point outside its folder or alter the file
// extension.
bool IsSafeName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    // The cast matters because isalnum is undefined for negative char values, which non-ASCII
    // bytes can be.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  return true;
}

Content Content::Load(const fs::path& folder) {
  Content content;
  const fs::path collectiblesFile = folder / "collectibles.json";
  const auto collectibles = ReadJson(collectiblesFile);
  for (const auto& item : Items(collectibles, collectiblesFile)) {
    Collectible c;
    c.code = Field<std::string>(item, "code", collectiblesFile);
    // IsSafeName allows capitals, so the code is also compared with its own lower-case form:
    // "Star" is refused, "star" passes.
    if (!IsSafeName(c.code) || c.code != [&] {
          std::string lower = c.code;
          for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          return lower;
        }()) {
      throw std::runtime_error(collectiblesFile.string() + ": code \"" + c.code + "\" must be lower-case [a-z0-9_-]");
    }
    // Ids are positions in the file, starting at 1, so inserting or moving an item renumbers those
    // after it. New collectibles keep existing ids only when added at the end.
    c.id = static_cast<int64_t>(content.collectibles.size()) + 1;
    c.name = Field<std::string>(item, "name", collectiblesFile);
    c.rating = Field<int64_t>(item, "rating", collectiblesFile);
    // The code becomes part of a path here, so it has to pass the name check first.
    c.png = ReadFile(folder / "collectibles" / (c.code + ".png"));
    // Compares the eight-byte PNG signature only; the rest of the picture is not examined.
    if (c.png.size() < 8 || c.png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
      throw std::runtime_error((folder / "collectibles" / (c.code + ".png")).string() + ": not a PNG file");
    }
    // Looked up before the item is added, otherwise it would find itself.
    if (content.FindCollectible(c.code)) throw std::runtime_error(collectiblesFile.string() + ": duplicate " + c.code);
    content.collectibles.push_back(std::move(c));
  }

  const fs::path tournamentsFile = folder / "tournaments.json";
  const auto tournaments = ReadJson(tournamentsFile);
  for (const auto& item : Items(tournaments, tournamentsFile)) {
    Tournament t;
    t.id = Field<int64_t>(item, "id", tournamentsFile);
    t.code = Field<std::string>(item, "code", tournamentsFile);
    t.name = Field<std::string>(item, "name", tournamentsFile);
    t.periodKind = Field<std::string>(item, "period_kind", tournamentsFile);
    t.complexityLevel = Field<int>(item, "complexity_level", tournamentsFile);
    t.gamesTotal = Field<int>(item, "games_total", tournamentsFile);
    t.prizeCode = Field<std::string>(item, "prize_collectible_code", tournamentsFile);
    // Unlike collectibles, tournaments carry their ids in the file, so these are checked for being
    // positive and unique.
    if (t.id <= 0 || content.FindTournament(t.id)) throw std::runtime_error(tournamentsFile.string() + ": bad or repeated id");
    if (t.periodKind != "daily" && t.periodKind != "weekly") {
      throw std::runtime_error(tournamentsFile.string() + ": period_kind must be daily or weekly");
    }
    if (t.gamesTotal < 1 || t.gamesTotal > 30) throw std::runtime_error(tournamentsFile.string() + ": games_total out of range");
    // A blank prize code skips the lookup; any other must match a collectible loaded above.
    if (!t.prizeCode.empty() && !content.FindCollectible(t.prizeCode)) {
      throw std::runtime_error(tournamentsFile.string() + ": unknown prize " + t.prizeCode);
    }
    content.tournaments.push_back(std::move(t));
  }

  if (fs::is_directory(folder / "game-lists")) {
    for (const auto& entry : fs::directory_iterator(folder / "game-lists")) {
      if (entry.path().extension() != ".json") continue;
      const std::string id = entry.path().stem().string();
      if (!IsSafeName(id)) throw std::runtime_error(entry.path().string() + ": list ids are [A-Za-z0-9_-]");
      auto list = ReadJson(entry.path());
      // The tests run from the outside in, so "games" is looked up only once the list is known to
      // be an object.
      if (!list.is_object() || !list.contains("games") || !list["games"].is_array() || list["games"].empty() ||
          list["games"].size() > 30) {
        throw std::runtime_error(entry.path().string() + ": a game list needs 1 to 30 games");
      }
      // The file name without its extension is the list's id.
      content.gameLists[id] = std::move(list);
    }
  }

  if (fs::is_directory(folder / "tutorials")) {
    // Two levels deep: the folder gives the tutorial's name and the file stem the language,
    // together forming the key.
    for (const auto& nameDir : fs::directory_iterator(folder / "tutorials")) {
      if (!nameDir.is_directory()) continue;
      const std::string name = nameDir.path().filename().string();
      if (!IsSafeName(name)) throw std::runtime_error(nameDir.path().string() + ": tutorial names are [A-Za-z0-9_-]");
      for (const auto& file : fs::directory_iterator(nameDir.path())) {
        if (file.path().extension() != ".json") continue;
        auto program = ReadJson(file.path());
        if (!program.is_array()) throw std::runtime_error(file.path().string() + ": a program is a JSON array");
        content.tutorials[{name, file.path().stem().string()}] = std::move(program);
      }
    }
  }
  if (fs::is_directory(folder / "competition-games")) {
    for (const auto& file : fs::directory_iterator(folder / "competition-games")) {
      if (file.path().extension() != ".json") continue;
      auto pool = ReadJson(file.path());
      const bool shaped = pool.is_object() && pool.contains("level") && pool["level"].is_number_integer() &&
                          pool.contains("games") && pool["games"].is_array() && !pool["games"].empty();
      if (!shaped) throw std::runtime_error(file.path().string() + ": a pool needs a \"level\" and \"games\"");
      // Games are checked here so that PoolRules can later take "t" and "s" without handling their
      // absence.
      for (const auto& game : pool["games"]) {
        if (!game.is_object() || !game.contains("t") || !game.contains("s") || !game.contains("sol")) {
          throw std::runtime_error(file.path().string() + ": every game needs \"t\", \"s\" and \"sol\"");
        }
      }
      // The pool is chosen by the "level" field, not the file name, and files with the same level
      // are joined into one pool.
      auto& games = content.competitionGames[pool["level"].get<int>()];
      for (auto& game : pool["games"]) games.push_back(std::move(game));
    }
  }
  return content;
}

// Gives a pointer into the vector, or nullptr when nothing matches. Adding a collectible can move
// the elements, so the pointer should not be kept across that.
const Collectible* Content::FindCollectible(const std::string& code) const {
  for (const auto& c : collectibles) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

// Searches by id under the same pointer rules as FindCollectible.
const Tournament* Content::FindTournament(int64_t id) const {
  for (const auto& t : tournaments) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

}  // namespace qm::server
