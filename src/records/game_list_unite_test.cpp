/*
 * Checks the order, the fallback to a single game, the message handling and both refusals of the
 * union. The helpers number the target values, so that a game's place in the result can be told
 * from its value.
 */
#include "src/records/game_list_unite.h"

#include <gtest/gtest.h>

#include "src/foundation/hex_localization.h"

namespace qm {
namespace {

Game GameWithTarget(int32_t value) {
  Game game;
  game.t = {{1, 1, value}};
  game.s = {{0, 0, 1}};
  return game;
}

GameList ListOfSize(int32_t count, int32_t firstValue) {
  GameList list;
  // Values run upwards from firstValue: a count of 2 from 1 gives targets 1 and 2.
  for (int32_t i = 0; i < count; ++i) list.Append(GameWithTarget(firstValue + i));
  return list;
}

TEST(GameListUnite, TargetEntryFirstThenSource) {
  const Game single = GameWithTarget(100);
  const GameList target = ListOfSize(2, 1);
  std::string error;
  const auto united = GameListUnite::TryUnite(&single, nullptr, nullptr, &target, "  joined ", error);
  ASSERT_TRUE(united.has_value()) << error;
  ASSERT_EQ(united->Count(), 3);
  EXPECT_EQ(united->games[0].getTargetValue(), 1);
  // The target list fills places 0 and 1, so the source's single game, value 100, comes at index
  // 2.
  EXPECT_EQ(united->games[2].getTargetValue(), 100);
  EXPECT_EQ(united->msg, "joined");

  // An entry with an empty list falls back to its single game.
  const GameList empty;
  const auto fallback = GameListUnite::TryUnite(&single, &empty, &single, nullptr, "", error);
  ASSERT_TRUE(fallback.has_value());
  EXPECT_EQ(fallback->Count(), 2);
  // An empty message is stored as none, while the padded one above is trimmed.
  EXPECT_FALSE(fallback->msg.has_value());
}

TEST(GameListUnite, RefusesNothingAndTooMuch) {
  std::string error;
  EXPECT_FALSE(GameListUnite::TryUnite(nullptr, nullptr, nullptr, nullptr, std::nullopt, error).has_value());
  EXPECT_EQ(error, HexLocalization::Get("gamelist.unite_failed"));
  const GameList twenty = ListOfSize(20, 0);
  const GameList eleven = ListOfSize(11, 0);
  const GameList ten = ListOfSize(10, 0);
  EXPECT_FALSE(GameListUnite::TryUnite(nullptr, &eleven, nullptr, &twenty, std::nullopt, error).has_value());
  EXPECT_EQ(error, HexLocalization::Format("gamelist.unite_too_many", {"max", "30"}));
  EXPECT_NE(error.find("30"), std::string::npos);
  // The values 0 to 9 occur in both lists, so a count of 30 also shows that equal games are kept
  // and not merged.
  EXPECT_EQ(GameListUnite::TryUnite(nullptr, &ten, nullptr, &twenty, std::nullopt, error)->Count(), 30);
}

}  // namespace
}  // namespace qm
