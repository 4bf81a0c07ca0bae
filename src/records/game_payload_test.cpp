/*
 * Pins the exact JSON written for each save kind and for links, the text behind the game id, and
 * the reading of the accepted shapes. Writing tests build a Game, pass it through FromGame and
 * compare whole strings, so key order, spacing and escaping are part of what is checked. Reading
 * tests run a table of texts through TryParseGameFromLegacyOrPayload and expect either the game's
 * own JSON or a localised error. The last two tests separate logged from silent failures and check
 * the exceptions and field rules beneath.
 */
#include "src/records/game_payload.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/base64.h"
#include "engine/platform/sha256.h"
#include "src/foundation/hex_localization.h"
#include "src/puzzle/record/game_list.h"

namespace qm {
namespace {

// Carries a state and a gv besides task and solution, to show that FromGame leaves both out:
// neither [0,1,9] nor "gv" occurs in the records below.
Game Decimal() {
  Game game;
  game.t = {{4, 5, 12}};
  game.s = {{3, 2, 1}, {4, 2, 2}};
  game.sol = GameEntries{{3, 2, 1}, {4, 3, 5}};
  game.st = GameEntries{{0, 1, 9}};
  game.gv = 7;
  game.msg = "Hello";
  return game;
}

// The target values are present on purpose, so that dropping or keeping them is visible in the
// output.
Game PositionOnly() {
  Game game = Decimal();
  game.t = {{4, 5, 12}, {6, 1, 3}};
  game.tm = TargetingMode::PositionOnly;
  return game;
}

std::string Flat(const Game& game, GameSaveKind kind, std::optional<GameEntries> state = std::nullopt,
                 std::optional<std::string_view> msg = std::nullopt) {
  return GamePayload::FromGame(game, kind, state, msg).ToJson();
}

TEST(GamePayload, WritesTheFlatRecordForEachSaveKind) {
  const std::string head = R"({"schema":"quelmira.game","v":1,"t":[[4,5,12]],"s":[[3,2,1],[4,2,2]])";
  EXPECT_EQ(Flat(Decimal(), GameSaveKind::TaskOnly), head + R"(,"msg":"Hello"})");
  EXPECT_EQ(Flat(Decimal(), GameSaveKind::WithSolution), head + R"(,"sol":[[3,2,1],[4,3,5]],"msg":"Hello"})");
  EXPECT_EQ(Flat(Decimal(), GameSaveKind::WithState, GameEntries{{1, 1, 4}}), head + R"(,"st":[[1,1,4]],"msg":"Hello"})");
  // No state was handed in, so "st" is empty; the game's own state is not taken instead.
  EXPECT_EQ(Flat(Decimal(), GameSaveKind::WithState), head + R"(,"st":[],"msg":"Hello"})");

  const std::string positions = R"({"schema":"quelmira.game","v":1,"t":[[4,5],[6,1]],"s":[[3,2,1],[4,2,2]],"tm":1})";
  // Without a solution the targets shrink to [4,5] and [6,1]; with one they keep 12 and 3. The
  // empty message argument suppresses "Hello".
  EXPECT_EQ(Flat(PositionOnly(), GameSaveKind::TaskOnly, std::nullopt, ""), positions);
  EXPECT_EQ(Flat(PositionOnly(), GameSaveKind::WithSolution, std::nullopt, ""),
            R"({"schema":"quelmira.game","v":1,"t":[[4,5,12],[6,1,3]],"s":[[3,2,1],[4,2,2]],)"
            R"("sol":[[3,2,1],[4,3,5]],"tm":1})");
}

TEST(GamePayload, MessageArgumentRules) {
  const std::string prefix = R"({"schema":"quelmira.game","v":1,"t":[[4,5,12]],"s":[[3,2,1],[4,2,2]])";
  EXPECT_EQ(Flat(Decimal(), GameSaveKind::TaskOnly, std::nullopt, ""), prefix + "}");
  EXPECT_EQ(Flat(Decimal(), GameSaveKind::TaskOnly, std::nullopt, "   "), prefix + "}");
  // The outer spaces are trimmed and the 300 letters cut to 255.
  EXPECT_EQ(Flat(Decimal(), GameSaveKind::TaskOnly, std::nullopt, " " + std::string(300, 'm') + " "),
            prefix + R"(,"msg":")" + std::string(255, 'm') + "\"}");
  // Characters beyond ASCII are written as escapes, with the emoji as a surrogate pair; "~" is
  // still plain ASCII.
  EXPECT_EQ(Flat(Decimal(), GameSaveKind::TaskOnly, std::nullopt, "caf\xc3\xa9\t\xe2\x80\xa8 \xf0\x9f\x98\x80~"),
            prefix + R"(,"msg":"caf\u00E9\t\u2028 \uD83D\uDE00~"})");
}

TEST(GamePayload, WritesTheCompactLinkForm) {
  Game hex;
  hex.r = "16C2";
  // Mixes the three target shapes: value alone, position with value, position alone. In 16C2, -1
  // is "ff", 12 is "c" and -2 is "fe", while coordinates stay numbers.
  hex.t = {{-1}, {2, 3, 12}, {4, 4}};
  hex.s = {{0, 0, -2}};
  hex.sol = GameEntries{{1, 1, 10}};
  hex.msg = "m";
  EXPECT_EQ(GamePayload::FromGame(hex, GameSaveKind::WithSolution, std::nullopt, std::nullopt).ToCompactUrlJson(),
            R"({"msg":"m","game":{"t":[["ff"],[2,3,"c"],[4,4]],"s":[[0,0,"fe"]],"r":"16C2"},"sol":[[1,1,"a"]]})");
  Game set;
  // The lower-case code comes out as "Z7", and targets made of a value alone resolve to mode 2,
  // which is written because it is not the default.
  set.n = "z7";
  set.t = {{5}, {6}};
  set.s = {{0, 0, 1}};
  EXPECT_EQ(GamePayload::FromGame(set, GameSaveKind::WithState, GameEntries{{1, 0, 3}}, "").ToCompactUrlJson(),
            R"({"game":{"t":[[5],[6]],"s":[[0,0,1]],"n":"Z7","tm":2},"st":[[1,0,3]]})");
}

TEST(GamePayload, GameIdHashesOnlyTheTask) {
  Game task;
  task.t = {{2, 3}};
  task.s = {{0, 0, 1}, {1, 0, 2}};
  // The hashed text has a space after the commas within cells, unlike the flat record, and ends
  // with the mode that the position-only target resolves to.
  EXPECT_EQ(GamePayload::ComputeGameId(task),
            "sha256:" + eng::Base64::EncodeUrl(eng::Sha256(R"({"t":[[2, 3]],"s":[[0, 0, 1], [1, 0, 2]],"tm":1})")));
  // Seven characters of prefix and 43 for the 32-byte digest.
  EXPECT_EQ(GamePayload::ComputeGameId(task).size(), 7u + 43u);

  Game decorated = task;
  decorated.sol = GameEntries{{2, 3, 3}};
  decorated.st = GameEntries{{1, 1, 1}};
  decorated.msg = "note";
  decorated.gv = 4;
  // Solution, state, message and gv do not enter the hash.
  EXPECT_EQ(GamePayload::ComputeGameId(decorated), GamePayload::ComputeGameId(task));

  Game hex = task;
  // The numbers are the same, but the text gains an "r" and values written as strings.
  hex.r = "16";
  EXPECT_NE(GamePayload::ComputeGameId(hex), GamePayload::ComputeGameId(task));
  Game valued = task;
  // Adding the value changes both the cell and the resolved mode, so "tm" drops out of the text.
  valued.t = {{2, 3, 3}};
  EXPECT_NE(GamePayload::ComputeGameId(valued), GamePayload::ComputeGameId(task));
}

struct ReadCase {
  const char* name;
  std::string text;
  std::string expectedGameJson;  // empty when the read must fail
  std::string errorKey;
};

// Some rows rest on details. In the compact row "01" comes back as "1" and " top " as "top", since
// the game is rewritten in its normal form. The nested "sol":5 throws because a wrapped value has
// to be an array. The 200 nested brackets are refused by the JSON reader itself, and the oversized
// record is well formed but its message alone fills MaxRecordTextBytes, so the length check stops
// it.
TEST(GamePayload, ReadsEveryShapeAndNamesEachFailure) {
  const ReadCase cases[] = {
      {"sibling flat record", R"({"schema":"pombrel.game","v":7,"t":[[1,1,4]],"s":[[0,0,2]],"sol":[[1,1,4]]})",
       R"({"t":[[1, 1, 4]],"s":[[0, 0, 2]],"sol":[[1, 1, 4]]})", ""},
      {"older nested record",
       R"({"schema":"zintola.payload","appId":"x","game":{"t":[[1,1,4]],"s":[]},"solution":{"sol":[[1,1,4]]},"msg":"hi"})",
       R"({"t":[[1, 1, 4]],"s":[],"sol":[[1, 1, 4]],"msg":"hi"})", ""},
      {"compact link record", R"({"msg":" top ","game":{"t":[["ff"]],"s":[[0,0,"01"]],"r":"16C2"},"st":[[1,1,"02"]]})",
       R"({"t":[["ff"]],"s":[[0, 0, "1"]],"st":[[1, 1, "2"]],"r":"16C2","tm":2,"msg":"top"})", ""},
      {"bare game", R"({"t":[[2,2]],"s":[[0,0,1]],"gv":3})", R"({"t":[[2, 2]],"s":[[0, 0, 1]],"tm":1,"gv":3})", ""},
      {"record state beside a flat game", R"({"schema":"quelmira.game","t":[[1]],"s":[],"state":{"st":[[0,0,5]]}})",
       R"({"t":[[1]],"s":[],"st":[[0, 0, 5]],"tm":2})", ""},
      {"no target", R"({"schema":"quelmira.game","v":1,"t":[],"s":[]})", "", "clipboard.missing_target"},
      {"plain words", "hello there", "", "clipboard.no_zintola"},
      {"blank", "  ", "", "clipboard.empty"},
      {"broken JSON", "{\"t\":", "", "clipboard.invalid_json"},
      {"no sources", R"({"t":[[1]]})", "", "clipboard.not_valid"},
      {"payload without game", R"({"schema":"quelmira.payload","msg":"x"})", "", "clipboard.not_valid"},
      {"unknown representation", R"({"t":[[1]],"s":[],"r":"17"})", "", "clipboard.not_valid"},
      {"solution not an array", R"({"schema":"zintola.payload","game":{"t":[[1]],"s":[]},"solution":{"sol":5}})", "",
       "clipboard.not_valid"},
      {"record cell out of range", R"({"game":{"t":[[1]],"s":[],"r":"16C2"},"sol":[[0,0,999]]})", "",
       "clipboard.not_valid"},
      {"wrong member type", R"({"t":"x","s":[]})", "", "clipboard.not_valid"},
      {"too deep", "{\"t\":" + std::string(200, '[') + std::string(200, ']') + "}", "", "clipboard.invalid_json"},
      {"oversized", "{\"t\":[[1]],\"s\":[],\"msg\":\"" + std::string(MaxRecordTextBytes, 'a') + "\"}", "",
       "clipboard.not_valid"},
  };
  // Some rows fail with exceptions that get logged; quiet mode keeps those expected warnings out
  // of the test output.
  eng::Log::SetQuiet(true);
  for (const ReadCase& c : cases) {
    std::optional<Game> game;
    std::string error;
    const bool ok = GamePayload::TryParseGameFromLegacyOrPayload(c.text, game, error);
    // An empty expected JSON marks a row that has to fail.
    EXPECT_EQ(ok, !c.expectedGameJson.empty()) << c.name;
    if (ok) {
      EXPECT_EQ(game->ToJson(), c.expectedGameJson) << c.name;
      EXPECT_TRUE(error.empty());
    } else {
      EXPECT_EQ(error, HexLocalization::Get(c.errorKey)) << c.name;
      // A failed read must leave none behind, even if a game had been parsed, as in the row
      // without a target.
      EXPECT_FALSE(game.has_value());
    }
  }
  eng::Log::SetQuiet(false);
}

TEST(GamePayload, UnexpectedFailuresAreLogged) {
  eng::LogCapture capture;
  std::optional<Game> game;
  std::string error;
  // The text "x" in a coordinate raises qm::FormatError, which is not exactly std::logic_error and
  // is therefore logged with its type name.
  EXPECT_FALSE(GamePayload::TryParseGameFromLegacyOrPayload(R"({"t":[[1,"x",3]],"s":[]})", game, error));
  EXPECT_TRUE(capture.Contains(eng::LogLevel::Warning, "TryParseGameFromLegacyOrPayload: qm::FormatError: "));
  // Emptied so that the count below covers the second read alone.
  capture.Clear();
  // Missing sources are an ordinary refusal, so no warning may appear.
  EXPECT_FALSE(GamePayload::TryParseGameFromLegacyOrPayload(R"({"t":[[1]]})", game, error));
  EXPECT_EQ(capture.Count(eng::LogLevel::Warning), 0);
}

TEST(GamePayload, ParseThrowsTheReadersErrors) {
  EXPECT_THROW(GamePayload::ParseGameFromLegacyOrPayload(" "), std::invalid_argument);
  // Valid JSON, but an array: the parser reports a wrong top value, not a syntax error.
  EXPECT_THROW(GamePayload::ParseGameFromLegacyOrPayload("[1]"), std::logic_error);
  EXPECT_THROW(GamePayload::ParseGameFromLegacyOrPayload("{"), JsonReadError);
  // Without a "schema" the record takes the default one, and the version may come as text.
  const GamePayload payload = GamePayload::FromDict(*MyJsonUtil::Json2Dict(R"({"v":"3","kind":"k","t":[[1]],"s":[]})"));
  EXPECT_EQ(payload.schema, "quelmira.game");
  EXPECT_EQ(payload.v, 3);
  EXPECT_EQ(payload.kind, "k");
  // The number 2.9 is truncated to 2, but the text "2.9" is not a whole number and gives the
  // default 1.
  EXPECT_EQ(GamePayload::FromDict(*MyJsonUtil::Json2Dict(R"({"v":2.9})")).v, 2);
  EXPECT_EQ(GamePayload::FromDict(*MyJsonUtil::Json2Dict(R"({"v":"2.9"})")).v, 1);
  // FromDict accepts a record without a game; refusing it is left to ParseGameFromLegacyOrPayload.
  EXPECT_FALSE(GamePayload::FromDict(*MyJsonUtil::Json2Dict(R"({"schema":"x"})")).game.has_value());
}

}  // namespace
}  // namespace qm
