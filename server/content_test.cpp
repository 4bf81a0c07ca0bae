/*
 * Checks the content loader against the content folder of the repository and against small
 * temporary folders with one fault each. The fixture writes a minimal valid folder, a case
 * overwrites or adds one file, and the text of the loader's exception is searched for a phrase
 * that points at the fault. Each case builds its own fixture, so one fault cannot leak into the
 * next case.
 */
#include "server/content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace qm::server {
namespace {

namespace fs = std::filesystem;

TEST(Content, TheRepositoryContentLoads) {
  const Content content = Content::Load(QM_SERVER_CONTENT_DIR);
  EXPECT_GE(content.collectibles.size(), 3u);
  EXPECT_GE(content.tournaments.size(), 2u);
  for (const auto& t : content.tournaments) {
    EXPECT_NE(content.FindCollectible(t.prizeCode), nullptr) << t.code;
  }
  for (const char* lang : {"en", "de", "it", "ru", "fr", "es"}) {
    EXPECT_TRUE(content.tutorials.count({"START", lang})) << lang;
  }
  EXPECT_TRUE(content.gameLists.count("welcome"));
}

// A small valid content folder that a case then breaks.
struct ContentFolder {
  ContentFolder() {
    static int counter = 0;
    // The process id keeps parallel test runs apart, the counter keeps folders within one run
    // apart. The remove_all below clears what an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("qm_server_content_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "collectibles");
    Write("collectibles.json", R"({"items":[{"code":"star","name":"Star","rating":1}]})");
    // Only the eight signature bytes are real PNG; the baseline case still expects this folder to
    // load.
    Write("collectibles/star.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    Write("tournaments.json",
          R"({"items":[{"id":1,"code":"d","name":"D","period_kind":"daily","complexity_level":1,"games_total":3,"prize_collectible_code":"star"}]})");
  }
  ~ContentFolder() { fs::remove_all(dir_); }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative, std::ios::binary) << text;
  }
  // Returns the text of the runtime_error, or an empty string when loading succeeds. Other
  // exception types pass through and fail the test.
  std::string LoadError() {
    try {
      Content::Load(dir_);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return {};
  }
  fs::path dir_;
};

TEST(BrokenContent, NamesTheFileAndTheFault) {
  // The untouched folder must load, or the cases below could pass on a fault of the fixture
  // itself.
  EXPECT_EQ(ContentFolder().LoadError(), "");
  struct Case {
    const char* file;
    std::string text;
    const char* mentions;
  };
  const Case cases[] = {
      {"collectibles.json", "{", "collectibles.json"},
      {"collectibles.json", R"({"items":[{"code":"Star","name":"S","rating":1}]})", "lower-case"},
      {"collectibles.json", R"({"items":[{"code":"moon","name":"M","rating":1}]})", "moon.png"},
      {"collectibles/star.png", "GIF89a", "not a PNG"},
      {"tournaments.json", R"({"items":[{"id":1,"code":"d","name":"D","period_kind":"monthly","complexity_level":1,"games_total":3,"prize_collectible_code":"star"}]})", "period_kind"},
      {"tournaments.json", R"({"items":[{"id":1,"code":"d","name":"D","period_kind":"daily","complexity_level":1,"games_total":3,"prize_collectible_code":"moon"}]})", "unknown prize"},
      {"tournaments.json", R"({"items":[{"id":1}]})", "\"code\""},
      {"game-lists/empty.json", R"({"games":[]})", "1 to 30 games"},
      {"tutorials/START/en.json", R"({"not":"an array"})", "JSON array"},
  };
  for (const auto& c : cases) {
    ContentFolder fresh;
    fresh.Write(c.file, c.text);
    const std::string error = fresh.LoadError();
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.file << ": " << error;
  }
}

}  // namespace
}  // namespace qm::server
