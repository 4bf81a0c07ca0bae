/*
 * Exercises PreferenceStore, and the shared PlayerPrefs on top of it, against a real SQLite file
 * in a scratch folder. The usual path is to write through one store, call Save, then read through
 * a second store on the same file, so that the values checked have been through the disk. Cases
 * that need a sudden death, a second process or an ordinary user run in a forked child, which
 * answers through its exit status. Cases about files that must not be written compare the file's
 * size or bytes before and after.
 */
#include "engine/platform/player_prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "testing/engine/scratch_dir_testing.h"

namespace eng {
namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own folder and no
// preference file in it.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return dir_ / "prefs.sqlite"; }

  // Runs `body` in a child process and returns how it ended (waitpid status). The child opens its
  // own connection: SQLite connections must not cross a fork.
  static int InChild(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      body();
      // Reached when `body` returns. Returning from here instead would run the rest of the test a
      // second time in the child, and exit() would run the exit handlers and flush the stdio
      // buffers copied from the parent.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  testing::ScratchDir dir_;
};

TEST_F(PreferenceStoreTest, TypesAndDefaults) {
  PreferenceStore store(File());
  ASSERT_TRUE(store.persistent());
  EXPECT_EQ(store.GetInt("missing", 7), 7);
  EXPECT_EQ(store.GetString("missing", "none"), "none");
  EXPECT_FALSE(store.HasKey("missing"));

  store.SetInt("count", 5);
  store.SetString("name", "5");
  // The two ends of the int range must come back unchanged, without being narrowed or wrapped on
  // the way through SQLite.
  store.SetInt("min", INT_MIN);
  store.SetInt("max", INT_MAX);
  // An empty value still counts as present: HasKey is true, and after reopening the stored "" wins
  // over the default "d".
  store.SetString("empty", "");
  store.SetString("", "empty key");
  // A key holds one type: reading it as the other gives the default.
  EXPECT_EQ(store.GetString("count", "d"), "d");
  EXPECT_EQ(store.GetInt("name", -1), -1);
  EXPECT_TRUE(store.HasKey("count"));
  EXPECT_TRUE(store.HasKey("empty"));
  ASSERT_TRUE(store.Save());

  // `store` is still open, so this is a second connection in the same process and sees only what
  // Save wrote.
  PreferenceStore reopened(File());
  EXPECT_EQ(reopened.GetInt("count"), 5);
  EXPECT_EQ(reopened.GetString("count", "d"), "d");
  EXPECT_EQ(reopened.GetString("name"), "5");
  EXPECT_EQ(reopened.GetInt("name", -1), -1);
  EXPECT_EQ(reopened.GetInt("min"), INT_MIN);
  EXPECT_EQ(reopened.GetInt("max"), INT_MAX);
  EXPECT_TRUE(reopened.HasKey("empty"));
  EXPECT_EQ(reopened.GetString("empty", "d"), "");
  // A default string_view has a null data pointer, yet it must find the entry that was set through
  // a literal.
  EXPECT_EQ(reopened.GetString(std::string_view{}), "empty key");

  // Setting the other type replaces the value.
  reopened.SetString("count", "five");
  EXPECT_EQ(reopened.GetInt("count", -1), -1);
  EXPECT_EQ(reopened.GetString("count"), "five");
}

TEST_F(PreferenceStoreTest, KeysAndValuesAreDataNotSql) {
  // The quote and bracket would end a string literal if the text were pasted into a statement.
  // Used as both key and value, it has to come back character for character.
  const std::string nasty = "x'); DROP TABLE prefs; --\"";
  {
    PreferenceStore store(File());
    store.SetString(nasty, nasty);
    // The explicit length 3 keeps the byte after the nul; built from the bare literal, the string
    // would stop at "a".
    store.SetString("text with nul", std::string("a\0b", 3));
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(File());
  EXPECT_EQ(store.GetString(nasty), nasty);
  EXPECT_EQ(store.GetString("text with nul"), std::string("a\0b", 3));
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
  {
    PreferenceStore store(File());
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetString("c", "3");
    ASSERT_TRUE(store.Save());

    // Checked on both sides of Save: while the deletion is pending, the saved value 1 must already
    // be hidden, and it must stay hidden once the deletion is written. Deleting an unknown key
    // must not make Save fail.
    store.DeleteKey("a");
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", -1), -1);
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));

    // DeleteAll hides every stored key at once; keys set after it survive the next Save.
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    store.SetInt("after", 9);
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(File());
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasKey("c"));
  EXPECT_EQ(store.GetInt("after"), 9);

  // An unsaved DeleteAll is dropped with the connection.
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("after"));
  // `store` is still open with its DeleteAll pending, so this also shows that another connection
  // goes on seeing the saved 9.
  PreferenceStore other(File());
  EXPECT_EQ(other.GetInt("after"), 9);
}

TEST_F(PreferenceStoreTest, ValuesOfSeveralMegabytes) {
  std::string big(6 * 1024 * 1024, '\0');
  // Repeats a to z over 6,291,456 bytes, so that a lost or shifted block changes the text, which a
  // single repeated letter could hide.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  {
    PreferenceStore store(File());
    store.SetString("USER_GAMES", big);
    // Read once while the value is still pending and once more from a new store, since both paths
    // must carry the full length.
    EXPECT_EQ(store.GetString("USER_GAMES"), big);
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(File());
  EXPECT_EQ(store.GetString("USER_GAMES"), big);
}

TEST_F(PreferenceStoreTest, UsesWriteAheadLogging) {
  { PreferenceStore store(File()); }
  // SQLite records WAL mode in the database file itself, so a plain connection that never asked
  // for it still reports "wal".
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // The text belongs to the statement and is gone after sqlite3_finalize, so it is compared first.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST_F(PreferenceStoreTest, KilledProcessKeepsOnlyWhatWasSaved) {
  const int status = InChild([&] {
    PreferenceStore store(File());
    store.SetInt("saved", 1);
    store.SetString("savedText", "kept");
    store.Save();
    store.SetInt("unsaved", 2);
    store.SetInt("saved", 3);
    // SIGKILL cannot be caught, so neither the store's destructor nor any exit handler gets a
    // chance to write the pending values.
    kill(getpid(), SIGKILL);
  });
  // A child that ended in any other way would not have tested a kill, so the checks below would
  // prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  PreferenceStore store(File());
  // The overwrite with 3 came after Save, so the file must still hold 1.
  EXPECT_EQ(store.GetInt("saved"), 1);
  EXPECT_EQ(store.GetString("savedText"), "kept");
  EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST_F(PreferenceStoreTest, AnotherProcessSeesSavedValuesWhileOpen) {
  PreferenceStore store(File());
  store.SetInt("fromParent", 11);
  ASSERT_TRUE(store.Save());
  // Left pending while the child works: the child must not see it, and it must not stop the child
  // from saving.
  store.SetInt("parentUnsaved", 12);

  const int status = InChild([&] {
    PreferenceStore child(File());
    const bool sawSaved = child.GetInt("fromParent") == 11;
    const bool sawUnsaved = child.HasKey("parentUnsaved");
    child.SetString("fromChild", "hello");
    const bool saved = child.Save();
    // A failed expectation in the child would be recorded only in the child's copy of the test
    // state, so the results are folded into the exit code: 0 when all three hold, 1 otherwise.
    _exit(sawSaved && !sawUnsaved && saved ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // This store was opened before the child wrote, so a read has to pick up values that others
  // saved later.
  EXPECT_EQ(store.GetString("fromChild"), "hello");

  PreferenceStore second(File());
  EXPECT_EQ(second.GetInt("fromParent"), 11);
  EXPECT_FALSE(second.HasKey("parentUnsaved"));
}

TEST_F(PreferenceStoreTest, UnusableFileKeepsValuesInMemoryAndLeavesItAlone) {
  {
    // 4096 bytes of 'j' lack the SQLite file header, so the file exists but is no database.
    std::ofstream junk(File(), std::ios::binary);
    junk << std::string(4096, 'j');
  }
  LogCapture log;
  // Quiet mode does not keep entries from LogCapture: the error is still looked up below.
  Log::SetQuiet(true);
  PreferenceStore store(File());
  Log::SetQuiet(false);
  EXPECT_FALSE(store.persistent());
  EXPECT_EQ(store.access(), PreferenceAccess::MemoryOnly);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerPrefs: cannot open"));

  store.SetInt("k", 4);
  EXPECT_EQ(store.GetInt("k"), 4);
  Log::SetQuiet(true);
  EXPECT_FALSE(store.Save());
  Log::SetQuiet(false);
  // A failed Save keeps the changes marked as pending instead of dropping them.
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_EQ(std::filesystem::file_size(File()), 4096u);
}

// The file's bytes, to show a store left them alone.
std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(PreferenceStoreTest, AStoreLockedByAnotherProcessIsReadButNeverWritten) {
  {
    PreferenceStore store(File());
    store.SetInt("level", 7);
    store.SetString("name", "kept");
    ASSERT_TRUE(store.Save());
  }
  // Read after the block has closed the store: SQLite folds the write-ahead log into the main file
  // when the last connection closes, so these bytes are the whole store.
  const std::string before = Bytes(File());
  // Another instance holding the store's lock for good.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // Exclusive locking mode keeps the file locks between transactions, and BEGIN EXCLUSIVE takes
  // them at once, before the store under test is opened.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);

  LogCapture log;
  Log::SetQuiet(true);
  {
    PreferenceStore store(File());
    EXPECT_EQ(store.access(), PreferenceAccess::ReadOnly);
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(store.GetInt("level"), 7);
    EXPECT_EQ(store.GetString("name"), "kept");
    store.SetInt("level", 8);
    EXPECT_EQ(store.GetInt("level"), 8);  // the session goes on in memory
    // Saves twice on purpose; the count of "cannot save" entries below must still be 1.
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Save());
  }
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "changes will not be kept"));
  int refusals = 0;
  for (const LogEntry& entry : log.Entries()) refusals += entry.message.find("cannot save") != std::string::npos;
  EXPECT_EQ(refusals, 1) << "a refused save is logged once";
  // The transaction changed nothing, so ending it leaves the bytes comparable with `before`.
  sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Bytes(File()), before);
  EXPECT_EQ(PreferenceStore(File()).GetInt("level"), 7);
}

TEST_F(PreferenceStoreTest, AStoreInAReadOnlyFolderIsReadButNeverWritten) {
  {
    PreferenceStore store(File());
    store.SetInt("level", 7);
    ASSERT_TRUE(store.Save());
  }
  const std::string before = Bytes(File());
  std::filesystem::permissions(File(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  // The folder is closed to writing as well as the file, because SQLite creates its -wal and -shm
  // files beside the database.
  std::filesystem::permissions(dir_.path(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                   std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                   std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  // Dropping to another user cannot be undone by the process, so it happens in a child. Exit code
  // 2 means the drop failed, 1 that a check failed, 0 that all passed.
  const int status = InChild([&] {
    // Permissions do not bind the superuser: drop to an ordinary user first.
    if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
    Log::SetQuiet(true);
    PreferenceStore store(File());
    const bool read = store.access() == PreferenceAccess::ReadOnly && store.GetInt("level") == 7;
    store.SetInt("level", 8);
    _exit(read && !store.Save() && store.GetInt("level") == 8 ? 0 : 1);
  });
  // Removing files needs write permission on their folder, so it is given back before the scratch
  // folder goes, and ahead of the assertions, which may leave the test early.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Bytes(File()), before);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "prefs.sqlite-wal"));
}

TEST_F(PreferenceStoreTest, ADamagedStoreIsNeverWrittenNotEvenItsHeader) {
  {
    PreferenceStore store(File());
    for (int i = 0; i < 50; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
    ASSERT_TRUE(store.Save());
  }
  std::string damaged = Bytes(File());
  // The damage below goes into the third 4096-byte page, so the file must be at least 12,288 bytes
  // long; the 50 keys are there to fill it.
  ASSERT_GE(damaged.size(), 3u * 4096);
  damaged[18] = damaged[19] = 1;  // rollback journal: opening for writing would switch it to WAL
  // Overwrites offsets 8200 to 8391, leaving the file header on the first page readable, so the
  // damage is not visible from the header alone.
  for (size_t i = 2 * 4096 + 8; i < 2 * 4096 + 200; ++i) damaged[i] = static_cast<char>(0xA5);
  // The temporary stream is flushed and closed at the end of this statement, before the store
  // opens the file.
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << damaged;

  Log::SetQuiet(true);
  {
    PreferenceStore store(File());
    // Either read-only or memory-only access will do; what matters is that the file is not opened
    // for writing.
    EXPECT_NE(store.access(), PreferenceAccess::ReadWrite);
    store.SetString("key1", "new");
    EXPECT_FALSE(store.Save());
  }
  Log::SetQuiet(false);
  EXPECT_EQ(Bytes(File()), damaged);
}

TEST_F(PreferenceStoreTest, SharedStoreOpensInTheDataFolder) {
  Application::SetPersistentDataPath(dir_ / "data");
  // Drops a shared store that an earlier test may have left open. The next call then opens one
  // under the data path just set, with no call to Open.
  PlayerPrefs::Close();
  PlayerPrefs::SetInt("TOTAL_SCORE", 40);
  EXPECT_EQ(PlayerPrefs::GetInt("TOTAL_SCORE"), 40);
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(PlayerPrefs::Store().path(), dir_ / "data" / "prefs.sqlite");
  // Still pending at Close, so it must be missing after the store is opened again.
  PlayerPrefs::SetInt("unsaved", 1);
  PlayerPrefs::Close();

  PlayerPrefs::Open(dir_ / "data" / "prefs.sqlite");
  EXPECT_EQ(PlayerPrefs::GetInt("TOTAL_SCORE"), 40);
  EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
  PlayerPrefs::DeleteKey("TOTAL_SCORE");
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("TOTAL_SCORE"));
  // The shared store and the data path outlive this test, so both are put back before the scratch
  // folder they point into is gone.
  PlayerPrefs::Close();
  Application::Reset();
}

}  // namespace
}  // namespace eng
