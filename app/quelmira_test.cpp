// Runs the real program.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/player_prefs.h"
#include "src/foundation/installation_services.h"
#include "src/records/game_record_io.h"
#include "src/records/game_share_codec.h"
#include "testing/engine/scratch_dir_testing.h"
#include "testing/server/test_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string errors;
};

class QuelmiraProgram : public ::testing::Test {
 protected:
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), QM_QUELMIRA_EXE);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = (dir_ / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome outcome;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    std::ifstream in(errPath);
    outcome.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return outcome;
  }

  eng::testing::ScratchDir dir_;
};

// The game server the program's first runs talk to.
const qm::testing::TestServer& FirstRunServer() {
  static const qm::testing::TestServer server;
  return server;
}

// A data folder as a first run leaves it: the language was chosen, the device agreement accepted,
// the player named on `server` (which the program then talks to) and the tutorial seen, so the
// board follows start-up.
std::string AfterFirstRun(const fs::path& dataDir, const qm::testing::TestServer& server = FirstRunServer()) {
  fs::create_directories(dataDir);
  std::ofstream(dataDir / "vestro_api.txt") << "API_BASE_URL=" << server.ApiBaseUrl() << "\n";
  eng::PlayerPrefs::Open(dataDir / "prefs.sqlite");
  eng::PlayerPrefs::SetInt(qm::FirstRunLanguageService::SelectedKey, 1);
  eng::PlayerPrefs::SetInt(qm::TutorialService::CompletedKey, 1);
  eng::PlayerPrefs::SetString(qm::DeviceAgreementService::VersionKey, qm::DeviceAgreementService::CurrentVersion);
  // One player in every run, so the name on the upper menu is the same in every picture.
  eng::PlayerPrefs::SetString(qm::AnonymousUserService::InstallationIdKey, "00000000000000000000000000000042");
  const std::string id = qm::AnonymousUserService::EnsureInstallationId();
  qm::testing::ApiClient(server).Call("POST", "/anonymous/register?app=quelmira",
                                      R"({"installation_id":")" + id + R"(","short_name":"Tester"})");
  qm::AnonymousUserService::ApplyRegistration("Tester", "Tester");
  eng::PlayerPrefs::Save();
  eng::PlayerPrefs::Close();
  return dataDir.string();
}

// Frames at 1/60 s past the curtain (4.5 s) and the connectivity probe (2.5 s), so the board shows.
constexpr const char* kPastStartup = "450";

TEST_F(QuelmiraProgram, HeadlessScreenshotHasTheRequestedSizeAndTheBoard) {
  const fs::path png = dir_ / "x.png";
  const Outcome outcome = Run({"--headless", "--frames", kPastStartup, "--screenshot", png.string(), "--size", "300x500",
                               "--data-dir", AfterFirstRun(dir_ / "data")});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;

  SDL_Surface* loaded = IMG_Load(png.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 300);
  EXPECT_EQ(rgba->h, 500);
  // The middle of the screen is the board, not the draw list's default clear colour.
  const auto* px = static_cast<const uint8_t*>(rgba->pixels) + 250 * rgba->pitch + 150 * 4;
  EXPECT_FALSE(px[0] == 26 && px[1] == 26 && px[2] == 31);
  EXPECT_EQ(px[3], 255);
  SDL_FreeSurface(rgba);
}

TEST_F(QuelmiraProgram, BadFlagsPrintUsageAndExitWithTwo) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--no-such-flag"}, {"--frames", "many"},
                                               {"--size", "300"}, {"--headless", "--seed"},
                                               {"--headless", "--screenshot", "x.jpg"}}) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2) << args.front();
    EXPECT_NE(outcome.errors.find("usage: quelmira"), std::string::npos) << outcome.errors;
  }
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(QuelmiraProgram, FreshStartsDealDifferentGamesAndASeedRepeatsOne) {
  std::set<std::string> unseeded, seeded;
  for (int i = 0; i < 3; ++i) {
    for (const bool withSeed : {false, true}) {
      const fs::path png = dir_ / ("start" + std::to_string(i) + (withSeed ? "s" : "") + ".png");
      std::vector<std::string> args = {"--headless", "--frames", kPastStartup, "--size", "200x360", "--screenshot",
                                       png.string(), "--data-dir", AfterFirstRun(dir_ / ("data" + png.stem().string()))};
      if (withSeed) args.insert(args.end(), {"--seed", "99"});
      ASSERT_EQ(Run(args).exitCode, 0);
      (withSeed ? seeded : unseeded).insert(ReadFile(png));
    }
  }
  EXPECT_GT(unseeded.size(), 1u);
  EXPECT_EQ(seeded.size(), 1u);
}

// A game link that opened the app is the first game, whatever the seed; a link that does not read
// leaves the usual generated game.
TEST_F(QuelmiraProgram, TheOpeningLinkIsTheFirstGame) {
  qm::Game game;
  game.t = {{4, 6, 9}};
  game.s = {{3, 5, 2}, {4, 5, 7}};
  game.msg = "From a link";
  const std::string link = qm::GameRecordIo::Serialize(game, qm::GameSaveKind::TaskOnly, std::nullopt, std::nullopt,
                                                       qm::GameShareFormat::Base64Url);
  const auto shot = [&](const std::string& name, const std::string& seed, const std::string& url) {
    const fs::path png = dir_ / (name + ".png");
    std::vector<std::string> args = {"--headless", "--frames", kPastStartup, "--size", "200x360", "--screenshot", png.string(),
                                     "--data-dir", AfterFirstRun(dir_ / ("data" + name)), "--seed", seed};
    if (!url.empty()) args.insert(args.end(), {"--open", url});
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    return ReadFile(png);
  };
  const std::string linked = shot("linked1", "1", link);
  EXPECT_EQ(shot("linked2", "2", link), linked);
  EXPECT_NE(shot("generated", "1", ""), linked);
  EXPECT_EQ(shot("broken", "1", link.substr(0, link.size() - 5) + "@@"), shot("generated2", "1", ""));

  // A solved game opens showing its solution.
  game.sol = qm::GameEntries{{3, 5, 2}, {4, 5, 7}, {4, 6, 9}};
  const std::string solvedLink = qm::GameRecordIo::Serialize(game, qm::GameSaveKind::WithSolution, std::nullopt,
                                                             std::nullopt, qm::GameShareFormat::Base64Url);
  EXPECT_NE(shot("solved", "1", solvedLink), linked);
}

// Every kind of opening link starts with its game: a short link and a hosted list through the
// game server, a list by its first game.
TEST_F(QuelmiraProgram, EachKindOfOpeningLinkStartsWithItsGame) {
  qm::testing::TestServer server;
  const qm::testing::ApiClient api(server);
  std::string errors;
  // Lists wait for their session and the server's answers, so their pictures are taken later.
  const auto shot = [&](const std::string& name, const std::string& url, const char* frames = kPastStartup) {
    const std::string data = AfterFirstRun(dir_ / ("data" + name), server);
    const fs::path png = dir_ / (name + ".png");
    const Outcome outcome = Run({"--headless", "--frames", frames, "--size", "200x360", "--screenshot", png.string(),
                                 "--data-dir", data, "--seed", "3", "--open", url});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    errors = outcome.errors;
    return ReadFile(png);
  };
  const auto link = [](const qm::Game& game) {
    return qm::GameRecordIo::Serialize(game, qm::GameSaveKind::TaskOnly, std::nullopt, std::nullopt,
                                       qm::GameShareFormat::Base64Url);
  };
  qm::Game game;
  game.t = {{4, 6, 9}};
  game.s = {{3, 5, 2}, {4, 5, 7}};
  const std::string direct = shot("game", link(game));

  const std::string target = link(game).substr(link(game).find('?') + 1);
  const auto made = api.Call("POST", "/url-shorts?app=quelmira", nlohmann::json{{"target", target}}.dump());
  ASSERT_EQ(made.status, 201) << made.body;
  EXPECT_EQ(shot("short", qm::GameShareCodec::BuildShortShareUrl(made.json.value("short_id", ""))), direct);

  // A list is played in the list session from its first game, whatever follows it.
  const auto listLink = [](const qm::GameList& list) {
    return qm::GameRecordIo::SerializeList(list, qm::GameShareFormat::Base64Url);
  };
  qm::GameList list;
  list.games = {game, qm::Game(game)};
  list.games[1].t = {{4, 6, 12}};
  constexpr const char* kSettled = "900";
  const std::string listed = shot("list", listLink(list), kSettled);
  list.games[1].t = {{4, 6, 15}};
  EXPECT_EQ(shot("list2", listLink(list), kSettled), listed);
  std::swap(list.games[0], list.games[1]);
  EXPECT_NE(shot("list3", listLink(list), kSettled), listed);

  // The hosted list "welcome" of the server's content plays as that list given by a link would.
  std::optional<qm::GameList> welcome;
  std::string error;
  ASSERT_TRUE(qm::GameList::TryParse(
      R"({"msg":"Welcome: three short chains to start with","games":[{"t":[[4,5,8]],"s":[[0,5,1],[1,5,2]]},)"
      R"({"t":[[3,6,11]],"s":[[3,2,1],[3,3,3]]},{"t":[[5,3,18]],"s":[[2,0,2],[3,1,3]],"msg":"A diagonal multiplies"}]})",
      welcome, error))
      << error;
  const std::string hosted = shot("hosted", "https://www.quelmira.net/play?gl=welcome", kSettled);
  EXPECT_EQ(hosted, shot("welcome", listLink(*welcome), kSettled));
  EXPECT_NE(hosted, direct);

  // Links the server does not know start the usual game and say why in the log.
  const std::string generated = shot("unknown-list", "https://www.quelmira.net/play?gl=nothing");
  EXPECT_NE(errors.find("Hosted game list fetch failed: "), std::string::npos) << errors;
  EXPECT_EQ(shot("unknown-short", qm::GameShareCodec::BuildShortShareUrl("ZZZZZZZZ")), generated);
  EXPECT_NE(errors.find("URL short fetch failed: "), std::string::npos) << errors;
  EXPECT_NE(generated, direct);
}

// Button and body text scale with the density (dpi / 160, within 1.5 .. 3, fonts capped at 56).
TEST_F(QuelmiraProgram, TheDensityScalesTheText) {
  std::vector<std::string> shots;
  for (const char* dpi : {"120", "480", "640"}) {
    const fs::path png = dir_ / (std::string("dpi") + dpi + ".png");
    ASSERT_EQ(Run({"--headless", "--frames", kPastStartup, "--seed", "5", "--dpi", dpi, "--screenshot", png.string(),
                   "--data-dir", AfterFirstRun(dir_ / (std::string("data") + dpi))})
                  .exitCode,
              0);
    shots.push_back(ReadFile(png));
  }
  EXPECT_NE(shots[0], shots[1]);
  EXPECT_EQ(shots[1], shots[2]);  // both at the largest scale
}

// Without a display SDL would fall back to a driver that shows nothing, and the game would run
// unseen for ever; the program stops and points to --headless instead.
TEST_F(QuelmiraProgram, NoDisplayStopsWithAPointerToHeadless) {
  const std::vector<std::string> cleared = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const std::string& name : cleared) {
    if (const char* value = std::getenv(name.c_str())) saved.emplace_back(name, value);
    unsetenv(name.c_str());
  }
  const Outcome outcome = Run({"--frames", "3", "--data-dir", (dir_ / "data").string()});
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  if (outcome.exitCode == 0) GTEST_SKIP() << "this machine has a display SDL can open without one named";
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errors.find("--headless"), std::string::npos) << outcome.errors;
}

TEST_F(QuelmiraProgram, UnwritableScreenshotFails) {
  const Outcome outcome = Run({"--headless", "--screenshot", (dir_ / "missing" / "x.png").string(), "--data-dir",
                               (dir_ / "data").string()});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errors.find("cannot write"), std::string::npos) << outcome.errors;
}

}  // namespace
