/*
 * Checks share links in both directions: finished links must come back unchanged, while records
 * and other text must turn into links that decode to what went in.
 */
#include "src/records/qr_share_url_builder.h"

#include <gtest/gtest.h>

#include "src/foundation/application_settings.h"
#include "src/records/game_record_io.h"
#include "src/records/game_share_codec.h"

namespace qm {
namespace {

Game SmallGame() {
  Game game = Game::FromJson(R"({"t":[[4,4,2]],"s":[[3,3,1],[4,3,1],[3,4,3]],"sol":[[4,4,2]]})");
  game.msg = "QR";
  return game;
}

TEST(QrShareUrlBuilder, LinksStayAndEverythingElseBecomesAGameLink) {
  const std::string record = SmallGame().ToJson();
  const std::string base = ApplicationSettings::GameWebGlShareBaseUrl();
  struct Case {
    std::string payload;
    bool unchanged;
  };
  // The upper-case row pins that the scheme is matched without regard to case, the padded row that
  // leading blanks do not hide a link, and the ftp row that another scheme is wrapped like a
  // record.
  const Case cases[] = {
      {"", true},
      {"   ", true},
      {"https://example.org/play?s=abc", true},
      {"HTTPS://EXAMPLE.ORG/PLAY?S=ABC", true},
      {"  http://127.0.0.1:8080/?gl=7", true},
      {record, false},
      {"ftp://example.org/game", false},
  };
  for (const Case& c : cases) {
    const std::string url = QrShareUrlBuilder::EnsurePlayableUrl(c.payload);
    if (c.unchanged) {
      EXPECT_EQ(url, c.payload);
    } else {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(url.rfind(base + "?g=", 0), 0u) << url;
      // The payload must survive exactly, even the ftp text, which is no game record.
      EXPECT_EQ(GameShareCodec::DecodeGParamToJson(*GameShareCodec::ExtractGParam(url)), c.payload);
    }
  }
}

TEST(QrShareUrlBuilder, GamesAndListsBecomeLinksThatReadBack) {
  const Game game = SmallGame();
  const std::string url = QrShareUrlBuilder::BuildFromGame(game, GameSaveKind::WithSolution, std::nullopt, "QR");
  EXPECT_EQ(url.rfind(ApplicationSettings::GameWebGlShareBaseUrl(), 0), 0u) << url;
  std::optional<Game> back;
  std::string error;
  // ASSERT ends the test on failure, because the next lines dereference back.
  ASSERT_TRUE(GameRecordIo::TryDeserialize(url, back, error)) << error;
  EXPECT_EQ(back->s, game.s);
  EXPECT_EQ(back->sol, game.sol);

  GameList list;
  list.games.push_back(game);
  std::optional<GameList> listBack;
  ASSERT_TRUE(GameRecordIo::TryDeserializeList(QrShareUrlBuilder::BuildFromList(list), listBack, error)) << error;
  EXPECT_EQ(listBack->Count(), 1);
}

}  // namespace
}  // namespace qm
