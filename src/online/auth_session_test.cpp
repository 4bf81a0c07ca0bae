/*
 * Checks the account session, the remembered login, the protected preferences and the per-account
 * offline copy against a preference file on disk. A test puts state in either through the classes
 * or by writing preference keys directly, then looks at it from the other side, so the literal key
 * names used here must match those the code stores under. The session is one shared instance;
 * resetting it drops what is in memory while the store stays, and that is how a test plays a
 * restart of the program.
 */
#include "src/online/auth_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/platform/key_store.h"
#include "engine/platform/player_prefs.h"
#include "src/online/user_offline_prefs_cache.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using eng::PlayerPrefs;

// Adds helpers to the online fixture for building a profile, filling one account's offline copy
// and reading the raw preference file.
class AuthSessionTest : public testing::OnlineTest {
 public:
  // Sets only the id and a name derived from it, so User(3) is "user3". User(0) gives a profile
  // that parses but has no usable id.
  static ApiUserProfileResponse User(int32_t id) {
    ApiUserProfileResponse user;
    user.id = id;
    user.username = "user" + std::to_string(id);
    return user;
  }
  // Writes the pending flag together with all three pending values, so that a test can see which
  // of them a later call removes.
  static void StoreOfflineCopy(int32_t id) {
    PlayerPrefs::SetInt(UserOfflinePrefsCache::PendingKey(id), 1);
    PlayerPrefs::SetString(UserOfflinePrefsCache::GameSettingsKey(id), "{}");
    PlayerPrefs::SetString(UserOfflinePrefsCache::UserGamesKey(id), "{}");
    PlayerPrefs::SetString(UserOfflinePrefsCache::TotalScoreKey(id), "5");
    PlayerPrefs::Save();
  }
  // Closes the store for the time of the read and opens it again, so the test can go on using
  // preferences afterwards. SQLite may still hold recent writes in the "-wal" file beside the
  // database, so both are read; a file that does not exist adds no bytes.
  std::string PrefsFileBytes() const {
    PlayerPrefs::Close();
    std::string bytes;
    for (const char* suffix : {"", "-wal"}) {
      std::ifstream in(dataDir / ("prefs.sqlite" + std::string(suffix)), std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    PlayerPrefs::Open(dataDir / "prefs.sqlite");
    return bytes;
  }
};

TEST_F(AuthSessionTest, LoggedInNeedsATokenOrAnOfflineProfile) {
  AuthSession& session = AuthSession::Instance();
  EXPECT_FALSE(session.IsLoggedIn());
  PlayerPrefs::SetInt("AUTH_OFFLINE_SESSION", 1);
  // Only the flag is in the store at this point, which must not count as a login.
  session.LoadOfflineSessionIfNeeded();
  EXPECT_FALSE(session.IsLoggedIn());  // the flag without a profile
  session.SetCurrentUser(User(3));
  // Memory is emptied but the flag and the profile remain stored, so the login below can come only
  // from loading them. No access token is involved.
  AuthSession::ResetForTests();
  AuthSession::Instance().LoadOfflineSessionIfNeeded();
  EXPECT_TRUE(AuthSession::Instance().IsLoggedIn());
  EXPECT_FALSE(AuthSession::Instance().AccessToken().has_value());
}

TEST_F(AuthSessionTest, OfflineSessionNeedsAProfileWithAnId) {
  AuthSession& session = AuthSession::Instance();
  // This profile is valid JSON, but id 0 names no account. The refused entry must also leave no
  // flag behind, or the next start would try an offline session again.
  PlayerPrefs::SetString("AUTH_LOCAL_PROFILE", User(0).ToJson());
  session.EnterOfflineSession();
  EXPECT_FALSE(session.IsOfflineSession());
  EXPECT_FALSE(PlayerPrefs::HasKey("AUTH_OFFLINE_SESSION"));
  PlayerPrefs::SetString("AUTH_LOCAL_PROFILE", "not json");
  session.EnterOfflineSession();
  EXPECT_FALSE(session.IsOfflineSession());
  // With a real profile the entry succeeds, and it drops the access token set here: an offline
  // session holds none.
  session.SetTokens("a", "r", false);
  session.SetCurrentUser(User(8));
  session.EnterOfflineSession();
  EXPECT_TRUE(session.IsOfflineSession());
  EXPECT_FALSE(session.AccessToken().has_value());
  EXPECT_EQ(PlayerPrefs::GetInt("AUTH_OFFLINE_SESSION"), 1);
  // Leaving offline use removes the stored flag but keeps the profile in memory.
  session.ExitOfflineSession();
  EXPECT_FALSE(PlayerPrefs::HasKey("AUTH_OFFLINE_SESSION"));
  EXPECT_EQ(session.CurrentUser()->id, 8);
}

TEST_F(AuthSessionTest, RefreshTokenIsStoredOnlyWhenPersisted) {
  AuthSession& session = AuthSession::Instance();
  session.SetTokens("a", "refresh-secret", true);
  EXPECT_TRUE(PlayerPrefs::HasKey("AUTH_REFRESH_TOKEN"));
  session.SetTokens("a", "", true);
  EXPECT_FALSE(PlayerPrefs::HasKey("AUTH_REFRESH_TOKEN"));  // deleted, not stored empty
  session.SetTokens("a", "refresh-secret", true);
  // The same token set without persistence must also delete the copy stored by the call before;
  // merely skipping the write would leave it for the next start.
  session.SetTokens("a", "refresh-secret", false);
  EXPECT_FALSE(PlayerPrefs::HasKey("AUTH_REFRESH_TOKEN"));
}

TEST_F(AuthSessionTest, LoadPersistedRefreshTokenKeepsOrCreatesOne) {
  AuthSession& session = AuthSession::Instance();
  // With no token in memory or in the store, loading yields an empty string rather than none, so
  // the optional has a value afterwards.
  session.LoadPersistedRefreshToken();
  EXPECT_EQ(session.RefreshToken(), "");
  session.SetTokens("a", "in-memory", false);
  // The token was set without persistence, so the store has nothing to offer and the one in memory
  // must survive the load.
  session.LoadPersistedRefreshToken();
  EXPECT_EQ(session.RefreshToken(), "in-memory");
  session.SetTokens("a", "stored", true);
  AuthSession::ResetForTests();
  AuthSession::Instance().LoadPersistedRefreshToken();
  EXPECT_EQ(AuthSession::Instance().RefreshToken(), "stored");
}

TEST_F(AuthSessionTest, ClearDropsTheSessionAndOnlyThatUsersOfflineCopy) {
  AuthSession& session = AuthSession::Instance();
  // Two accounts have offline copies, so that clearing account 12 can be seen to leave account 13
  // alone.
  StoreOfflineCopy(12);
  StoreOfflineCopy(13);
  session.SetPendingLocalImport(true);
  StayLoggedInStorage::Save("login", "pw");
  session.SetTokens("a", "r", true);
  session.SetCurrentUser(User(12));
  // Comes after the profile is set, because entry needs one. It writes the offline flag, giving
  // Clear that key to remove as well.
  session.EnterOfflineSession();
  session.Clear();
  EXPECT_FALSE(session.IsLoggedIn());
  EXPECT_FALSE(session.RefreshToken().has_value());
  for (const char* key : {"AUTH_REFRESH_TOKEN", "AUTH_LOCAL_PROFILE", "AUTH_OFFLINE_SESSION"}) {
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
  }
  for (const std::string& key : {UserOfflinePrefsCache::PendingKey(12), UserOfflinePrefsCache::GameSettingsKey(12),
                                 UserOfflinePrefsCache::UserGamesKey(12), UserOfflinePrefsCache::TotalScoreKey(12)}) {
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
  }
  // What is not tied to the cleared account stays: the other account's copy, the pending import
  // flag and the remembered login.
  EXPECT_TRUE(UserOfflinePrefsCache::HasPendingChanges(13));
  EXPECT_TRUE(session.PendingLocalImport());
  EXPECT_TRUE(StayLoggedInStorage::IsEnabled());
  std::string login, password;
  EXPECT_TRUE(StayLoggedInStorage::TryLoad(login, password));
  // Without a user no offline copy goes.
  session.Clear();
  EXPECT_TRUE(UserOfflinePrefsCache::HasPendingChanges(13));
}

TEST_F(AuthSessionTest, RememberedLogin) {
  std::string login = "x", password = "y";
  // A failed load also empties its output, so the "x" set above must not remain as if it had been
  // read.
  EXPECT_FALSE(StayLoggedInStorage::TryLoad(login, password));
  EXPECT_EQ(login, "");
  // A login without a password cannot be loaded back.
  StayLoggedInStorage::Save("alice", "");
  EXPECT_FALSE(StayLoggedInStorage::TryLoad(login, password));
  StayLoggedInStorage::Save("alice", "hunter22");
  EXPECT_TRUE(StayLoggedInStorage::TryLoad(login, password));
  EXPECT_EQ(login, "alice");
  EXPECT_EQ(password, "hunter22");
  StayLoggedInStorage::Clear();
  EXPECT_FALSE(StayLoggedInStorage::IsEnabled());
  EXPECT_FALSE(PlayerPrefs::HasKey("AUTH_SAVED_LOGIN"));
  EXPECT_FALSE(PlayerPrefs::HasKey("AUTH_SAVED_PASSWORD"));
}

TEST_F(AuthSessionTest, SecretsAreUnreadableInThePreferenceFile) {
  const std::string token = "refresh-0123456789abcdef";
  const std::string password = "pass-0123456789abcdef";
  AuthSession::Instance().SetTokens("access-0123456789abcdef", token, true);
  StayLoggedInStorage::Save("alice", password);
  // Both keys are searched for both secrets, so a secret stored under the wrong key would show up
  // too.
  for (const char* key : {"AUTH_REFRESH_TOKEN", "AUTH_SAVED_PASSWORD"}) {
    const std::string stored = PlayerPrefs::GetString(key);
    EXPECT_EQ(stored.find(token), std::string::npos) << key;
    EXPECT_EQ(stored.find(password), std::string::npos) << key;
  }
  const std::string file = PrefsFileBytes();
  // An empty read would let all the searches for absent text pass, so the test stops here in that
  // case.
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.find(token), std::string::npos);
  EXPECT_EQ(file.find(password), std::string::npos);
  // The access token is not written to the preferences at all, even when the session is persisted.
  EXPECT_EQ(file.find("access-0123456789abcdef"), std::string::npos);
  EXPECT_NE(file.find("alice"), std::string::npos);  // the login itself is no secret
  // The comparison is for equality, so the key file must be readable and writable by its owner and
  // carry no permission for group or others.
  EXPECT_EQ(std::filesystem::status(eng::KeyStore::KeyFilePath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(AuthSessionTest, TamperedForeignOrMovedSecretsReadAsAbsent) {
  StayLoggedInStorage::Save("alice", "hunter22");
  const std::string sealed = PlayerPrefs::GetString("AUTH_SAVED_PASSWORD");
  std::string login, password;
  struct Case {
    const char* what;
    std::string stored;
  };
  std::string flipped = sealed;
  // Changes one character near the end. The choice between 'A' and 'B' guarantees a real change
  // even when the character already is 'A'.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  const std::vector<Case> cases = {
      {"tampered", flipped},
      {"plain text", "hunter22"},
      {"truncated", sealed.substr(0, 10)},
      {"empty", ""},
  };
  // Each value takes the place of the sealed password, and each must make the load fail in the
  // ordinary way instead of returning wrong text.
  for (const Case& c : cases) {
    PlayerPrefs::SetString("AUTH_SAVED_PASSWORD", c.stored);
    EXPECT_FALSE(StayLoggedInStorage::TryLoad(login, password)) << c.what;
  }
  // Under another key name it does not decrypt either.
  PlayerPrefs::SetString("AUTH_REFRESH_TOKEN", sealed);
  // The session has no token in memory, so the unreadable value gives the same empty string as an
  // empty store.
  AuthSession::Instance().LoadPersistedRefreshToken();
  EXPECT_EQ(AuthSession::Instance().RefreshToken(), "");
  // Another install's key.
  PlayerPrefs::SetString("AUTH_SAVED_PASSWORD", sealed);
  // Shows that the sealed value still opens with the present key, so the failure below is due to
  // the key alone.
  EXPECT_TRUE(StayLoggedInStorage::TryLoad(login, password));
  std::filesystem::remove(eng::KeyStore::KeyFilePath());
  eng::KeyStore::Reset();
  EXPECT_FALSE(StayLoggedInStorage::TryLoad(login, password));
}

TEST_F(AuthSessionTest, DamagedKeyFileIsReplaced) {
  // The temporary stream is closed at the end of this statement, so the five bytes are on disk
  // before the key store is reset.
  std::ofstream(eng::KeyStore::KeyFilePath(), std::ios::binary) << "short";
  eng::KeyStore::Reset();
  const auto sealed = eng::KeyStore::Protect("K", "secret");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(eng::KeyStore::Unprotect("K", *sealed), "secret");
  // The damaged file itself must be replaced by one of full length; a new key held only in memory
  // would be lost at the next start.
  EXPECT_EQ(std::filesystem::file_size(eng::KeyStore::KeyFilePath()), 32u);
}

TEST_F(AuthSessionTest, OfflineCopyPerAccount) {
  EXPECT_FALSE(UserOfflinePrefsCache::HasPendingChanges(0));
  // Even a complete set of stored values does not count for id 0.
  StoreOfflineCopy(0);
  EXPECT_FALSE(UserOfflinePrefsCache::HasPendingChanges(0));
  std::string json;
  int64_t score = 7;
  // A failed read sets the score to 0, so the 7 from above does not survive.
  EXPECT_FALSE(UserOfflinePrefsCache::TryGetPendingTotalScore(4, score));
  EXPECT_EQ(score, 0);
  StoreOfflineCopy(4);
  EXPECT_TRUE(UserOfflinePrefsCache::TryGetPendingGameSettings(4, json));
  EXPECT_EQ(json, "{}");
  struct Case {
    std::string stored;
    bool ok;
    int64_t score;
  };
  // A negative score is accepted but read as 0. The largest 64-bit value still fits, while a
  // longer number is refused rather than cut down to it. Trailing text, as in "12x", refuses the
  // whole value.
  for (const Case& c : std::vector<Case>{{"5", true, 5}, {"-9", true, 0}, {"", false, 0}, {"12x", false, 0},
                                         {"9223372036854775807", true, INT64_MAX}, {"99999999999999999999", false, 0}}) {
    PlayerPrefs::SetString(UserOfflinePrefsCache::TotalScoreKey(4), c.stored);
    EXPECT_EQ(UserOfflinePrefsCache::TryGetPendingTotalScore(4, score), c.ok) << c.stored;
    EXPECT_EQ(score, c.score) << c.stored;
  }
  // Removing the games leaves the account pending, since its settings and score are still waiting.
  UserOfflinePrefsCache::ClearUserGames(4);
  EXPECT_FALSE(UserOfflinePrefsCache::TryGetPendingUserGames(4, json));
  EXPECT_TRUE(UserOfflinePrefsCache::HasPendingChanges(4));
}

}  // namespace
}  // namespace qm
