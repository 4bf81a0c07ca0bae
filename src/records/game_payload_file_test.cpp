/*
 * Covers the export of record texts to files and the posting of solved games to the archive. The
 * file tests work in a scratch folder and compare names and bytes on disk. The archive tests
 * compare the request body as text, then run the routine inside the harness with a recording
 * server client in place of the real one. That client answers with a failure, so one post
 * exercises both the request and the logging.
 */
#include "src/records/game_payload_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "src/foundation/online_services.h"
#include "src/records/game_archive_client.h"
#include "src/records/game_payload.h"
#include "testing/engine/scratch_dir_testing.h"
#include "testing/harness.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes untouched, so a byte-order mark or changed line end would show up in
// the comparison.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GamePayloadFile, ExtensionFollowsTheContent) {
  struct Case {
    std::string content;
    std::string_view extension;
  };
  // Four letters are enough: "Http" counts as a link, while "htt" falls back to the JSON
  // extension, as does an empty text.
  for (const Case& c : std::vector<Case>{{"https://www.quelmira.net/play?g=abc", ".txt"},
                                         {"  \nHTTP://X", ".txt"},
                                         {"Http", ".txt"},
                                         {"{\"t\":[]}", ".quelmira.json"},
                                         {"htt", ".quelmira.json"},
                                         {"", ".quelmira.json"}}) {
    EXPECT_EQ(GamePayloadFile::GetExportExtension(c.content), c.extension) << c.content;
  }
}

TEST(GamePayloadFile, NamesCannotLeaveTheFolderOrCarryControlCharacters) {
  struct Case {
    std::string name;
    std::optional<std::string> sanitized;
  };
  const std::string hundred(100, 'n');
  // The NUL case passes its length, 8, because a plain literal would end at the NUL. In the last
  // long name the first "é" is the 80th character and is kept whole; the second is cut.
  const std::vector<Case> cases = {
      {"  my game ", "my game"},
      {"a/b\\c", "a_b_c"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {std::string("nul\0here", 8), "nulhere"},
      {"bell\a esc\x1b[31m tab\tdel\x7f", "bell esc[31m tabdel"},
      {hundred, std::string(80, 'n')},
      {std::string(79, 'x') + "\xC3\xA9\xC3\xA9", std::string(79, 'x') + "\xC3\xA9"},  // whole characters only
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(GamePayloadFile::SanitizeName(c.name), c.sanitized) << c.name;
}

TEST(GamePayloadFile, ExportWritesTheTextUnderTheSanitizedNameAndReplacesIt) {
  const eng::testing::ScratchDir dir;
  const std::string base = dir.path().string();
  EXPECT_EQ(GamePayloadFile::GetShareFolderPath(base), dir / "SharedGames");

  const fs::path first = GamePayloadFile::ExportPayloadJsonToShareFolder("{\"a\":1}", "x/y", base);
  EXPECT_EQ(first, dir / "SharedGames" / "x_y.quelmira.json");
  // The same base name with a link as content gets another extension, so this file stands beside
  // the first and does not replace it.
  const fs::path second = GamePayloadFile::ExportPayloadJsonToShareFolder("https://l?g=é", "x/y", base);
  EXPECT_EQ(second.filename(), "x_y.txt");
  EXPECT_EQ(ReadAll(second), "https://l?g=é");  // as written, no byte-order mark
  // The returned path equals the first one, and the read below shows the new text alone.
  EXPECT_EQ(GamePayloadFile::ExportPayloadJsonToShareFolder("{\"a\":2}", "x/y", base), first);
  EXPECT_EQ(ReadAll(first), "{\"a\":2}");

  // No name, or nothing left of one: the local time.
  for (const char* name : {"", "\x01\x02"}) {
    // "\x01\x02" is not blank, but sanitising leaves nothing of it, so it takes the same
    // time-based name as the empty string.
    const fs::path timed = GamePayloadFile::ExportPayloadJsonToShareFolder("{}", name, base);
    EXPECT_TRUE(std::regex_match(timed.filename().string(), std::regex(R"(\d{8}_\d{6}\.quelmira\.json)")))
        << timed;
  }

  EXPECT_THROW(GamePayloadFile::ExportPayloadJsonToShareFolder(" ", "x", base), std::invalid_argument);
  // The text is valid here, so the exception comes from the empty path.
  EXPECT_THROW(GamePayloadFile::ExportPayloadJsonToFile("{}", ""), std::invalid_argument);
  // A file where the folder should be.
  std::ofstream(dir / "blocked") << "x";
  // "SharedGames" cannot be created below a regular file; the error code of create_directories is
  // turned into the std::runtime_error.
  EXPECT_THROW(GamePayloadFile::ExportPayloadJsonToShareFolder("{}", "x", (dir / "blocked").string()),
               std::runtime_error);
}

// One solved game whose cells stay the same whatever the representation, so two bodies differ just
// by how values are written. The target value 9 reads "1001" in binary.
Game Solved(std::string representation) {
  Game game;
  game.t = {{4, 6, 9}};
  game.s = {{3, 5, 2}, {4, 5, 7}};
  game.sol = GameEntries{{3, 5, 2}, {4, 5, 7}, {4, 6, 9}};
  game.r = std::move(representation);
  return game;
}

TEST(GameArchiveClient, TheBodyCarriesTheDecimalIdAndTheGamesOwnCells) {
  const Game decimalGame = Solved("10");
  const Game binaryGame = Solved("2");
  const std::string decimal = GameArchiveClient::BuildSolveRequestJson(&decimalGame, 17);
  Game taskOnly;
  taskOnly.t = Solved("10").t;
  taskOnly.s = Solved("10").s;
  // Cells in the body keep the game's own spacing, "[4, 6, 9]", so the expected text has it too.
  EXPECT_EQ(decimal, "{\"game_id\":\"" + GamePayload::ComputeGameId(taskOnly) +
                         "\",\"task\":{\"t\":[[4, 6, 9]],\"s\":[[3, 5, 2], [4, 5, 7]]},\"solution\":{\"sol\":[[3, 5, 2], "
                         "[4, 5, 7], [4, 6, 9]]},\"solution_value\":17}");
  const std::string binary = GameArchiveClient::BuildSolveRequestJson(&binaryGame, -3);
  // The first 60 characters are the 12 of the opening {"game_id":" and 48 of the 50 in the id.
  // They agree although ComputeGameId includes the representation, so the id must come from the
  // decimal form of the task.
  EXPECT_EQ(binary.substr(0, 60), decimal.substr(0, 60));  // the same id
  EXPECT_NE(binary.find("\"1001\""), std::string::npos) << binary;
  // A negative solution value, here -3, is sent as 0.
  EXPECT_NE(binary.find("\"solution_value\":0}"), std::string::npos);
  EXPECT_THROW(GameArchiveClient::BuildSolveRequestJson(nullptr, 1), std::invalid_argument);
  EXPECT_EQ(GameArchiveClient::SolvePath(), "/games/archive/solve?app=quelmira");
}

class Host final : public eng::Component {};

// Records the posts that reach the server client.
class PostRecorder final : public OnlineServices {
 public:
  // The co_return makes this a coroutine, as the Routine return type needs, though it never
  // suspends.
  eng::Routine PostJson(std::string path, std::string body, std::function<void(ApiResult)> onComplete,
                        bool useAuth) override {
    posts.push_back({path, body, useAuth});
    // The callback runs at once with a 503, which leads to the warning checked at the end of the
    // test.
    if (onComplete) onComplete(ApiResult{false, 503, "{}", "busy"});
    co_return;
  }
  struct Post {
    std::string path, body;
    bool useAuth;
  };
  std::vector<Post> posts;
};

TEST(GameArchiveClient, OnlySolvedGamesArePostedAndFailuresOnlyLogged) {
  qm::testing::Harness harness;
  PostRecorder online;
  // The installed client is shared by the whole process, so it has to be in place before a routine
  // starts.
  OnlineServices::Install(&online);
  auto* host = eng::GameObject::Create("Host")->AddComponent<Host>();
  Game noSolution = Solved("10");
  noSolution.sol = GameEntries{};
  Game noSources = Solved("10");
  noSources.s.clear();
  // Three ways to be unfit for posting: a solution that is present but empty, no sources, and a
  // game with nothing at all.
  for (const Game& game : {noSolution, noSources, Game()}) host->StartRoutine(GameArchiveClient::PostSolveRoutine(game, 5));
  harness.Step();
  EXPECT_TRUE(online.posts.empty());

  host->StartRoutine(GameArchiveClient::PostSolveRoutine(Solved("10"), 5));
  harness.Step();
  ASSERT_EQ(online.posts.size(), 1u);
  EXPECT_EQ(online.posts[0].path, "/games/archive/solve?app=quelmira");
  // The archive post goes out without authentication.
  EXPECT_FALSE(online.posts[0].useAuth);
  EXPECT_TRUE(harness.log().Contains(eng::LogLevel::Warning, "GameArchiveClient: archive upsert failed status=503 detail=busy"));
  // The recorder lives on this stack frame, so the global pointer is taken back before it is
  // destroyed.
  OnlineServices::Install(nullptr);
}

}  // namespace
}  // namespace qm
