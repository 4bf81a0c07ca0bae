// Reads arbitrary bytes as a game record. Reading may only fail through the reader's documented
// errors; a record that reads must write, format every value and read back to the same text. It is
// then set up on a 10 x 12 board with no scene, and its solution replayed move by move.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "src/foundation/errors.h"
#include "src/foundation/my_json_util.h"
#include "src/foundation/game_settings.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/rules/headless_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
  qm::Game game;
  try {
    game = qm::Game::FromJson(text);
  } catch (const qm::JsonReadError&) {
    return 0;
  } catch (const qm::InvalidCastError&) {
    return 0;
  } catch (const qm::FormatError&) {
    return 0;
  } catch (const std::logic_error& error) {
    if (typeid(error) != typeid(std::logic_error)) std::abort();  // e.g. an out_of_range from formatting
    return 0;
  }
  const std::string json = game.ToJson();
  for (const qm::GameEntries* list : {&game.t, &game.s, game.sol ? &*game.sol : nullptr, game.st ? &*game.st : nullptr}) {
    if (list == nullptr) continue;
    for (const qm::GameEntry& entry : *list) {
      if (entry.size() == 1) game.FormatValue(entry[0]);
      if (entry.size() >= 3) game.FormatValue(entry[2]);
    }
  }
  if (qm::Game::FromJson(json).ToJson() != json) std::abort();

  // A record whose cells lie off the board is refused as the reader refuses it.
  try {
    game.RequireCellsOnField(10, 12);
  } catch (const std::logic_error&) {
    return 0;
  }
  qm::InstallPuzzleNumberRules();
  static const qm::GameSettings settings;
  qm::AllowedNumbers::SetActive(game.AllowedNumbersCode());
  qm::NumberRepresentation::SetActive(game.RepresentationCode());
  qm::HeadlessGame play(game, 10, 12, &settings);
  const bool won = play.ReplaySolution();
  if (won != play.IsWon()) std::abort();
  return 0;
}
