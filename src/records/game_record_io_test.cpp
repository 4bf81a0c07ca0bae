/*
 * Checks that records written by GameRecordIo read back as the same game or list, and that
 * unusable text gives the right localised error. The round-trip tests write generated games and
 * lists and compare what comes back; for single games Expected works out the target, because a
 * record may hold less than the game it came from. The other tests give each narrow reader the
 * wrong kind of record and run a table of bad inputs.
 */
#include "src/records/game_record_io.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/base64.h"
#include "engine/platform/gzip.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/puzzle/record/game_message.h"
#include "src/records/game_payload.h"
#include "testing/records/record_testing.h"

namespace qm {
namespace {

// What a record of the game for the kind carries, as the game reads back from it.
Game Expected(const Game& game, GameSaveKind kind, const std::optional<GameEntries>& state) {
  Game expected;
  expected.t = game.t;
  expected.s = game.s;
  expected.r = game.RepresentationCode();
  expected.n = game.AllowedNumbersCode();
  expected.tm = game.TargetingModeResolved();
  // The round trips pass no message to Serialize and still expect the game's own one, as Clamp
  // leaves it.
  expected.msg = GameMessage::Clamp(game.msg);
  if (kind == GameSaveKind::WithSolution) expected.sol = game.sol;
  // A state record written without a state reads back with an empty state, not with none.
  if (kind == GameSaveKind::WithState) expected.st = state.value_or(GameEntries{});
  // Without the solution, a position-only target keeps just its first two numbers, so {1, 1, 2}
  // would be expected as {1, 1}. The min keeps a shorter entry from being lengthened.
  if (kind != GameSaveKind::WithSolution && game.TargetingModeResolved() == TargetingMode::PositionOnly) {
    for (GameEntry& entry : expected.t) entry.resize(std::min<std::size_t>(entry.size(), 2));
  }
  return expected;
}

// Resolved modes are written, so a mode left to inference reads back as the inferred one.
void ExpectSameGame(const Game& actual, const Game& expected, const std::string& context) {
  EXPECT_EQ(actual.ToJson(), expected.ToJson()) << context;
  EXPECT_EQ(actual.TargetingModeResolved(), expected.TargetingModeResolved()) << context;
}

TEST(GameRecordIo, GeneratedGamesSurviveEveryFormatAndKind) {
  records_testing::GameMaker maker(2024);
  // Each round covers 3 kinds times 2 formats, so 150 rounds make 900 round trips.
  for (int round = 0; round < 150; ++round) {
    const Game game = maker.Make();
    const std::optional<GameEntries> state = game.st;
    for (const GameSaveKind kind : {GameSaveKind::TaskOnly, GameSaveKind::WithSolution, GameSaveKind::WithState}) {
      for (const GameShareFormat format : {GameShareFormat::Classic, GameShareFormat::Base64Url}) {
        const std::string text = GameRecordIo::Serialize(game, kind, state, std::nullopt, format);
        const std::string context = game.ToJson() + " kind " + std::to_string(static_cast<int>(kind)) + " -> " + text;
        // Records are plain ASCII on one line: everything else travels escaped.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) << context;
        if (format == GameShareFormat::Base64Url) {
          EXPECT_EQ(text.rfind(ApplicationSettings::GameWebGlShareBaseUrl() + "?g=", 0), 0u) << context;
        }
        std::optional<Game> read;
        std::string error;
        // This has to be an ASSERT: `read` is dereferenced below and is empty after a failure.
        ASSERT_TRUE(GameRecordIo::TryDeserialize(text, read, error)) << context << ": " << error;
        ExpectSameGame(*read, Expected(game, kind, state), context);
        EXPECT_EQ(GamePayload::ComputeGameId(*read), GamePayload::ComputeGameId(Expected(game, kind, state)));
      }
    }
  }
}

TEST(GameRecordIo, GeneratedListsSurviveBothFormats) {
  records_testing::GameMaker maker(77);
  for (int round = 0; round < 40; ++round) {
    const GameList list = maker.MakeList();
    for (const GameShareFormat format : {GameShareFormat::Classic, GameShareFormat::Base64Url}) {
      const std::string text = GameRecordIo::SerializeList(list, format);
      std::optional<GameList> read;
      std::string error;
      ASSERT_TRUE(GameRecordIo::TryDeserializeList(text, read, error)) << text << ": " << error;
      EXPECT_EQ(read->msg, list.msg);
      EXPECT_EQ(read->schema, "quelmira.gamelist");
      // The loop below indexes both lists by one count, so a difference in length must stop the
      // test here.
      ASSERT_EQ(read->Count(), list.Count());
      for (int32_t i = 0; i < list.Count(); ++i) ExpectSameGame(read->games[i], list.games[i], text);
      EXPECT_EQ(read->ToJson(), list.ToJson());
    }
  }
}

TEST(GameRecordIo, OneKindOfRecordPerReader) {
  Game game;
  game.t = {{1, 1, 2}};
  game.s = {{0, 0, 1}};
  GameList list;
  list.Append(game);
  std::optional<Game> readGame;
  std::optional<GameList> readList;
  std::string error;

  EXPECT_FALSE(GameRecordIo::TryDeserialize(GameRecordIo::SerializeList(list, GameShareFormat::Base64Url), readGame, error));
  EXPECT_EQ(error, HexLocalization::Get("gamelist.not_a_single_game"));
  EXPECT_FALSE(readGame.has_value());
  const std::string single = GameRecordIo::Serialize(game, GameSaveKind::TaskOnly, std::nullopt, std::nullopt,
                                                     GameShareFormat::Classic);
  EXPECT_FALSE(GameRecordIo::TryDeserializeList(single, readList, error));
  EXPECT_EQ(error, HexLocalization::Get("gamelist.not_a_list"));
  EXPECT_FALSE(readList.has_value());

  // A bare JSON array of games counts as a list, even with a single game in it.
  ASSERT_TRUE(GameRecordIo::TryDeserializeRecord("[" + game.ToJson() + "]", readGame, readList, error));
  EXPECT_FALSE(readGame.has_value());
  EXPECT_EQ(readList->Count(), 1);
  // `readList` still holds the list from the call above, so finding it empty afterwards also shows
  // that a new call clears old results.
  ASSERT_TRUE(GameRecordIo::TryDeserializeRecord("Here: " + GameRecordIo::Serialize(game, GameSaveKind::TaskOnly,
                                                                                      std::nullopt, std::nullopt,
                                                                                      GameShareFormat::Base64Url),
                                                 readGame, readList, error));
  EXPECT_FALSE(readList.has_value());
  EXPECT_EQ(readGame->t, game.t);
}

TEST(GameRecordIo, BadInputGivesItsLocalisedError) {
  // 4 << 20 is 4,194,304 braces, four times GameShareCodec::MaxDecodedBytes. They compress to a
  // code short enough to pass the limit on the raw text, so the refusal comes from unpacking.
  const std::string bomb = ApplicationSettings::GameWebGlShareBaseUrl() + "?g=" +
                           eng::Base64::EncodeUrl(eng::Gzip::Compress(std::string(4 << 20, '{')));
  struct Case {
    std::string text;
    const char* key;
  };
  // Where a text fails decides its key. "just words" has no '=' or '?', so it is tried as a bare
  // code and does not decode. "{not json" passes the codec, which looks only at the first
  // character, and fails in the parser. The last row is 6 bytes over the raw limit and is refused
  // before any decoding.
  const Case cases[] = {
      {"", "clipboard.empty"},
      {"just words", "clipboard.no_zintola"},
      {ApplicationSettings::GameWebGlShareBaseUrl() + "?g=@@@", "clipboard.no_zintola"},
      {bomb, "clipboard.no_zintola"},
      {"{not json", "clipboard.invalid_json"},
      {"[1, 2]", "clipboard.not_valid"},
      {"[]", "gamelist.empty"},
      {R"({"games":[]})", "gamelist.empty"},
      {R"({"schema":"zintola.gamelist"})", "clipboard.not_valid"},
      {R"({"t":[],"s":[]})", "clipboard.missing_target"},
      {"words " + std::string(2 * MaxRecordTextBytes, 'w'), "clipboard.not_valid"},
  };
  for (const Case& c : cases) {
    std::optional<Game> game;
    std::optional<GameList> list;
    std::string error;
    EXPECT_FALSE(GameRecordIo::TryDeserializeRecord(c.text, game, list, error)) << c.text.substr(0, 60);
    EXPECT_EQ(error, HexLocalization::Get(c.key)) << c.text.substr(0, 60);
    EXPECT_FALSE(game || list);
  }
}

}  // namespace
}  // namespace qm
