// Makes the competition game pools: for each level, games from the game's generator on the
// default 10 x 12 board (decimal, integers), each with its solution, one file per level.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "src/puzzle/generator/game_source.h"
#include "testing/puzzle/game_logic_testing.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 12;
// Counts accepted games; attempts that fail or lack a solution do not add to it.
constexpr int kGamesPerLevel = 60;
constexpr int kLevels[] = {1, 2, 3, 5};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_competition_games OUT_DIR\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  eng::Log::SetQuiet(true);
  qm::InstallPuzzleNumberRules();
  qm::NumberRepresentation::ResetForTests();
  qm::AllowedNumbers::SetActive("Z");
  qm::SquareCellTemplate::Register();
  qm::test_support::FakeGameLogicHost host;
  qm::test_support::FakeGameLogicServices services;
  qm::testing::Harness harness;
  auto* field = eng::GameObject::Create("PlayField")->AddComponent<qm::FieldScript>();
  field->SetMyFieldType(qm::FieldType::PlayField);
  // The outer rectangle reaches half a unit past the grid on each side: -0.5 to 10.5 across and
  // -0.5 to 12.5 down.
  field->setRectangles(qm::Rectangle(-0.5, -0.5, kColumns + 0.5, kRows + 0.5), qm::Rectangle(0, 0, kColumns, kRows));
  field->Init(&host, eng::Color{0.75f, 1, 0.75f, 1}, kColumns, kRows);
  host.playField = field;

  for (const int level : kLevels) {
    nlohmann::json games = nlohmann::json::array();
    // Seeds are fixed per level, so a rerun tries the same ones: level 2 starts at 2001 and counts
    // up on each attempt, accepted or not.
    uint64_t seed = 1000 * static_cast<uint64_t>(level);
    while (games.size() < kGamesPerLevel) {
      // Each attempt gets fresh logic, so nothing left behind by the previous game or a failed
      // attempt reaches the next one.
      host.logic = std::make_unique<qm::GameLogic>(host);
      eng::Random random(++seed);
      qm::GameSource source(*host.logic, random);
      const auto game = source.TryCreateGameByLevel(level, kColumns, kRows);
      if (!game) continue;
      auto record = nlohmann::json::parse(game->ToJson());
      // A game without a recorded solution is dropped, since each pool entry must carry one.
      if (!record.contains("sol") || record["sol"].empty()) continue;
      games.push_back({{"t", record["t"]}, {"s", record["s"]}, {"sol", record["sol"]}});
    }
    std::ofstream file(out / ("level-" + std::to_string(level) + ".json"));
    file << nlohmann::json{{"level", level}, {"games", games}}.dump() << "\n";
    std::cerr << "level " << level << ": " << games.size() << " games\n";
  }
  // Locals are destroyed in reverse order, so harness and services go before host. Without this
  // reset the logic, owned by host, would outlive them.
  host.logic.reset();
  return 0;
}
