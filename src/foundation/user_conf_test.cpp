/*
 * Exercises the persistence service against a preference store in a temporary directory, with
 * fakes for the number rules and the online services. A typical test puts raw text under a key,
 * calls a load, save, snapshot or receive method, then checks the record, the tree, the stored
 * keys and the counters of the fake. The fixture gives each test an empty store, a new instance
 * and a default standard record. Where a test must prove that data came from the store, it resets
 * the instance before loading.
 */
#include "src/foundation/user_conf.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "src/foundation/game_settings_player_prefs.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/my_json_util.h"
#include "testing/foundation/number_rules_testing.h"
#include "testing/foundation/online_services_testing.h"
#include "testing/foundation/temp_dir_testing.h"

namespace qm {
namespace {

using eng::LogLevel;
using eng::PlayerPrefs;

// Paths leave out the root's name, so this game is read as "Tavrimel/g". Its content is the
// two-character string "{}".
constexpr std::string_view kTreeWithOneGame =
    R"({"Root":{"Name":"root","IsFolder":true,"Children":[{"Name":"Tavrimel","IsFolder":true,"Children":[)"
    R"({"Name":"g","IsFolder":false,"Content":"{}","Children":[]}]}]}})";

class UserConfTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the directory exists when the store opens. The
  // standard record is reset separately because it outlives the service, and a new instance would
  // find the values of the previous test in it.
  UserConfTest() {
    PlayerPrefs::Open(PrefsPath());
    UserConf::ResetInstance();
    GameSettings::Standard() = GameSettings();
    eng::Log::SetQuiet(true);
  }
  // The new instance has a null record, so the service no longer points at record_ when the
  // members are destroyed. The store is closed before dir_ goes.
  ~UserConfTest() override {
    eng::Log::SetQuiet(false);
    UserConf::ResetInstance();
    GameSettings::Standard() = GameSettings();
    PlayerPrefs::Close();
  }

  std::filesystem::path PrefsPath() const { return dir_.path() / "prefs.sqlite"; }
  UserConf& conf() { return UserConf::Instance(); }
  // Built by the same serialiser as the code under test, so expectations follow a change of the
  // defaults.
  static std::string DefaultSettingsJson() { return GameSettingsPlayerPrefs::FromGameSettings(GameSettings()).ToJson(); }

  eng::LogCapture log_;
  testing::TempDir dir_;
  testing::FakeNumberRules rules_;
  testing::FakeOnlineServices online_;
  GameSettings record_;
};

TEST_F(UserConfTest, FirstStartGivesDefaultsAndWritesNothing) {
  conf().LoadGameSettings(record_);
  conf().LoadUserGames();
  EXPECT_EQ(conf().MyGameSettings, &record_);
  EXPECT_EQ(conf().GetGameSettingsJson(), DefaultSettingsJson());
  EXPECT_TRUE(conf().MyUserGames.Root.Children.empty());
  EXPECT_EQ(conf().GetTotalScoreValue(), 0);
  // The getters already report defaults, so this loop is what shows that loading did not store
  // them. No older score is moved either, since the settings text was absent.
  for (std::string_view key : {UserConf::GAME_SETTINGS_KEY, UserConf::USER_GAMES_KEY, UserConf::TOTAL_SCORE_KEY}) {
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
  }
  EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());
}

TEST_F(UserConfTest, WithoutRecordTheGettersFallBack) {
  EXPECT_EQ(conf().GetGameSettingsJson(), "{}");
  PlayerPrefs::SetString("TOTAL_SCORE", "12");
  EXPECT_EQ(conf().GetTotalScoreValue(), 12);
  // Both saves return early without a record. Otherwise the "{}" from the getter would have been
  // stored as settings.
  conf().SaveGameSettings();
  conf().SaveTotalScore();
  EXPECT_FALSE(PlayerPrefs::HasKey("GAME_SETTINGS"));
}

// What one process saved, another process that opens the same store loads.
TEST_F(UserConfTest, SavedStateReachesTheNextProcess) {
  conf().LoadGameSettings(record_);
  record_.CurrentGameLevel = 6;
  record_.LanguageCode = "de";
  conf().SaveGameSettings();
  conf().MyUserGames.Save("Tavrimel/lists/g1", R"({"t":[[1,2]]})");
  ASSERT_TRUE(conf().SaveUserGames());
  record_.TotalScore = 123;
  conf().SaveTotalScore();
  // Closed before the fork so that the child does not inherit an open store and has to read what
  // reached the disk.
  PlayerPrefs::Close();

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PlayerPrefs::Open(PrefsPath());
    // The fork also copied the parent's tree in memory. A new instance and a fresh record ensure
    // that the comparison sees loaded data.
    UserConf::ResetInstance();
    GameSettings fresh;
    UserConf& next = UserConf::Instance();
    next.LoadGameSettings(fresh);
    next.LoadUserGames();
    const bool same = fresh.CurrentGameLevel == 6 && fresh.LanguageCode == "de" && fresh.TotalScore == 123 &&
                      next.MyUserGames.Load("Tavrimel/lists/g1") == R"({"t":[[1,2]]})";
    PlayerPrefs::Close();
    // Leaves at once, without running the fixture's destructor or the test runner's shutdown in
    // the child. Exit status 0 reports a match to the parent.
    _exit(same ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  PlayerPrefs::Open(PrefsPath());
}

TEST_F(UserConfTest, OlderScoreInTheSettingsMovesOnce) {
  // No score key exists yet, so the 40 moves out of the settings text into its own key.
  PlayerPrefs::SetString("GAME_SETTINGS", R"({"TotalScore":40})");
  conf().LoadGameSettings(record_);
  EXPECT_EQ(PlayerPrefs::GetString("TOTAL_SCORE"), "40");
  EXPECT_EQ(record_.TotalScore, 40);

  // The key now holds "40", so the 99 in the settings text is ignored.
  PlayerPrefs::SetString("GAME_SETTINGS", R"({"TotalScore":99})");
  conf().LoadGameSettings(record_);
  EXPECT_EQ(record_.TotalScore, 40);

  // Deleting the key lets the move happen again. The -5 is raised to 0, and the level in the same
  // text still arrives.
  PlayerPrefs::DeleteKey("TOTAL_SCORE");
  PlayerPrefs::SetString("GAME_SETTINGS", R"({"TotalScore":-5,"CurrentGameLevel":3})");
  conf().LoadGameSettings(record_);
  EXPECT_EQ(PlayerPrefs::GetString("TOTAL_SCORE"), "0");
  EXPECT_EQ(record_.CurrentGameLevel, 3);
}

TEST_F(UserConfTest, StoredScoreReadsAsZeroUnlessANonNegativeInteger) {
  struct Case {
    const char* stored;  // null: no key
    int64_t value;
  };
  // White space around a number is trimmed, but "12x" is refused as a whole. The largest 64-bit
  // value is kept, while one more is out of range and gives 0, not the maximum.
  for (const Case& c : {Case{nullptr, 0}, Case{"40", 40}, Case{"-7", 0}, Case{"abc", 0}, Case{"", 0},
                        Case{"12x", 0}, Case{" 12 ", 12}, Case{"9223372036854775807", INT64_MAX},
                        Case{"9223372036854775808", 0}}) {
    if (c.stored) {
      PlayerPrefs::SetString("TOTAL_SCORE", c.stored);
    } else {
      // Removes what the previous case stored, so a case without a key really has none.
      PlayerPrefs::DeleteKey("TOTAL_SCORE");
    }
    EXPECT_EQ(UserConf::ReadTotalScoreFromPlayerPrefs(), c.value) << (c.stored ? c.stored : "(none)");
  }
}

TEST_F(UserConfTest, SaveTotalScoreNeverStoresANegativeScore) {
  conf().LoadGameSettings(record_);
  record_.TotalScore = -3;
  conf().SaveTotalScore();
  EXPECT_EQ(PlayerPrefs::GetString("TOTAL_SCORE"), "0");
}

TEST_F(UserConfTest, SaveTotalScoreWritesNothingForAnActiveAnonymousIdentity) {
  conf().LoadGameSettings(record_);
  AnonymousUserService::ApplyRegistration("anna", "Anna");
  // Stored after the load, so 17 differs from the record's score and any write by the save would
  // show.
  PlayerPrefs::SetString("TOTAL_SCORE", "17");
  record_.TotalScore = -5;
  conf().SaveTotalScore();
  // The clamp comes before the check for an anonymous identity, so -5 becomes 0 in memory while
  // the key keeps 17.
  EXPECT_EQ(record_.TotalScore, 0);
  EXPECT_EQ(PlayerPrefs::GetString("TOTAL_SCORE"), "17");
  EXPECT_EQ(online_.pushes, 0);
}

TEST_F(UserConfTest, ClearLocalTotalScoreKey) {
  PlayerPrefs::SetString("TOTAL_SCORE", "5");
  conf().ClearLocalTotalScoreKey();
  EXPECT_FALSE(PlayerPrefs::HasKey("TOTAL_SCORE"));
  EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());
}

TEST_F(UserConfTest, UnreadableStoredSettingsLeaveAUsableRecord) {
  // Valid JSON, but an array where an object is needed, so the reader throws. The record keeps the
  // values it was built with, which are the defaults compared below.
  PlayerPrefs::SetString("GAME_SETTINGS", "[1,2]");
  conf().LoadGameSettings(record_);
  EXPECT_EQ(conf().GetGameSettingsJson(), DefaultSettingsJson());
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "GAME_SETTINGS: settings text is unreadable"));
}

TEST_F(UserConfTest, RefusedLocalTreeIsResetAndItsKeyDeleted) {
  online_.SignIn(9, false);
  // An entry in memory shows that the refusal empties the tree and does not merely skip the load.
  conf().MyUserGames.Save("Tavrimel/old", "x");
  // The name is a number where the reader needs a string. The text is 34 bytes long, the size
  // expected in the log message below.
  PlayerPrefs::SetString("USER_GAMES", R"({"Root":{"Children":[{"Name":5}]}})");
  conf().LoadUserGames();
  EXPECT_TRUE(conf().MyUserGames.Root.Children.empty());
  EXPECT_FALSE(PlayerPrefs::HasKey("USER_GAMES"));
  // The refused text is kept, so the library can still be recovered from it.
  EXPECT_EQ(PlayerPrefs::GetString("USER_GAMES_UNREADABLE_BACKUP"), R"({"Root":{"Children":[{"Name":5}]}})");
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "USER_GAMES: the unreadable text (34 bytes) is kept under "
                                               "USER_GAMES_UNREADABLE_BACKUP."));
  EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "USER_GAMES: failed to load saved games tree; resetting to empty. Reason: "));
  // The account needs a positive id for this call; a refused local tree clears the offline games
  // of account 9 once.
  EXPECT_EQ(online_.userGamesCleared, (std::vector<int32_t>{9}));
}

TEST_F(UserConfTest, LocalTreeLoadsAndLogsItsSize) {
  PlayerPrefs::SetString("USER_GAMES", kTreeWithOneGame);
  conf().LoadUserGames();
  EXPECT_EQ(conf().MyUserGames.Load("Tavrimel/g"), "{}");
  // The log counts UTF-16 units, which equal the bytes here because the text is plain ASCII. A
  // two-byte character such as é would count as one.
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "USER_GAMES: loading local tree JSON (" +
                                                std::to_string(kTreeWithOneGame.size()) + " chars)."));
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "USER_GAMES: deserializing tree JSON (path depth limit 20, JSON nesting limit 76)."));
}

TEST_F(UserConfTest, SaveRefusesTreesTheReaderWouldRefuse) {
  conf().MyUserGames.Save("Tavrimel/kept", "1");
  ASSERT_TRUE(conf().SaveUserGames());
  const std::string stored = PlayerPrefs::GetString("USER_GAMES");

  // 10000 nodes, root included, is the most the reader takes.
  for (int i = 0; conf().MyUserGames.Root.Children.size() < 9999; ++i) {
    conf().MyUserGames.Root.AddChild("n" + std::to_string(i), false).Content = "{}";
  }
  // Root, 9999 children and the game inside the first folder make 10001 entries. Replacing that
  // folder with an empty one keeps 9999 children and brings the total to exactly 10000.
  conf().MyUserGames.Root.Children.erase(conf().MyUserGames.Root.Children.begin());  // drop Tavrimel/kept's folder
  conf().MyUserGames.Root.AddChild("Tavrimel", true);
  ASSERT_TRUE(conf().SaveUserGames());
  // A new instance starts with an empty tree, so the 9999 children counted next come from the
  // store.
  UserConf::ResetInstance();
  conf().LoadUserGames();
  EXPECT_EQ(conf().MyUserGames.Root.Children.size(), 9999u);

  // Makes 10001 entries, one above the limit, so the save is refused before the key is written.
  conf().MyUserGames.Root.AddChild("one too many", false);
  log_.Clear();
  EXPECT_FALSE(conf().SaveUserGames());
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "USER_GAMES: refusing to save tree; it holds more than 10000 entries"));
  UserConf::ResetInstance();
  conf().LoadUserGames();
  EXPECT_EQ(conf().MyUserGames.Root.Children.size(), 9999u);  // the stored library survives

  // Starting from an empty tree keeps the entry count at 22, so depth alone causes the refusal.
  UserConf::ResetInstance();
  StringStoreNode* node = &conf().MyUserGames.Root;
  // Nests d0 to d20, which is 21 levels, one more than the 20 allowed.
  for (int i = 0; i < 21; ++i) node = &node->AddChild("d" + std::to_string(i), true);
  const std::string before = PlayerPrefs::GetString("USER_GAMES");
  EXPECT_FALSE(conf().SaveUserGames());
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "USER_GAMES: refusing to save tree; nesting depth 21 exceeds limit 20 "
                                               "hierarchy levels. Move or delete deeper folders first."));
  EXPECT_EQ(PlayerPrefs::GetString("USER_GAMES"), before);
  // The stored text is no longer the first small tree, so the save at the exact limit was written
  // and the refusals after it left that text alone.
  EXPECT_NE(before, stored);
  EXPECT_EQ(online_.pushes, 0);
}

TEST_F(UserConfTest, SaveRefusesATreeTextOverTheJsonSizeLimit) {
  conf().MyUserGames.Save("Tavrimel/kept", "1");
  ASSERT_TRUE(conf().SaveUserGames());
  const std::string stored = PlayerPrefs::GetString("USER_GAMES");
  // The content alone is as long as the limit, so names, quotes and brackets push the JSON over
  // it. Depth and entry count stay small, which leaves the size check to refuse.
  conf().MyUserGames.Save("Tavrimel/huge", std::string(MyJsonUtil::MaxTextBytes, 'x'));
  EXPECT_FALSE(conf().SaveUserGames());
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "USER_GAMES: refusing to save tree; its text of "));
  EXPECT_EQ(PlayerPrefs::GetString("USER_GAMES"), stored);
}

TEST_F(UserConfTest, AStoreThatCannotBeWrittenFailsTheSaveAndIsToldOnce) {
  // The store can still be written, so there is no notice, and asking does not use it up.
  EXPECT_FALSE(conf().TakeChangesNotKeptNotice());
  PlayerPrefs::Close();
  std::filesystem::remove(PrefsPath());
  // A directory in place of the file makes opening fail, and the store falls back to memory.
  std::filesystem::create_directory(PrefsPath());  // nothing can open this
  PlayerPrefs::Open(PrefsPath());
  ASSERT_EQ(PlayerPrefs::Access(), eng::PreferenceAccess::MemoryOnly);
  conf().MyUserGames.Save("Tavrimel/g", "{}");
  // The text is set in memory before the store tries to save, so the result is false although the
  // key below holds the new tree.
  EXPECT_FALSE(conf().SaveUserGames());
  EXPECT_EQ(PlayerPrefs::GetString("USER_GAMES"), conf().GetUserGamesJson());  // the session goes on in memory
  EXPECT_TRUE(conf().TakeChangesNotKeptNotice());
  EXPECT_FALSE(conf().TakeChangesNotKeptNotice());
  PlayerPrefs::Close();
}

TEST_F(UserConfTest, StoredValueRangesReadIntoTheirEffectiveBounds) {
  // Sets the outer bounds to which the stored ranges are cut.
  rules_.codeRange = NumberRules::ValueRange{-99999, 999999};
  // The first case cuts the 32-bit extremes to -99999 and 999999. In the second each maximum lies
  // below its minimum and is raised to it, so 9 and 3 become 9 and 9. The third lies inside the
  // bounds and stays.
  const struct {
    const char* json;
    int32_t minSource, maxSource, minTarget, maxTarget;
  } cases[] = {
      {R"({"MinSourceValue":-2147483648,"MaxSourceValue":2147483647,"MinTargetValue":-2147483648,"MaxTargetValue":2147483647})",
       -99999, 999999, -99999, 999999},
      {R"({"MinSourceValue":9,"MaxSourceValue":3,"MinTargetValue":500,"MaxTargetValue":3})", 9, 9, 500, 500},
      {R"({"MinSourceValue":2,"MaxSourceValue":5,"MinTargetValue":1,"MaxTargetValue":40})", 2, 5, 1, 40},
  };
  for (const auto& c : cases) {
    PlayerPrefs::SetString("GAME_SETTINGS", c.json);
    GameSettings record;
    conf().LoadGameSettings(record);
    EXPECT_EQ(record.MinSourceValue, c.minSource) << c.json;
    EXPECT_EQ(record.MaxSourceValue, c.maxSource) << c.json;
    EXPECT_EQ(record.MinTargetValue, c.minTarget) << c.json;
    EXPECT_EQ(record.MaxTargetValue, c.maxTarget) << c.json;
  }
  // The last record was local to the loop, so the service must not go on pointing at it.
  conf().MyGameSettings = nullptr;
}

TEST_F(UserConfTest, SavesHandOffByTheSessionState) {
  struct Case {
    const char* name;
    bool signedIn;
    bool online;
    int pushes;
    std::vector<int32_t> offlineCopies;
  };
  // Three saves follow in each case, so an account gets three pushes or three offline copies under
  // id 4. Without an account neither happens, although the server is reachable.
  for (const Case& c : {Case{"online account", true, true, 3, {}}, Case{"account offline", true, false, 0, {4, 4, 4}},
                        Case{"no account", false, true, 0, {}}}) {
    // A new fake for each case starts its counters at zero.
    testing::FakeOnlineServices online;
    if (c.signedIn) online.SignIn(4, c.online);
    online.online = c.online;
    conf().LoadGameSettings(record_);
    conf().SaveGameSettings();
    conf().SaveUserGames();
    conf().SaveTotalScore();
    EXPECT_EQ(online.pushes, c.pushes) << c.name;
    EXPECT_EQ(online.pendingSaved, c.offlineCopies) << c.name;
    EXPECT_EQ(conf().IsCloudSyncEnabled(), c.pushes > 0) << c.name;
  }
}

TEST_F(UserConfTest, CloudSyncNeedsTokenOnlineAndNoOfflineSession) {
  online_.SignIn(1, true);
  EXPECT_TRUE(conf().IsCloudSyncEnabled());
  // From an enabled state one condition is changed at a time, and the offline session is undone
  // before the connection is dropped, so each failure has a single cause.
  online_.offlineSession = true;
  EXPECT_FALSE(conf().IsCloudSyncEnabled());
  online_.offlineSession = false;
  online_.online = false;
  EXPECT_FALSE(conf().IsCloudSyncEnabled());
}

TEST_F(UserConfTest, ReceivedEmptySettingsResetToDefaultsAndKeepTheGivenScore) {
  conf().LoadGameSettings(record_);
  record_.CurrentGameLevel = 7;
  conf().SaveGameSettings();
  // Both texts count as empty, so the level falls from 7 back to 1. The score is a separate
  // argument and is not part of that reset.
  conf().ApplyServerPrefs("{}", "", 55);
  EXPECT_FALSE(PlayerPrefs::HasKey("GAME_SETTINGS"));
  EXPECT_EQ(record_.CurrentGameLevel, 1);
  EXPECT_EQ(record_.TotalScore, 55);
  EXPECT_EQ(PlayerPrefs::GetString("TOTAL_SCORE"), "55");
  // The method saves the store itself, so the caller has nothing left to write.
  EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());

  conf().ApplyServerPrefs("", "", -4);
  EXPECT_EQ(PlayerPrefs::GetString("TOTAL_SCORE"), "0");
}

TEST_F(UserConfTest, ReceivedDataIsStoredAppliedAndNotPushedBack) {
  online_.SignIn(2, true);
  const std::string settings = R"({"CurrentGameLevel":4,"LanguageCode":"fr"})";
  // No settings were loaded before, so the service has no record and takes the standard one, as
  // the next check shows.
  conf().ApplyServerPrefs(settings, kTreeWithOneGame, 9);
  EXPECT_EQ(conf().MyGameSettings, &GameSettings::Standard());
  EXPECT_EQ(GameSettings::Standard().CurrentGameLevel, 4);
  EXPECT_EQ(GameSettings::Standard().LanguageCode, "fr");
  EXPECT_EQ(PlayerPrefs::GetString("GAME_SETTINGS"), settings);
  EXPECT_EQ(PlayerPrefs::GetString("USER_GAMES"), kTreeWithOneGame);
  EXPECT_EQ(conf().MyUserGames.Load("Tavrimel/g"), "{}");
  // The account is signed in and online, so an ordinary save would have raised this counter.
  EXPECT_EQ(online_.pushes, 0);
  EXPECT_TRUE(online_.pendingSaved.empty());

  // An empty "{}" tree is a valid answer meaning no games, so the key and the tree in memory are
  // both cleared.
  conf().ApplyServerPrefs(settings, "{}", 9);
  EXPECT_FALSE(PlayerPrefs::HasKey("USER_GAMES"));
  EXPECT_TRUE(conf().MyUserGames.Root.Children.empty());
}

TEST_F(UserConfTest, RefusedReceivedDataKeepsTheCurrentState) {
  online_.SignIn(6, true);
  conf().LoadGameSettings(record_);
  record_.CurrentGameLevel = 5;
  conf().SaveGameSettings();
  conf().MyUserGames.Save("Tavrimel/mine", "1");
  conf().SaveUserGames();
  const std::string settings = PlayerPrefs::GetString("GAME_SETTINGS");
  const std::string tree = PlayerPrefs::GetString("USER_GAMES");

  // Both texts are well-formed JSON of the wrong shape: an array for the settings, and an array
  // where the root node belongs. Each is refused separately, and the score of 3 is still taken.
  conf().ApplyServerPrefs("[]", "{\"Root\":[]}", 3);
  EXPECT_EQ(PlayerPrefs::GetString("GAME_SETTINGS"), settings);
  EXPECT_EQ(record_.CurrentGameLevel, 5);
  EXPECT_EQ(PlayerPrefs::GetString("USER_GAMES"), tree);
  EXPECT_EQ(conf().MyUserGames.Load("Tavrimel/mine"), "1");
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "USER_GAMES: rejected server/offline user_games blob; keeping current local tree."));
  // A refused received tree clears the offline games of account 6, as a refused local one would,
  // while the current tree is kept.
  EXPECT_EQ(online_.userGamesCleared, (std::vector<int32_t>{6}));
  EXPECT_EQ(record_.TotalScore, 3);
}

TEST_F(UserConfTest, SnapshotCopiesAndRestores) {
  // Loads the standard record, which is also the one that restoring reloads.
  conf().LoadGameSettings();
  PlayerPrefs::SetString("GAME_SETTINGS", R"({"CurrentGameLevel":8})");
  PlayerPrefs::SetString("TOTAL_SCORE", "70");
  // There is no USER_GAMES key, so the snapshot has to delete this old backup; otherwise restoring
  // would bring "stale" back as the tree.
  PlayerPrefs::SetString("LOCAL_USER_GAMES_BACKUP", "stale");
  conf().SaveLocalSnapshot();
  EXPECT_EQ(PlayerPrefs::GetString("LOCAL_GAME_SETTINGS_BACKUP"), R"({"CurrentGameLevel":8})");
  EXPECT_EQ(PlayerPrefs::GetString("LOCAL_TOTAL_SCORE_BACKUP"), "70");
  EXPECT_FALSE(PlayerPrefs::HasKey("LOCAL_USER_GAMES_BACKUP"));
  EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());

  // An account's data replaces the local data, then the account logs out.
  conf().ApplyServerPrefs(R"({"CurrentGameLevel":2})", kTreeWithOneGame, 1000);
  conf().RestoreLocalSnapshot();
  EXPECT_FALSE(PlayerPrefs::HasKey("USER_GAMES"));
  EXPECT_TRUE(conf().MyUserGames.Root.Children.empty());
  // The level returns from the account's 2 to the device's 8, and the score from 1000 to 70.
  EXPECT_EQ(GameSettings::Standard().CurrentGameLevel, 8);
  EXPECT_EQ(GameSettings::Standard().TotalScore, 70);
  for (const char* key : {"LOCAL_GAME_SETTINGS_BACKUP", "LOCAL_USER_GAMES_BACKUP", "LOCAL_TOTAL_SCORE_BACKUP"}) {
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
  }
}

TEST_F(UserConfTest, RestoreLeavesNothingOfTheAccountWhereTheSnapshotHadNoKey) {
  conf().LoadGameSettings();
  // Creates no backup keys, just the flag, so restoring later has no texts to copy back.
  conf().SaveLocalSnapshot();  // a device that never saved settings, games or a score

  conf().ApplyServerPrefs(R"({"CurrentGameLevel":9,"LanguageCode":"es"})", kTreeWithOneGame, 500);
  conf().RestoreLocalSnapshot();
  EXPECT_EQ(GameSettings::Standard().CurrentGameLevel, 1);
  EXPECT_EQ(GameSettings::Standard().LanguageCode, "en");
  EXPECT_EQ(GameSettings::Standard().TotalScore, 0);
  EXPECT_TRUE(conf().MyUserGames.Root.Children.empty());

  // Saving writes memory into the local keys, so an account value left in memory would show up in
  // the stored text here.
  conf().SaveGameSettings();
  conf().SaveUserGames();
  EXPECT_EQ(PlayerPrefs::GetString("GAME_SETTINGS"), DefaultSettingsJson());
  EXPECT_EQ(conf().MyUserGames.Load("Tavrimel/g"), std::nullopt);
}

// Mend: once the backups hold the device's data, the main keys may hold an account's; a second
// snapshot (a restart with a remembered login) must not copy those over the device's data.
TEST_F(UserConfTest, AHeldSnapshotIsNotTakenAgainUntilItIsRestored) {
  conf().LoadGameSettings();
  PlayerPrefs::SetString("GAME_SETTINGS", R"({"CurrentGameLevel":3})");
  conf().SaveLocalSnapshot();
  EXPECT_TRUE(conf().HasLocalSnapshot());
  conf().ApplyServerPrefs(R"({"CurrentGameLevel":9})", kTreeWithOneGame, 90);
  // Returns early because the flag is set. A copy taken now would replace level 3 in the backup
  // with the account's 9.
  conf().SaveLocalSnapshot();
  EXPECT_EQ(PlayerPrefs::GetString("LOCAL_GAME_SETTINGS_BACKUP"), R"({"CurrentGameLevel":3})");
  EXPECT_FALSE(PlayerPrefs::HasKey("LOCAL_USER_GAMES_BACKUP"));

  conf().RestoreLocalSnapshot();
  EXPECT_FALSE(conf().HasLocalSnapshot());
  EXPECT_EQ(GameSettings::Standard().CurrentGameLevel, 3);
  EXPECT_FALSE(PlayerPrefs::HasKey("USER_GAMES"));
  // Restoring removed the flag, so this call copies again, and the main key holds level 3 once
  // more.
  conf().SaveLocalSnapshot();  // the device's own data again
  EXPECT_EQ(PlayerPrefs::GetString("LOCAL_GAME_SETTINGS_BACKUP"), R"({"CurrentGameLevel":3})");
}

TEST_F(UserConfTest, PendingOfflineCopyIsAppliedForAKnownAccount) {
  // No user is known, so the call does nothing.
  conf().ApplyOfflineCacheIfPending();
  // A default profile has no positive id and is treated like a missing user, until id 4 is set
  // below.
  online_.currentUser = ApiUserProfileResponse{};
  conf().ApplyOfflineCacheIfPending();
  EXPECT_TRUE(online_.pendingApplied.empty());
  online_.currentUser->id = 4;
  conf().ApplyOfflineCacheIfPending();
  EXPECT_EQ(online_.pendingApplied, (std::vector<int32_t>{4}));
}

}  // namespace
}  // namespace qm
