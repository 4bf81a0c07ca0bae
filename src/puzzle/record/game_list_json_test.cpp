/*
 * Checks how a GameList is written to JSON and read back. Lists built in memory go through the
 * full and the compact writer and are compared as exact text; raw texts then go through the quick
 * shape test and through TryParse. A refused text has to leave the list unset and hand back a
 * localized message, while the technical cause goes to the log, so some tests silence or capture
 * the log around their parses.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "src/foundation/hex_localization.h"
#include "src/puzzle/record/game_list.h"

namespace qm {
namespace {

constexpr const char* kGame = R"({"t":[[1,1,5]],"s":[[0,0,1]]})";

// Joins the copies with commas but adds no brackets, so the result fits a bare array as well as a
// "games" member.
std::string Games(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::string(i ? "," : "") + kGame;
  return out;
}

TEST(GameListJson, WritesBothForms) {
  GameList list;
  Game game;
  game.t = {{1, 1, 5}};
  game.s = {{0, 0, 1}};
  game.gv = 3;
  game.msg = "g\xc3\xa9";
  list.Append(game);
  list.Append(Game());
  list.msg = "  list  ";
  EXPECT_EQ(list.ToJson(), R"({"schema":"quelmira.gamelist","v":1,"msg":"list","games":[)"
                           R"({"t":[[1,1,5]],"s":[[0,0,1]],"gv":3,"msg":"g\u00E9"},{"t":[],"s":[]}]})");
  EXPECT_EQ(list.ToCompactUrlJson(), R"({"msg":"list","games":[{"t":[[1,1,5]],"s":[[0,0,1]],"gv":3,"msg":"g\u00E9"},)"
                                     R"({"t":[],"s":[]}]})");
  // The schema is written as set, while a blank message loses its member: the 40 characters run
  // straight from "v" into "games".
  list.schema = "zintola.gamelist";
  list.msg = " ";
  EXPECT_EQ(list.ToJson().substr(0, 40), R"({"schema":"zintola.gamelist","v":1,"game)");
}

TEST(GameListJson, RecognisesLists) {
  EXPECT_TRUE(GameList::LooksLikeListJson("  [1]"));
  EXPECT_TRUE(GameList::LooksLikeListJson(R"({"games":[]})"));
  // A "game" member beside "games" is enough to turn the answer to no.
  EXPECT_FALSE(GameList::LooksLikeListJson(R"({"games":[],"game":{}})"));
  EXPECT_TRUE(GameList::LooksLikeListJson(R"({"schema":"zintola.gamelist"})"));
  EXPECT_FALSE(GameList::LooksLikeListJson(R"({"schema":"Zintola.gamelist"})"));
  EXPECT_FALSE(GameList::LooksLikeListJson("{broken"));
  EXPECT_FALSE(GameList::LooksLikeListJson("  "));
  EXPECT_FALSE(GameList::LooksLikeListJson("g=abc"));
  EXPECT_TRUE(GameList::IsGameListSchema("pombrel.gamelist"));
}

TEST(GameListJson, ParsesAndNamesEachFailure) {
  struct Case {
    std::string raw;
    int games;  // 0: the parse fails with `key`
    const char* key;
  };
  // 30 games pass and 31 are refused, which pins the limit. The last row is well-formed JSON whose
  // blanks alone reach MaxRecordTextBytes, so its length is what has to refuse it.
  const Case cases[] = {
      {"[" + Games(1) + "]", 1, ""},
      {R"({"schema":"pombrel.gamelist","v":"4","msg":"  hi ","games":[)" + Games(30) + "]}", 30, ""},
      {R"({"games":[)" + Games(31) + "]}", 0, "gamelist.too_many"},
      {"[]", 0, "gamelist.empty"},
      {" ", 0, "clipboard.empty"},
      {"42", 0, "clipboard.invalid_json"},
      {R"({"game":{}})", 0, "clipboard.no_zintola"},
      {R"({"schema":"zintola.gamelist"})", 0, "clipboard.not_valid"},
      {R"({"games":[1]})", 0, "clipboard.not_valid"},
      {"[1]", 0, "clipboard.not_valid"},
      {std::string(300, '[') + std::string(300, ']'), 0, "clipboard.not_valid"},
      {R"({"games":[{"t":[],"s":[]}]})", 0, "clipboard.missing_target"},
      {R"({"games":[{"t":[[1]]}]})", 0, "clipboard.not_valid"},
      {"[" + Games(1) + "," + std::string(MaxRecordTextBytes, ' ') + "]", 0, "clipboard.not_valid"},
  };
  eng::Log::SetQuiet(true);
  for (const Case& c : cases) {
    std::optional<GameList> list;
    std::string error;
    EXPECT_EQ(GameList::TryParse(c.raw, list, error), c.games > 0) << c.raw.substr(0, 60);
    if (c.games > 0) {
      ASSERT_TRUE(list.has_value());
      EXPECT_EQ(list->Count(), c.games);
    } else {
      EXPECT_FALSE(list.has_value());
      EXPECT_EQ(error, HexLocalization::Get(c.key)) << c.raw.substr(0, 60);
    }
  }
  eng::Log::SetQuiet(false);

  std::optional<GameList> list;
  std::string error;
  ASSERT_TRUE(GameList::TryParse(R"({"schema":"pombrel.gamelist","v":"4","msg":"  hi ","games":[)" + Games(2) + "]}",
                                 list, error));
  EXPECT_EQ(list->schema, "pombrel.gamelist");
  EXPECT_EQ(list->v, 4);
  EXPECT_EQ(list->msg, "hi");
  // Parses into the same variable again: schema, version and message of the earlier list must not
  // survive into a bare array, which gets the defaults.
  ASSERT_TRUE(GameList::TryParse("[" + Games(1) + "]", list, error));
  EXPECT_EQ(list->schema, "quelmira.gamelist");
  EXPECT_EQ(list->v, 1);
  EXPECT_FALSE(list->msg.has_value());
}

TEST(GameListJson, UnexpectedFailuresAreLoggedWithTheirType) {
  // Has to exist before the parse to see its warning. The missing "s" is what raises the logged
  // error.
  eng::LogCapture capture;
  std::optional<GameList> list;
  std::string error;
  EXPECT_FALSE(GameList::TryParse(R"({"games":[{"t":[[1]]}]})", list, error));
  EXPECT_TRUE(capture.Contains(eng::LogLevel::Warning, "GameList.TryParse: std::logic_error: There is no key"));
}

}  // namespace
}  // namespace qm
