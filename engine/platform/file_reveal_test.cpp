/*
 * Tests revealing a file both without a desktop, where requests are only recorded, and with
 * desktop services switched on. For the latter, PATH is changed so that xdg-open is either a small
 * script that writes down its arguments or cannot be found. PATH and the desktop flag are
 * process-wide, so each test puts them back before its first assertion on the outcome.
 */
#include "engine/platform/file_reveal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "testing/engine/scratch_dir_testing.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

TEST(FileReveal, HeadlessRunsOnlyRecordAndMissingFilesFail) {
  const testing::ScratchDir dir;
  FileReveal::Reset();
  std::ofstream(dir / "game.txt") << "x";
  std::string error;
  EXPECT_TRUE(FileReveal::RevealInFolder(dir / "game.txt", error)) << error;
  EXPECT_EQ(FileReveal::revealedFiles(), std::vector<fs::path>{dir / "game.txt"});
  EXPECT_FALSE(FileReveal::RevealInFolder(dir / "missing.txt", error));
  EXPECT_EQ(error, "File not found");
  EXPECT_FALSE(FileReveal::RevealInFolder(dir.path(), error));  // a folder is no file
  // The file exists and was accepted above, so the failure can only come from the injected reason.
  FileReveal::SetInjectedFailure("no file manager");
  EXPECT_FALSE(FileReveal::RevealInFolder(dir / "game.txt", error));
  EXPECT_EQ(error, "no file manager");
  FileReveal::Reset();
  EXPECT_TRUE(FileReveal::revealedFiles().empty());
}

// The helper gets the folder as one argument, exactly as named: no shell ever sees it.
TEST(FileReveal, TheHelperGetsTheFolderAsItsOneArgumentUninterpreted) {
  const testing::ScratchDir dir;
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  const fs::path argsFile = dir / "args.txt";
  {
    std::ofstream helper(bin / "xdg-open");
    // The script prints the argument count and then each argument, all followed by "|". It writes
    // to a ".part" file and renames it, so the polling loop below never reads a half-written
    // result.
    helper << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << argsFile.string() << ".part'\nmv '" << argsFile.string()
           << ".part' '" << argsFile.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // A shell would split this name at the semicolon and spaces, run both touch commands and expand
  // the star.
  const fs::path folder = dir / "a;b $(touch pwned) `touch pwned2` *";
  fs::create_directories(folder);
  std::ofstream(folder / "game.quelmira.json") << "{}";

  const char* oldPath = std::getenv("PATH");
  // Copied before setenv, which may invalidate the pointer from getenv.
  const std::string saved = oldPath ? oldPath : "";
  // The script's folder comes first so it wins over an installed xdg-open; the rest stays because
  // the script itself needs mv.
  setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
  Application::SetDesktopServices(true);
  std::string error;
  const bool started = FileReveal::RevealInFolder(folder / "game.quelmira.json", error);
  Application::SetDesktopServices(false);
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(started) << error;

  // RevealInFolder returns without waiting for the helper, so the result is polled for up to ten
  // seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(argsFile) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(argsFile);
  const std::string args{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A count of 1 shows the folder was not split, and the text after it shows the name arrived
  // unchanged.
  EXPECT_EQ(args, "1|" + folder.string() + "|");
  // The touch commands use relative names, so their files would land in the helper's working
  // directory, which it inherits from the test.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(folder / "pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
  FileReveal::Reset();
}

TEST(FileReveal, AMissingHelperIsAFailureWithAReason) {
  const testing::ScratchDir dir;
  std::ofstream(dir / "game.txt") << "x";
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  // The only search folder does not exist, so not even an installed xdg-open can be found.
  setenv("PATH", (dir / "nothing-here").c_str(), 1);
  Application::SetDesktopServices(true);
  std::string error;
  const bool started = FileReveal::RevealInFolder(dir / "game.txt", error);
  Application::SetDesktopServices(false);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(started);
  EXPECT_NE(error.find("xdg-open"), std::string::npos) << error;
  FileReveal::Reset();
}

}  // namespace
}  // namespace eng
