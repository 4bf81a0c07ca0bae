/*
 * Builds random but repeatable games and lists from one seeded generator. Each choice advances
 * that generator, so the result depends on the seed and on the order of calls, and inserting a
 * draw changes everything after it. Make settles the representation and number set first, because
 * the values drawn later for targets and cells must fit both.
 */
#pragma once

// Games made up from a seed for the record tests: every representation, a few number sets, the
// three targeting modes, with or without solution, state and message.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "src/puzzle/record/game.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"

namespace qm::records_testing {

class GameMaker {
 public:
  explicit GameMaker(uint32_t seed) : random_(seed) {}

  Game Make() {
    Game game;
    const auto& codes = NumberRepresentation::AllCodes();
    game.r = codes[Pick(codes.size())];
    const char* sets[] = {"Z", "N", "N+0", "Z7", "Z2+Z3"};
    // Finite sets play in decimal, as the number-set dialog forces.
    game.n = game.r == "10" ? sets[Pick(5)] : "Z";
    // Modes 0, 1 and 2 shape the targets as position with value, position alone and value alone.
    const auto mode = static_cast<int>(Pick(3));
    const bool explicitMode = Pick(2) == 0;
    const std::size_t targets = 1 + Pick(3);
    for (std::size_t i = 0; i < targets; ++i) {
      // An explicit position-only mode may keep target values, which task records drop.
      if (mode == 1 && !(explicitMode && Pick(2) == 0)) {
        game.t.push_back({Coordinate(), Coordinate()});
      } else if (mode == 2) {
        game.t.push_back({Value(game)});
      } else {
        game.t.push_back({Coordinate(), Coordinate(), Value(game)});
      }
    }
    // Without an explicit mode the field stays at ValueAndPosition even when the targets have
    // another shape, so records whose mode has to be told from their entries are covered too.
    game.tm = explicitMode ? static_cast<TargetingMode>(mode) : TargetingMode::ValueAndPosition;
    game.s = Cells(game, 1 + Pick(4));
    // The count runs from 0 to 3, so a solution can be absent, present but empty, or filled.
    if (Pick(2) == 0) game.sol = Cells(game, Pick(4));
    if (Pick(2) == 0) game.st = Cells(game, Pick(4));
    if (Pick(3) == 0) game.gv = static_cast<int32_t>(Pick(40));
    const char* messages[] = {"Solve me", "caf\xc3\xa9 \xe2\x80\xa8 \"quoted\"\n\\", "\xf0\x9f\x98\x80 emoji",
                              "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe4\xb8\xad"};
    if (Pick(2) == 0) game.msg = messages[Pick(4)];
    return game;
  }

  GameList MakeList() {
    GameList list;
    const std::size_t count = 1 + Pick(GameList::MaxGames);
    for (std::size_t i = 0; i < count; ++i) list.games.push_back(Make());
    if (Pick(2) == 0) list.msg = "List \xc3\xa9 " + std::to_string(count);
    return list;
  }

  // Uniform from 0 to n - 1: Pick(3) gives 0, 1 or 2. n must be at least 1, since n - 1 would wrap
  // around for 0.
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

 private:
  int32_t Coordinate() { return static_cast<int32_t>(Pick(12)); }

  // Draws from the representation's range cut to -300 to 300. For a finite set it draws again
  // until the value is an element, so that range must contain one. Reads the game's r and n, which
  // must be set beforehand.
  int32_t Value(const Game& game) {
    const NumberRepresentation::Spec& spec = game.Representation();
    NumberSetSpec set;
    const bool finite = NumberSet::TryParse(game.n, set) && set.IsFinite();
    while (true) {
      const int32_t v = std::uniform_int_distribution<int32_t>(std::max(spec.MinValue(), -300),
                                                              std::min(spec.MaxValue(), 300))(random_);
      if (!finite || set.IsElement(v)) return v;
    }
  }

  // Positions are drawn independently, so two entries may share a cell.
  GameEntries Cells(const Game& game, std::size_t count) {
    GameEntries cells;
    for (std::size_t i = 0; i < count; ++i) cells.push_back({Coordinate(), Coordinate(), Value(game)});
    return cells;
  }

  std::mt19937 random_;
};

}  // namespace qm::records_testing
