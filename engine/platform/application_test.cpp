/*
 * Exercises the process-wide Application state through its static interface: folders, quitting,
 * link filtering and start values, plus the clipboard's in-memory path. The fixture calls Reset
 * around each test, because a folder, record or flag set by one test would otherwise be seen by
 * the next. Folder tests work below a scratch directory and steer the defaults with scoped
 * environment variables. Tests that expect errors or warnings capture the log and silence it while
 * the calls run.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/clipboard.h"
#include "testing/engine/scratch_dir_testing.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope and restores it after.
class ScopedEnv {
 public:
  // A null value unsets the variable for the scope, which lets a test cover the case where it is
  // missing.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because the pointer from getenv may not survive the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty optional means the variable did not exist, which differs from existing with an
    // empty value, so it is unset again.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Reset(); }
  void TearDown() override { Application::Reset(); }
  testing::ScratchDir dir_;
};

TEST_F(ApplicationTest, ChosenFoldersAreCreatedOnFirstUse) {
  Application::SetPersistentDataPath(dir_ / "data" / "nested");
  Application::SetTemporaryCachePath(dir_ / "cache");
  // Setting a path touches no disk; the folder appears only when the getter is called.
  EXPECT_FALSE(fs::exists(dir_ / "data"));
  EXPECT_EQ(Application::persistentDataPath(), dir_ / "data" / "nested");
  EXPECT_EQ(Application::temporaryCachePath(), dir_ / "cache");
  EXPECT_TRUE(fs::is_directory(dir_ / "data" / "nested"));
  EXPECT_TRUE(fs::is_directory(dir_ / "cache"));
}

TEST_F(ApplicationTest, DefaultFoldersFollowXdgThenHome) {
  // Stays in force for both blocks, so the first one also shows that the XDG variables win over
  // HOME.
  ScopedEnv home("HOME", (dir_ / "home").c_str());
  {
    ScopedEnv data("XDG_DATA_HOME", (dir_ / "xdg-data").c_str());
    ScopedEnv cache("XDG_CACHE_HOME", (dir_ / "xdg-cache").c_str());
    EXPECT_EQ(Application::persistentDataPath(), dir_ / "xdg-data" / "quelmira");
    EXPECT_EQ(Application::temporaryCachePath(), dir_ / "xdg-cache" / "quelmira");
    EXPECT_TRUE(fs::is_directory(dir_ / "xdg-data" / "quelmira"));
  }
  // Drops the folders chosen in the first block, so the second one resolves them again from the
  // changed environment.
  Application::Reset();
  {
    // Relative XDG values are not valid and are ignored.
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    // Unset rather than relative: together the two variables cover both ways of falling back to
    // HOME.
    ScopedEnv cache("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(Application::persistentDataPath(), dir_ / "home" / ".local" / "share" / "quelmira");
    EXPECT_EQ(Application::temporaryCachePath(), dir_ / "home" / ".cache" / "quelmira");
  }
}

TEST_F(ApplicationTest, UncreatableFolderIsLoggedNotThrown) {
  { std::ofstream(dir_ / "file") << "x"; }
  LogCapture log;
  Log::SetQuiet(true);
  // The parent is a regular file, so creating the folder must fail whatever rights the test runs
  // with.
  Application::SetPersistentDataPath(dir_ / "file" / "data");
  // The getter still returns the chosen path after the failure, and the error is seen only in the
  // log.
  EXPECT_EQ(Application::persistentDataPath(), dir_ / "file" / "data");
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Application: cannot create"));
}

TEST_F(ApplicationTest, QuitAsksTheEngineAndIsRecorded) {
  // No Engine exists yet in this test, so only the record can show the request.
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());

  Application::Reset();
  Engine engine;
  EXPECT_FALSE(engine.QuitRequested());
  Application::Quit();
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(ApplicationTest, OpenURLAcceptsOnlyWebAndMailLinks) {
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://example.org/legal/en", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"mailto:someone@example.org", true},
      {"https://example.org/ü", true},
      {"", false},
      {"example.org", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.org", false},
      {"http:/example.org", false},
      {"https://", false},
      {"mailto:", false},
      {"-https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--option", false},
      {":https://x", false},
  };
  LogCapture log;
  Log::SetQuiet(true);
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(Application::OpenURL(c.url), c.accepted) << c.url;
    if (c.accepted) expected.emplace_back(c.url);
  }
  Log::SetQuiet(false);
  EXPECT_EQ(Application::openedURLs(), expected);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Application: open URL https://example.org/legal/en"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Application: refused to open URL \"javascript:alert(1)\""));
}

TEST_F(ApplicationTest, StateStartsAsOnAFreshLaunch) {
  EXPECT_TRUE(Application::isRunning());
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_EQ(Application::absoluteURL(), "");
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_FALSE(Application::desktopServices());
}

TEST_F(ApplicationTest, HeadlessClipboardIsInMemory) {
  Clipboard::SetText("https://example.org/p?g=Zm9v ✓");
  EXPECT_EQ(Clipboard::GetText(), "https://example.org/p?g=Zm9v ✓");
  Clipboard::SetText("");
  EXPECT_EQ(Clipboard::GetText(), "");
}

}  // namespace
}  // namespace eng
