/*
 * Drives UserGamesSharing end to end: a record goes out as a file, a short link or a QR picture,
 * and text from the clipboard comes back as a game, a list or a stored record. The SharingTest
 * fixture joins a test panel over the real presenter, the process-wide UserConf and a loopback
 * server, and rebuilds them in a fixed order because each holds references to the one before.
 * Calls that need the server return at once, so a test runs Settle() before it looks at the
 * outcome, while purely local calls are checked straight away. Outcomes are read from the panel's
 * recorded messages and games, the revealed files, the clipboard and the server's request log. The
 * last two tests take the file share and the clipboard reader by themselves, without the fixture.
 */
#include "src/records/user_games_sharing.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "engine/backend/headless_backend.h"
#include "engine/platform/application.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/file_reveal.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/png.h"
#include "engine/ui/ui_system.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/user_conf.h"
#include "src/online/vestro_online_services.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/records/game_archive_client.h"
#include "src/records/game_payload.h"
#include "src/records/game_payload_file.h"
#include "src/records/game_record_io.h"
#include "src/records/game_share_codec.h"
#include "src/records/platform_share.h"
#include "src/records/records_runtime.h"
#include "src/records/user_games_qr_overlay.h"
#include "testing/online/online_testing.h"
#include "testing/records/qr_zbar_testing.h"
#include "testing/records/user_games_sharing_testing.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The target sets records apart: the play field holds the default 9, while other tests use 10, 11
// or 13 to prove which record was taken.
Game SimpleGame(int32_t target = 9) {
  Game game;
  game.t = {{4, 6, target}};
  game.s = {{3, 5, 2}, {4, 5, 7}};
  game.msg = "Shared";
  return game;
}

std::string Classic(const Game& game) {
  return GameRecordIo::Serialize(game, GameSaveKind::TaskOnly, std::nullopt, std::nullopt, GameShareFormat::Classic);
}

// Binary mode keeps the bytes unchanged, which the PNG read back in the QR test needs. A file that
// cannot be opened gives an empty string, so a missing share shows up as a failed comparison.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a link for the one-character id "x" and cuts that character off, leaving what precedes an
// id. This holds as long as the id comes last in the link.
std::string ShortLinkPrefix() {
  const std::string sample = GameShareCodec::BuildShortShareUrl("x");
  return sample.substr(0, sample.size() - 1);
}

// The sharing routines over the real presenter and the real server on loopback.
class SharingTest : public testing::OnlineTest {
 public:
  // Settings, number rules and online services are process-wide, so they are put in a known state
  // before OpenLibrary() loads anything that may depend on them.
  SharingTest() {
    GameSettings::Standard() = GameSettings();
    InstallPuzzleNumberRules();
    OnlineServices::Install(&online);
    eng::FileReveal::Reset();
    eng::Clipboard::SetText("");
    OpenLibrary();
  }
  // The sharing object goes first because it refers to the panel and the conf. The online services
  // are uninstalled here, in the body, because the member they point to is destroyed right after
  // it.
  ~SharingTest() override {
    sharing.reset();
    UserConf::ResetInstance();
    OnlineServices::Install(nullptr);
    NumberRules::Install(nullptr);
    GameSettings::Standard() = GameSettings();
    eng::FileReveal::Reset();
    eng::Clipboard::SetMemoryReadRefused(false);
  }

  // A fresh library over the preference store that is open now.
  void OpenLibrary() {
    // Dropped before the conf it points to is reset. Routines still in flight then find their
    // shared core gone and discard their answers.
    sharing.reset();
    UserConf::ResetInstance();
    conf().LoadGameSettings();
    conf().LoadUserGames();
    presenter = std::make_unique<UserGamesTreePresenter>();
    presenter->SetUserConf(&conf());
    panel = std::make_unique<testing::PresenterSharingHost>(*presenter);
    // Gives the play field its record: the shares and QR codes made from the field start from this
    // text, and OpenFor(std::nullopt) stands for a field with nothing to save.
    panel->OpenFor(Classic(SimpleGame()));
    sharing = std::make_unique<UserGamesSharing>(*panel, host, &conf());
  }

  static UserConf& conf() { return UserConf::Instance(); }
  // Changes the live conf, so the next share sees it. OpenLibrary() replaces that conf; without
  // this call the first test gets Classic.
  void SetFormat(GameShareFormat format) { conf().MyGameSettings->ShareFormat = format; }
  // A failed ASSERT leaves just this helper, not the calling test, so after a timeout the test
  // goes on and its own checks fail too.
  void Settle() { ASSERT_TRUE(FramesUntil([&] { return sharing->PendingRoutines() == 0; })); }
  // Sends later requests to a local port where no server is expected, with a one-second limit so
  // that the failure comes quickly. It lasts for the rest of the test; the loopback server itself
  // keeps running.
  void Offline() { PointAtServer("API_BASE_URL=http://127.0.0.1:1/api/v1\nREQUEST_TIMEOUT_SECONDS=1\n"); }
  // An empty path means that nothing has been revealed since the fixture's reset, so comparisons
  // fail without reading back() of an empty list.
  fs::path LastShared() const {
    const auto& files = eng::FileReveal::revealedFiles();
    return files.empty() ? fs::path() : files.back();
  }
  // A short link the server made for `target`.
  std::string MakeShortLink(const std::string& target) {
    // Asks the server directly, so the tests of resolving do not depend on the sharing code having
    // made the link.
    const testing::ApiClient api(server);
    const auto made = api.Call("POST", "/url-shorts?app=quelmira", nlohmann::json{{"target", target}}.dump());
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a string.
    EXPECT_EQ(made.status, 201) << made.body;
    return GameShareCodec::BuildShortShareUrl(made.json.value("short_id", ""));
  }
  // Gives the long link with the whole game in its query. Callers cut it after the '?' to get the
  // target that a short link stores.
  std::string GameLink(const Game& game) {
    return GameRecordIo::Serialize(game, GameSaveKind::TaskOnly, std::nullopt, std::nullopt, GameShareFormat::Base64Url);
  }

  // Members are destroyed from the bottom up, so the sharing object goes before the panel, the
  // panel before the presenter, and the services last. Keep this order when adding one.
  VestroOnlineServices online;
  std::unique_ptr<UserGamesTreePresenter> presenter;
  std::unique_ptr<testing::PresenterSharingHost> panel;
  std::unique_ptr<UserGamesSharing> sharing;
};

TEST_F(SharingTest, ClassicSharesTheRecordFileWithoutTheServerAndItReadsBack) {
  sharing->ShareFieldContent(std::nullopt, GameSaveKind::TaskOnly, false);
  const fs::path file = LastShared();
  EXPECT_EQ(file, dataDir / "SharedGames" / "shared.quelmira.json");
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Format("msg.choose_app_share", {"filename", "shared.quelmira.json"}));
  // Zero without any Settle(): the Classic share is finished when the call returns, and the empty
  // request log below confirms that no link was asked for.
  EXPECT_EQ(sharing->PendingRoutines(), 0);
  EXPECT_TRUE(Logged("/url-shorts").empty());

  std::optional<Game> back;
  std::string error;
  ASSERT_TRUE(GameRecordIo::TryDeserialize(ReadAll(file), back, error)) << error;
  EXPECT_EQ(back->t, SimpleGame().t);
  EXPECT_EQ(back->s, SimpleGame().s);

  // The name field wins over the default name.
  panel->nameField = "  my game  ";
  // Blanks around the typed name are trimmed and the one inside stays: "  my game  " becomes "my
  // game" plus the record extension.
  sharing->ShareFieldContent(std::nullopt, GameSaveKind::TaskOnly, false);
  EXPECT_EQ(LastShared().filename(), "my game.quelmira.json");
}

TEST_F(SharingTest, Base64UrlSharesTheShortLinkAndOfflineTheLongOne) {
  SetFormat(GameShareFormat::Base64Url);
  sharing->ShareFieldContent(std::nullopt, GameSaveKind::TaskOnly, false);
  Settle();
  // Under Base64Url the shared file holds the link itself as plain text, hence the .txt extension
  // checked next.
  const std::string shortLink = ReadAll(LastShared());
  EXPECT_EQ(LastShared().extension(), ".txt");
  ASSERT_TRUE(shortLink.starts_with(ShortLinkPrefix())) << shortLink;
  ASSERT_EQ(Logged("/url-shorts", "POST").size(), 1u);

  // The short link reads back to the game, through the server.
  sharing->HandlePastedGameJson(shortLink);
  Settle();
  ASSERT_EQ(panel->games.size(), 1u);
  EXPECT_EQ(panel->games[0].first.t, SimpleGame().t);
  EXPECT_EQ(panel->games[0].second, "clipboard");
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Get("msg.pasted_successfully"));

  Offline();
  // Cleared so that the count of two below covers the offline share alone.
  panel->messages.clear();
  sharing->ShareFieldContent(std::nullopt, GameSaveKind::TaskOnly, false);
  Settle();
  const std::string longLink = ReadAll(LastShared());
  EXPECT_NE(longLink.find("?g="), std::string::npos) << longLink;
  // The order matters: the file with the long link is shared first, then the notice about the
  // failed shortening follows, so the notice is what the player is left with.
  ASSERT_EQ(panel->messages.size(), 2u);
  EXPECT_EQ(panel->messages[0],
            HexLocalization::Format("msg.choose_app_share", {"filename", LastShared().filename().string()}));
  EXPECT_EQ(panel->messages[1], HexLocalization::Get("gamelist.host_failed_fallback"));
}

TEST_F(SharingTest, ACopiedLinkPastesIntoAnotherDataFoldersLibrary) {
  SetFormat(GameShareFormat::Base64Url);
  Game solved = SimpleGame(11);
  // The solution repeats the two given entries and adds the target's cell with 11, so losing it on
  // the way would show in the last checks.
  solved.sol = GameEntries{{3, 5, 2}, {4, 5, 7}, {4, 6, 11}};
  sharing->SharePayload(GameRecordIo::Serialize(solved, GameSaveKind::WithSolution, std::nullopt, std::nullopt,
                                                GameShareFormat::Classic),
                        "for a friend");
  Settle();
  // Words before the link and a line break after it imitate a chat message: the link has to be
  // found inside the text.
  eng::Clipboard::SetText("Look: " + ReadAll(LastShared()) + "\n");

  // Another player's device: its own data folder and library.
  const eng::testing::ScratchDir otherData;
  // The first store must be closed before the other is opened, and OpenLibrary() comes last
  // because it loads from whichever store is open. The server stays the same, so the short id
  // still resolves.
  eng::PlayerPrefs::Close();
  eng::PlayerPrefs::Open(otherData / "prefs.sqlite");
  OpenLibrary();
  std::string text, error;
  ASSERT_TRUE(PlatformGameIO::TryReadClipboard(text, error)) << error;
  sharing->PasteClipboardToFolder("Tavrimel", "from a friend", text);
  Settle();
  // Drops the conf in memory so that the next load reads what was really written. The sharing
  // object still points to the dropped one and is not called again in this test.
  UserConf::ResetInstance();
  const StringStore& tree = conf().LoadUserGames();
  const auto stored = tree.Load("Tavrimel/from a friend");
  ASSERT_TRUE(stored) << panel->LastMessage();
  std::optional<Game> back;
  ASSERT_TRUE(GameRecordIo::TryDeserialize(*stored, back, error)) << error;
  EXPECT_EQ(back->t, solved.t);
  EXPECT_EQ(back->sol, solved.sol);  // the preferred kind of a solved game keeps its solution
  EXPECT_TRUE(stored->starts_with("http"));  // a "?g=" link under Base64Url
}

TEST_F(SharingTest, AQrCodeIsMadeFromAShortLinkAndCopiedAsAPicture) {
  // Target 13 differs from the play field's 9, so the stored record and the field's cannot be the
  // same game.
  conf().MyUserGames.Save("Tavrimel/stored", Classic(SimpleGame(13)));
  sharing->GenerateQrFromStoredFile("Tavrimel/stored", std::nullopt, GameSaveKind::TaskOnly);
  Settle();
  ASSERT_EQ(panel->qrShows, 1) << panel->LastMessage();
  EXPECT_TRUE(panel->qrUrl.starts_with(ShortLinkPrefix())) << panel->qrUrl;
  // Comparing the whole list also proves that the picture holds exactly one readable code.
  EXPECT_EQ(testing::ZbarDecode(*panel->qrTexture->image()), std::vector<std::string>{panel->qrUrl});
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Get("msg.qr_copied_clipboard"));

  // Shown in the overlay, it scans off the screen.
  {
    eng::UiSystem::Install();
    UserGamesQrOverlay overlay(nullptr);
    overlay.Show(panel->qrTexture, panel->qrUrl);
    // The overlay needs frames to reach the draw list that the headless backend captures below.
    harness.StepFrames(2);
    eng::HeadlessBackend backend({1080, 1920, 0});
    EXPECT_EQ(testing::ZbarDecode(backend.Capture(harness.engine().drawList())), std::vector<std::string>{panel->qrUrl});
  }

  // The clipboard names the captioned picture, which scans to the same link.
  const fs::path picture = eng::Clipboard::GetText();
  EXPECT_EQ(picture, eng::Application::temporaryCachePath() / "qr-clipboard" / "qr.png");
  const std::string bytes = ReadAll(picture);
  std::string error;
  const auto image = eng::DecodePNG({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 4096, error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(testing::ZbarDecode(*image), std::vector<std::string>{panel->qrUrl});

  // Offline there is no code at all, never one of the long link.
  Offline();
  sharing->GenerateQrFromField(std::nullopt, GameSaveKind::TaskOnly, false);
  Settle();
  // Still 1 from the stored game above: the failed shortening added no picture.
  EXPECT_EQ(panel->qrShows, 1);
  // rfind(prefix, 0) == 0 means "starts with". Formatting the message with an empty detail gives
  // that prefix, so the test does not depend on the wording of the network error.
  EXPECT_EQ(panel->LastMessage().rfind(HexLocalization::Format("msg.qr_shorten_failed_detail", {"detail", ""}), 0), 0u)
      << panel->LastMessage();

  // A link that already is short needs no server.
  sharing->BeginQrFromPayload(GameShareCodec::BuildShortShareUrl("AbCdEfGh"));
  EXPECT_EQ(panel->qrShows, 2);
  EXPECT_EQ(panel->qrUrl, GameShareCodec::BuildShortShareUrl("AbCdEfGh"));
}

TEST_F(SharingTest, ClipboardLinksResolveThroughTheServer) {
  struct Case {
    std::string name;
    std::string text;
    size_t games, lists;
    std::string message;  // the last one
  };
  const std::string pasted = HexLocalization::Get("msg.pasted_successfully");
  const std::string noGame = HexLocalization::Get("clipboard.no_zintola");
  // Cuts everything up to and including the '?', so the stored target is the bare "g=..." query.
  const std::string toGame = MakeShortLink(GameLink(SimpleGame()).substr(GameLink(SimpleGame()).find('?') + 1));
  // A target with a leading '?' and an escaped letter: %6F is "o", so the id must be decoded to
  // "welcome" before the list is asked for.
  const std::string toList = MakeShortLink("?gl=" + std::string("welc%6Fme"));
  const std::vector<Case> cases = {
      {"short link to a game", "see " + toGame, 1, 0, pasted},
      {"short link to a hosted list", toList, 0, 1, pasted},
      {"short link to something else", MakeShortLink("x=1"), 0, 0, noGame},
      {"unknown short link", GameShareCodec::BuildShortShareUrl("ZZZZZZZZ"), 0, 0, noGame},
      {"hosted list link", "https://www.quelmira.net/play?gl=welcome", 0, 1, pasted},
      {"unknown hosted list", "https://www.quelmira.net/play?gl=nothing", 0, 0, noGame},
      {"record text", Classic(SimpleGame()), 1, 0, pasted},
      {"no record", "hello", 0, 0, HexLocalization::Get("clipboard.no_zintola")},
  };
  // Games and lists are emptied for each case because the expected counts are per case; the
  // messages pile up and just the latest is compared.
  for (const Case& c : cases) {
    panel->games.clear();
    panel->lists.clear();
    sharing->HandlePastedGameJson(c.text);
    Settle();
    EXPECT_EQ(panel->games.size(), c.games) << c.name;
    EXPECT_EQ(panel->lists.size(), c.lists) << c.name;
    EXPECT_EQ(panel->LastMessage(), c.message) << c.name;
  }

  // With a short id and a list id in one text only the short id counts.
  server.Hooks().ClearRequests();
  panel->games.clear();
  sharing->HandlePastedGameJson(toGame + "&gl=welcome");
  Settle();
  EXPECT_EQ(panel->games.size(), 1u);
  EXPECT_TRUE(Logged("/game-lists/welcome").empty());
}

// A resolution that answers after the library closed leaves the game being played alone.
TEST_F(SharingTest, ALateResolutionDoesNotReplaceTheGameBeingPlayed) {
  const std::string link = MakeShortLink(GameLink(SimpleGame()).substr(GameLink(SimpleGame()).find('?') + 1));
  sharing->HandlePastedGameJson(link);
  // No frame has run since the call, so the request is still open and the panel is sure to close
  // before the answer arrives.
  EXPECT_EQ(sharing->PendingRoutines(), 1);
  panel->open = false;
  Settle();
  EXPECT_TRUE(panel->games.empty());
  EXPECT_NE(panel->LastMessage(), HexLocalization::Get("msg.pasted_successfully"));

  // Nor does one whose library is gone altogether.
  sharing->HandlePastedGameJson(link);
  sharing.reset();
  // With the sharing object gone there is no pending count to wait on, so a fixed 30 frames give
  // the late answer time to arrive. The routine holds its core weakly and must drop the answer.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_TRUE(panel->games.empty());
}

TEST_F(SharingTest, PastedRecordsAreStoredInTheShareFormat) {
  SetFormat(GameShareFormat::Base64Url);
  GameList list;
  list.games = {SimpleGame(9), SimpleGame(10)};
  // None of the three texts names a server record, so each paste is complete when its call returns
  // and no Settle() is needed.
  sharing->PasteClipboardToFolder("Tavrimel", "list", list.ToJson());
  sharing->PasteClipboardToFolder("Tavrimel", "game", Classic(SimpleGame()));
  sharing->PasteClipboardToFolder("Tavrimel", "bad", "not a record");
  // A list stays JSON even under Base64Url, while the game below becomes a link. A missing record
  // reads as "" and fails the check.
  EXPECT_TRUE(GameList::LooksLikeListJson(conf().MyUserGames.Load("Tavrimel/list").value_or("")));
  EXPECT_NE(conf().MyUserGames.Load("Tavrimel/game").value_or("").find("?g="), std::string::npos);
  EXPECT_FALSE(conf().MyUserGames.Load("Tavrimel/bad"));
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Get("clipboard.no_zintola"));
}

TEST_F(SharingTest, StoredRecordsAreSharedWithTheFormsMessage) {
  Game game = SimpleGame();
  conf().MyUserGames.Save("Tavrimel/one", Classic(game));
  GameList list;
  list.games = {SimpleGame(9)};
  list.msg = "Stored list";
  conf().MyUserGames.Save("Tavrimel/two", list.ToJson());

  // An empty message differs from std::nullopt: it stands for a field the player has cleared, and
  // so takes the stored "Shared" off the game.
  sharing->ShareStoredGame("Tavrimel/one", "", GameSaveKind::TaskOnly);
  EXPECT_EQ(LastShared().filename(), "one.quelmira.json") << panel->LastMessage();
  std::optional<Game> back;
  std::string error;
  ASSERT_TRUE(GameRecordIo::TryDeserialize(ReadAll(LastShared()), back, error));
  EXPECT_FALSE(back->msg);  // an emptied message field removes it

  sharing->ShareStoredGame("Tavrimel/two", "", GameSaveKind::TaskOnly);
  std::optional<GameList> listBack;
  ASSERT_TRUE(GameRecordIo::TryDeserializeList(ReadAll(LastShared()), listBack, error));
  EXPECT_EQ(listBack->msg, "Stored list");  // a list keeps its own

  panel->messages.clear();
  sharing->ShareStoredGame("Tavrimel/missing", "", GameSaveKind::TaskOnly);
  sharing->GenerateQrFromStoredFile("Tavrimel/missing", "", GameSaveKind::WithSolution);
  // One message for each of the two failed calls: a missing record is reported once, whether it
  // was to be shared or turned into a QR code.
  EXPECT_EQ(panel->messages.size(), 2u);
  // The kind asked for becomes the panel's selection even though the record could not be loaded.
  EXPECT_EQ(presenter->SelectedSaveKind, GameSaveKind::WithSolution);
}

TEST_F(SharingTest, FailuresAreReportedAndLoseNothing) {
  // Nothing to serialize.
  panel->OpenFor(std::nullopt);
  sharing->ShareFieldContent(std::nullopt, GameSaveKind::TaskOnly, false);
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Get("msg.nothing_to_share_no_serializer"));
  sharing->GenerateQrFromField(std::nullopt, GameSaveKind::TaskOnly, false);
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Get("msg.nothing_to_share_no_serializer"));
  sharing->SharePayload("", "x");
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Get("msg.nothing_to_share_empty"));

  // The shared-games folder cannot be made.
  std::ofstream(dataDir / "SharedGames") << "a file in the way";
  sharing->SharePayloadImmediate(Classic(SimpleGame()), "x");
  EXPECT_EQ(panel->LastMessage().rfind(HexLocalization::Format("msg.share_failed", {"detail", ""}), 0), 0u)
      << panel->LastMessage();
  // Removed so that the next share can create the folder and reach the step that hands the file
  // over.
  fs::remove(dataDir / "SharedGames");

  // The file manager cannot be reached: the record goes to the clipboard as text instead.
  eng::FileReveal::SetInjectedFailure("no file manager");
  sharing->SharePayloadImmediate(Classic(SimpleGame()), "x");
  EXPECT_EQ(eng::Clipboard::GetText(), Classic(SimpleGame()));
  // The same message as for a normal share: the fallback to the clipboard counts as success.
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Format("msg.choose_app_share", {"filename", "x.quelmira.json"}));

  // Without a routine host nothing reaches the server.
  UserGamesSharing alone(*panel, static_cast<eng::Component*>(nullptr), nullptr);
  // With no routine host the refusal comes within the call and carries no network detail, unlike
  // the offline case of the QR test.
  alone.BeginQrFromPayload(Classic(SimpleGame()));
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Get("msg.qr_shorten_failed"));
  alone.HandlePastedGameJson("https://www.quelmira.net/play?s=AbCdEfGh");
  EXPECT_EQ(panel->LastMessage(), HexLocalization::Get("clipboard.no_zintola"));
  EXPECT_EQ(alone.GetShareFormat(), GameShareFormat::Classic);
}

// What the server's store holds for a game id: the task, the solution, the best value and the solves.
std::vector<std::string> ArchiveRow(const fs::path& database, const std::string& gameId) {
  sqlite3* db = nullptr;
  std::vector<std::string> row;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT task, solution, best_value, solves FROM archive WHERE game_id = ?1", -1, &q, nullptr);
    sqlite3_bind_text(q, 1, gameId.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q) == SQLITE_ROW) {
      for (int i = 0; i < 4; ++i) row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, i)));
    }
    // The statement must be finalized before the close below, because sqlite3_close refuses a
    // connection with open statements. The close also runs after a failed open, where SQLite may
    // still have handed out a handle.
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return row;
}

TEST_F(SharingTest, ASolvedGameReachesTheServersArchive) {
  Game game = SimpleGame();
  game.sol = GameEntries{{3, 5, 2}, {4, 5, 7}, {4, 6, 9}};
  // Through the seam the rules engine calls when a game is won.
  RecordsRuntime records;
  // Posts the same game twice, with the values 12 and then 7. Both must land in one row, which is
  // why the solve count below is "2".
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(RunToEnd(records.PostSolveRoutine(game, 12 - 5 * i)));
  EXPECT_FALSE(harness.log().Contains(eng::LogLevel::Warning, "GameArchiveClient"));
  // The id is computed from the task and the given entries alone. The row is found under it
  // although the posted game also had a message and a solution, so neither may affect the id.
  Game task;
  task.t = game.t;
  task.s = game.s;
  const auto row = ArchiveRow(server.DataDir() / "quelmira-server.db", GamePayload::ComputeGameId(task));
  ASSERT_EQ(row.size(), 4u);
  // Compared as parsed JSON, so spacing and key order in the stored text do not matter.
  EXPECT_EQ(nlohmann::json::parse(row[0]), nlohmann::json::parse(R"({"t":[[4,6,9]],"s":[[3,5,2],[4,5,7]]})"));
  EXPECT_EQ(nlohmann::json::parse(row[1]), nlohmann::json::parse("[[3,5,2],[4,5,7],[4,6,9]]"));
  EXPECT_EQ(row[3], "2");

  // A server that refuses is only logged.
  server.Hooks().Script("POST", "/api/v1/games/archive/solve", testing::ScriptedReply::Answer(500, R"({"detail":"down"})"));
  // The routine must still run to its end on status 500. The check before the first lookup showed
  // no such warning, so the one found below comes from this call.
  ASSERT_TRUE(RunToEnd(GameArchiveClient::PostSolveRoutine(game, 1)));
  EXPECT_TRUE(harness.log().Contains(eng::LogLevel::Warning, "GameArchiveClient: archive upsert failed status=500"));
}

TEST(NativeFileShare, FailuresSayWhy) {
  const eng::testing::ScratchDir dir;
  // There is no fixture here, so the state shared by the process is reset by hand at both ends.
  eng::FileReveal::Reset();
  // Opening and closing the stream leaves a file of zero bytes: it exists, so it passes the "File
  // not found" check and fails later.
  std::ofstream(dir / "empty.txt").close();
  std::ofstream(dir / "full.txt") << "https://www.quelmira.net/play?s=AbCdEfGh";
  struct Case {
    std::string path;
    std::string failure;  // injected into the file manager
    bool shared;
    std::string lastError;
  };
  // The order counts. The first success follows two failures and expects an empty LastError, so
  // success must clear it. With a broken file manager the full file still succeeds through the
  // clipboard, but the empty one has nothing to copy.
  const std::vector<Case> cases = {
      {"", "", false, "Empty file path"},
      {(dir / "missing.txt").string(), "", false, "File not found"},
      {(dir / "full.txt").string(), "", true, ""},
      {(dir / "full.txt").string(), "broken", true, ""},  // its text went to the clipboard
      {(dir / "empty.txt").string(), "broken", false, "File is empty"},
  };
  eng::Log::SetQuiet(true);
  for (const Case& c : cases) {
    eng::FileReveal::SetInjectedFailure(c.failure);
    EXPECT_EQ(NativeFileShare::TryShareFile(c.path), c.shared) << c.path;
    EXPECT_EQ(NativeFileShare::LastError, c.lastError) << c.path;
  }
  eng::Log::SetQuiet(false);
  // The empty file came last, so this also proves that a failed share leaves the clipboard alone.
  EXPECT_EQ(eng::Clipboard::GetText(), "https://www.quelmira.net/play?s=AbCdEfGh");
  eng::FileReveal::Reset();
}

TEST(PlatformGameIO, ClipboardTextIsTrimmedOrRefusedWithAReason) {
  struct Case {
    std::string text;
    bool refused;
    bool ok;
    std::string result;  // the text, or the error's key
  };
  // Text of blanks alone counts as empty after trimming, a refused read is reported whatever the
  // text is, and the last text is one byte over the limit.
  const std::vector<Case> cases = {
      {"  https://x?s=1 \n", false, true, "https://x?s=1"},
      {" \t\n", false, false, "clipboard.empty"},
      {"", false, false, "clipboard.empty"},
      {"anything", true, false, "io.clipboard_denied"},
      {std::string(PlatformGameIO::MaxClipboardBytes + 1, 'a'), false, false, "clipboard.not_valid"},
  };
  eng::Log::SetQuiet(true);
  for (const Case& c : cases) {
    eng::Clipboard::SetText(c.text);
    // Set for every case, so the refusal of one does not carry over to the next.
    eng::Clipboard::SetMemoryReadRefused(c.refused);
    std::string text, error;
    EXPECT_EQ(PlatformGameIO::TryReadClipboard(text, error), c.ok) << c.result;
    // On success the trimmed text is compared, on failure the localized message for the case's
    // key.
    EXPECT_EQ(c.ok ? text : error, c.ok ? c.result : HexLocalization::Get(c.result));
  }
  eng::Clipboard::SetMemoryReadRefused(false);
  eng::Log::SetQuiet(false);
  EXPECT_FALSE(PlatformGameIO::CopyImageToClipboard({}));
}

}  // namespace
}  // namespace qm
