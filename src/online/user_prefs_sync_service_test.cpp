/*
 * Runs the sync service against a test server, with restarts and second devices played in one
 * process by switching data folders. UseDevice resets the process-wide state and loads the local
 * data, and StartApp adds the silent restore. Saves start uploads by themselves, so a test calls
 * Settle before it reads the account, clears the request log or changes device. Failures come from
 * scripted replies, which have to be cleared before a step that needs the server's own answer.
 */
#include "src/online/user_prefs_sync_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/http_client.h"
#include "engine/platform/key_store.h"
#include "engine/platform/player_prefs.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/user_conf.h"
#include "src/online/account_flows.h"
#include "src/online/auth_session.h"
#include "src/online/user_offline_prefs_cache.h"
#include "src/online/vestro_online_services.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using eng::PlayerPrefs;
using testing::ScriptedReply;

// Shared by CreateAccount, LogIn and ServerPrefs, so each can enter an account that another one
// made.
constexpr const char* kPassword = "password1";

// Devices are data folders; the process-wide state is set up anew for each, as at an app start.
class PrefsSyncTest : public testing::OnlineTest {
 public:
  // UseDevice comes last because it loads the local data, with the number rules, services and
  // routine host already installed.
  PrefsSyncTest() {
    InstallPuzzleNumberRules();
    OnlineServices::Install(&online);
    AuthRuntime::SetCoroutineHost(host);
    UseDevice(dataDir.path());
  }
  ~PrefsSyncTest() override {
    // The host and the services are uninstalled while they still exist: members are destroyed
    // after this body has run.
    AuthRuntime::SetCoroutineHost(nullptr);
    OnlineServices::Install(nullptr);
    UserPrefsSyncService::ClearPushBlock();
    UserConf::ResetInstance();
    GameSettings::Standard() = GameSettings();
  }

  static UserConf& Conf() { return UserConf::Instance(); }
  // Dereferenced without a null test, which relies on UseDevice having loaded the settings.
  static GameSettings& Settings() { return *Conf().MyGameSettings; }

  // The app on that device, its local data loaded; nothing restored yet.
  void UseDevice(const std::filesystem::path& dir) {
    // Routines of the previous device stop first; one still running would work on the store and
    // configuration that are reset next.
    host->StopAllRoutines();
    PlayerPrefs::Close();
    eng::Application::SetPersistentDataPath(dir);
    PlayerPrefs::Open(dir / "prefs.sqlite");
    eng::KeyStore::Reset();
    AuthSession::ResetForTests();
    UserPrefsSyncService::ClearPushBlock();
    UserConf::ResetInstance();
    // The standard settings are process-wide too, and the service falls back on their language, so
    // a change in one test would reach the next.
    GameSettings::Standard() = GameSettings();
    Conf().LoadGameSettings();
    Conf().LoadUserGames();
  }

  // An app start on the device: the local load and the silent restore.
  // Frames are slower than the others, so a loaded machine's slow server stays far inside the
  // restore's cap, which counts frame time.
  void StartApp(const std::filesystem::path& dir) {
    UseDevice(dir);
    const eng::RoutineHandle restore = host->StartRoutine(UserPrefsSyncService::TrySilentRestoreRoutine(Conf()));
    // A bound in real time above the service's limit of 45 seconds, so a restore that never ends
    // fails the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (restore.IsRunning() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      harness.Step();
    }
    ASSERT_FALSE(restore.IsRunning());
  }

  void GoOnline() {
    // An ASSERT leaves only the helper it stands in, so the calling test goes on after a failure
    // here.
    ASSERT_TRUE(RunToEnd(VestroConnectivityService::Probe()));
    ASSERT_TRUE(VestroConnectivityService::IsOnline());
  }

  // A verified account on the server.
  void CreateAccount(const std::string& name) {
    // Uses a client of its own, so the app's session is not involved. Registration is answered
    // with 201, and the token from the mail then verifies the address.
    const testing::ApiClient api(server);
    const nlohmann::json account = {{"username", name}, {"email", name + "@example.org"}, {"password", kPassword}};
    ASSERT_EQ(api.Call("POST", "/auth/register", account.dump()).status, 201);
    const auto token = server.MailToken(name + "@example.org");
    ASSERT_TRUE(token);
    ASSERT_EQ(api.Call("POST", "/auth/verify-email", nlohmann::json{{"token", *token}}.dump()).status, 200);
  }

  AccountFlows::LoginResult LogIn(const std::string& name, bool stay = true) {
    AccountFlows::LoginResult got;
    // This helper returns a value, so it needs EXPECT: the ASSERT macros compile only in functions
    // returning void. On a failure `got` keeps its initial values.
    EXPECT_TRUE(RunToEnd(AccountFlows::LoginRoutine(nullptr, &Conf(), name, kPassword, stay,
                                                    [&](AccountFlows::LoginResult r) { got = std::move(r); }),
                         30));
    return got;
  }

  void LogOut() {
    bool done = false;
    // Both checks are needed: the routine must end, and it must report success through its
    // callback.
    ASSERT_TRUE(RunToEnd(AccountFlows::LogoutRoutine(nullptr, &Conf(), [&](bool ok) { done = ok; }), 30));
    ASSERT_TRUE(done);
  }

  // The account's values as the server keeps them.
  nlohmann::json ServerPrefs(const std::string& name) {
    // Logs in separately from the app, so the result is the server's copy and not what the device
    // believes it sent.
    const testing::ApiClient api(server);
    const auto login = api.Call("POST", "/auth/login", nlohmann::json{{"login", name}, {"password", kPassword}}.dump());
    EXPECT_EQ(login.status, 200);
    // A missing token becomes an empty string, so a failed login shows up as a wrong status in the
    // next check.
    const auto prefs = api.Call("GET", "/users/me/prefs?app=quelmira", "", login.json.value("access_token", ""));
    EXPECT_EQ(prefs.status, 200);
    return prefs.json;
  }

  // While logged in online, the save also starts an upload, so the account follows after a Settle.
  void SetLevelAndSave(int32_t level) {
    Settings().CurrentGameLevel = level;
    Conf().SaveGameSettings();
  }
  void AddGameAndSave(const std::string& name) {
    // The content "{}" is enough, since the tests look for a game's presence under this prefix and
    // not at its data.
    Conf().MyUserGames.Save("Tavrimel/" + name, "{}");
    ASSERT_TRUE(Conf().SaveUserGames());
  }
  // Lets the uploads started by saves arrive.
  void Settle() {
    // Some frames come first so that a request can start and be counted; waiting for zero at once
    // could end too early. The last frame leaves room for handling the answer.
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_TRUE(FramesUntil([] { return eng::HttpClient::RunningCount() == 0; }));
    Frame();
  }
  static bool HasGame(const std::string& name) { return Conf().MyUserGames.Load("Tavrimel/" + name).has_value(); }

  // The device's own data, before any account.
  void OwnData(int32_t level, const std::string& game, int64_t score) {
    // The level, game and score given here differ from the account's values in most tests, so
    // ExpectOwnData can tell whether a logout brought the device's data back.
    SetLevelAndSave(level);
    AddGameAndSave(game);
    Settings().TotalScore = score;
    Conf().SaveTotalScore();
  }
  void ExpectOwnData(int32_t level, const std::string& game, int64_t score) {
    EXPECT_EQ(Settings().CurrentGameLevel, level);
    EXPECT_TRUE(HasGame(game)) << game;
    EXPECT_EQ(Conf().GetTotalScoreValue(), score);
  }

  VestroOnlineServices online;
  eng::testing::ScratchDir otherDevice;
};

// Device A owns level 3, sees 1 after the login and saves 5. Device B owns 9, receives 5 and saves
// 6. A restarts and receives 6; the logouts then bring back 3 and 9.
TEST_F(PrefsSyncTest, TwoDevicesOfOneAccountMeetOnTheServerAndLeaveWithTheirOwnData) {
  CreateAccount("mira");
  GoOnline();
  OwnData(3, "a-own", 11);
  ASSERT_EQ(LogIn("mira").outcome, AccountFlows::LoginOutcome::LoggedIn);
  // The new account starts from defaults, in this device's language.
  EXPECT_EQ(Settings().CurrentGameLevel, 1);
  SetLevelAndSave(5);
  AddGameAndSave("from-a");
  Settle();

  // Device A is left without a logout, so its remembered login is there for the silent start
  // further down.
  UseDevice(otherDevice.path());
  GoOnline();
  OwnData(9, "b-own", 22);
  ASSERT_EQ(LogIn("mira").outcome, AccountFlows::LoginOutcome::LoggedIn);
  EXPECT_EQ(Settings().CurrentGameLevel, 5);
  EXPECT_TRUE(HasGame("from-a"));
  // The account's games replace the device's own and are not merged with them.
  EXPECT_FALSE(HasGame("b-own"));
  SetLevelAndSave(6);
  Settle();

  // Device A starts again: it logs in silently and pulls B's change.
  StartApp(dataDir.path());
  GoOnline();
  ASSERT_TRUE(AuthSession::Instance().IsLoggedIn());
  EXPECT_EQ(Settings().CurrentGameLevel, 6);
  EXPECT_TRUE(HasGame("from-a"));
  LogOut();
  ExpectOwnData(3, "a-own", 11);
  EXPECT_FALSE(AuthSession::Instance().IsLoggedIn());

  // B restarts as well before its logout, so its own data has to survive a silent login too.
  StartApp(otherDevice.path());
  GoOnline();
  LogOut();
  ExpectOwnData(9, "b-own", 22);
  // The settings arrive as a JSON text inside the answer, so the check searches for the member as
  // written. Level 6 also shows that the logouts did not upload the devices' own levels.
  EXPECT_NE(ServerPrefs("mira")["game_settings"].get<std::string>().find("\"CurrentGameLevel\":6"), std::string::npos);
}

// Fault mended: answers to overlapping uploads arrive in any order and the last one wins, so
// uploads never overlap and the server ends with the device's latest values.
TEST_F(PrefsSyncTest, SavesInQuickSuccessionLeaveTheLatestValuesOnTheServer) {
  CreateAccount("quick");
  GoOnline();
  ASSERT_EQ(LogIn("quick").outcome, AccountFlows::LoginOutcome::LoggedIn);
  // Uploads from the login have to end first, so the count below covers only the saves that
  // follow.
  Settle();
  server.Hooks().ClearRequests();
  std::vector<bool> outcomes;
  // No frame passes within this loop, so the first upload is still under way when the others are
  // asked for. They all share the second one, which carries level 6 and the game added last.
  for (int level = 2; level <= 6; ++level) {
    Settings().CurrentGameLevel = level;
    Conf().SaveGameSettings();
    UserPrefsSyncService::PushAll(Conf(), [&](bool ok) { outcomes.push_back(ok); });
  }
  AddGameAndSave("last");
  Settle();
  // Five callbacks for five explicit calls, each with success, although two uploads carried them.
  EXPECT_EQ(outcomes, std::vector<bool>(5, true));
  EXPECT_EQ(Logged("/users/me/prefs", "PUT").size(), 2u);
  const auto prefs = ServerPrefs("quick");
  EXPECT_NE(prefs["game_settings"].get<std::string>().find("\"CurrentGameLevel\":6"), std::string::npos);
  EXPECT_NE(prefs["user_games"].get<std::string>().find("last"), std::string::npos);
}

TEST_F(PrefsSyncTest, EmptyAccountSettingsKeepTheDeviceLanguageAndAreUploadedOnce) {
  CreateAccount("lena");
  GoOnline();
  // Set before the login, so it is the language in use when the pull starts. The new account has
  // no settings, which makes the pull keep it and send it up.
  Settings().LanguageCode = "de";
  Conf().SaveGameSettings();
  ASSERT_EQ(LogIn("lena").outcome, AccountFlows::LoginOutcome::LoggedIn);
  Settle();
  EXPECT_EQ(Settings().LanguageCode, "de");
  EXPECT_NE(ServerPrefs("lena")["game_settings"].get<std::string>().find("\"LanguageCode\":\"de\""), std::string::npos);

  // Settings that exist on the account bring their language.
  UseDevice(otherDevice.path());
  GoOnline();
  ASSERT_EQ(LogIn("lena").outcome, AccountFlows::LoginOutcome::LoggedIn);
  // This device never chose "de" itself, so the value came with the account's settings.
  EXPECT_EQ(Settings().LanguageCode, "de");
}

// Mend: a start whose silent login gets no answer or a server fault keeps the login and plays
// offline; only a refusal forgets it.
TEST_F(PrefsSyncTest, SilentStartKeepsTheLoginUnlessTheServerRefusesIt) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    bool remembered;  // credentials remembered, else only the refresh token
    // False for 400, 401 and 403, the codes that IsRefusal names.
    bool keepsLogin;
  };
  // A 200 whose body holds no tokens stands with the server faults: it is no refusal, so the login
  // is kept.
  const Case cases[] = {
      {"no answer", ScriptedReply::Close(), true, true},
      {"500", ScriptedReply::Answer(500, R"({"detail":"boom"})"), true, true},
      {"503 html", ScriptedReply::Answer(503, "<html>down</html>", "text/html"), true, true},
      {"200 not tokens", ScriptedReply::Answer(200, "[]"), true, true},
      {"refresh 502", ScriptedReply::Answer(502), false, true},
      {"401", ScriptedReply::Answer(401, R"({"detail":"Invalid credentials"})"), true, false},
      {"403", ScriptedReply::Answer(403, R"({"detail":"no"})"), true, false},
      {"refresh 400", ScriptedReply::Answer(400, R"({"detail":"bad"})"), false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "user" + std::to_string(n);
    // A new folder for each row, so credentials, tokens and snapshot do not carry over from the
    // row before.
    const eng::testing::ScratchDir device;
    UseDevice(device.path());
    CreateAccount(name);
    GoOnline();
    // The device owns level 4 and the account gets 8 below, so the level after the restart tells
    // whose data is in use.
    OwnData(4, "own", 7);
    ASSERT_EQ(LogIn(name, c.remembered).outcome, AccountFlows::LoginOutcome::LoggedIn);
    // Without remembered credentials the start looks for a persisted refresh token; it is stored
    // by hand so that there is something to restore.
    if (!c.remembered) AuthSession::Instance().PersistRefreshToken();
    SetLevelAndSave(8);  // the account's data on this device
    Settle();

    // Scripted after the login above, so the reply meets the request made by the restart. The row
    // decides which of the two paths that is.
    server.Hooks().Script("POST", c.remembered ? "/api/v1/auth/login" : "/api/v1/auth/refresh", c.reply);
    StartApp(device.path());
    server.Hooks().ClearScripts();
    std::string login;
    std::string password;
    if (c.keepsLogin) {
      // The expected result is the row's own value: credentials are found where they were
      // remembered and are absent in the refresh row.
      EXPECT_EQ(StayLoggedInStorage::TryLoad(login, password), c.remembered);
      EXPECT_TRUE(AuthSession::Instance().IsOfflineSession());
      EXPECT_TRUE(AuthSession::Instance().IsLoggedIn());
      EXPECT_EQ(Settings().CurrentGameLevel, 8);
      // Rows with credentials pass by the first operand; the refresh row needs its token still
      // stored.
      EXPECT_TRUE(c.remembered || PlayerPrefs::HasKey("AUTH_REFRESH_TOKEN"));
    } else {
      EXPECT_FALSE(StayLoggedInStorage::TryLoad(login, password));
      EXPECT_FALSE(AuthSession::Instance().IsLoggedIn());
      EXPECT_FALSE(PlayerPrefs::HasKey("AUTH_REFRESH_TOKEN"));
      // Without the account the device has its own data again.
      ExpectOwnData(4, "own", 7);
    }
    ++n;
  }
}

TEST_F(PrefsSyncTest, SilentRestoreEndsAtItsCapWhateverTheNetworkDoes) {
  CreateAccount("slow");
  GoOnline();
  ASSERT_EQ(LogIn("slow").outcome, AccountFlows::LoginOutcome::LoggedIn);
  // Raises the request's own limit to 120 seconds, above the cap of 45, so that the cap is what
  // ends the restore.
  PointAtServer("REQUEST_TIMEOUT_SECONDS=120");
  server.Hooks().Script("POST", "/api/v1/auth/login", ScriptedReply::Hang());
  UseDevice(dataDir.path());
  const double start = eng::Time::realtimeSinceStartup();
  ASSERT_TRUE(RunToEnd(UserPrefsSyncService::TrySilentRestoreRoutine(Conf()), 60));
  const double took = eng::Time::realtimeSinceStartup() - start;
  // The cap is tested once a frame, so the routine ends at the first frame at or after 45 seconds;
  // the extra 0.1 leaves room for that frame.
  EXPECT_GE(took, UserPrefsSyncService::SilentRestoreTimeoutSeconds);
  EXPECT_LT(took, UserPrefsSyncService::SilentRestoreTimeoutSeconds + 0.1);
  EXPECT_FALSE(AuthSession::Instance().IsLoggedIn());
  EXPECT_TRUE(harness.log().Contains(eng::LogLevel::Warning, "UserPrefsSyncService: silent restore timed out; continuing startup."));
  // No token had arrived when the time ran out, so RunWithTimeout leaves the flag alone.
  EXPECT_FALSE(UserPrefsSyncService::PushesBlocked());

  // Cut off after the login, during the pull: uploads wait as after a failed pull.
  server.Hooks().ClearScripts();
  // This time the login is answered and the prefs request hangs, so the cap strikes with a token
  // in place.
  server.Hooks().Script("GET", "/api/v1/users/me/prefs", ScriptedReply::Hang());
  UseDevice(dataDir.path());
  ASSERT_TRUE(RunToEnd(UserPrefsSyncService::TrySilentRestoreRoutine(Conf()), 60));
  EXPECT_TRUE(AuthSession::Instance().IsLoggedIn());
  EXPECT_TRUE(UserPrefsSyncService::PushesBlocked());
  server.Hooks().ClearScripts();
}

// Mend: the snapshot is taken only while the main keys hold the device's own data, so restarts with
// a remembered login never turn the account's data into the device's.
TEST_F(PrefsSyncTest, RestartsWhileLoggedInKeepTheDevicesOwnSnapshot) {
  CreateAccount("kai");
  GoOnline();
  // The device owns level 2 and the account gets 7, so the two cannot be mistaken for each other
  // after the logout.
  OwnData(2, "mine", 5);
  ASSERT_EQ(LogIn("kai").outcome, AccountFlows::LoginOutcome::LoggedIn);
  SetLevelAndSave(7);
  AddGameAndSave("account-game");
  Settle();
  // Each start asks for a snapshot while level 7 is in use. If that overwrote the first one, the
  // logout would bring back 7 instead of 2.
  for (int start = 0; start < 2; ++start) {
    StartApp(dataDir.path());
    GoOnline();
    ASSERT_TRUE(AuthSession::Instance().IsLoggedIn());
    EXPECT_EQ(Settings().CurrentGameLevel, 7);
  }
  LogOut();
  ExpectOwnData(2, "mine", 5);
  EXPECT_FALSE(HasGame("account-game"));
  // The logout restores the snapshot and leaves none behind.
  EXPECT_FALSE(Conf().HasLocalSnapshot());
}

// Mend: a pull that failed blocks uploads, so this device never writes its copy over the
// account's; the changes wait in the offline copy for the player's choice.
TEST_F(PrefsSyncTest, AFailedPullBlocksUploadsUntilAPullSucceeds) {
  struct Case {
    const char* name;
    ScriptedReply reply;
  };
  // The first two rows are failed requests; the others answer 200 with bodies that ReadPrefsAnswer
  // must turn down. The last text has 5 << 20, that is 5,242,880, characters, and its object lacks
  // the other two members as well.
  const Case cases[] = {
      {"500", ScriptedReply::Answer(500, R"({"detail":"db"})")},
      {"no answer", ScriptedReply::Close()},
      {"html", ScriptedReply::Answer(200, "<html></html>", "text/html")},
      {"empty object", ScriptedReply::Answer(200, "{}")},
      {"partial", ScriptedReply::Answer(200, R"({"total_score":5})")},
      {"wrong kinds", ScriptedReply::Answer(200, R"({"game_settings":1,"user_games":[],"total_score":"9"})")},
      {"array", ScriptedReply::Answer(200, "[1,2]")},
      {"oversized", ScriptedReply::Answer(200, R"({"game_settings":")" + std::string(5 << 20, 'x') + "\"}")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "pull" + std::to_string(n++);
    const eng::testing::ScratchDir device;
    UseDevice(device.path());
    CreateAccount(name);
    GoOnline();
    ASSERT_EQ(LogIn(name).outcome, AccountFlows::LoginOutcome::LoggedIn);
    // Level 6 is what the account holds; 9 is saved later, while uploads are blocked, so each copy
    // can be recognised.
    SetLevelAndSave(6);
    AddGameAndSave("account");
    Settle();

    server.Hooks().Script("GET", "/api/v1/users/me/prefs", c.reply);
    StartApp(device.path());
    server.Hooks().ClearScripts();
    GoOnline();
    // The login went through and only the pull failed. With a token in place, the flag is what
    // keeps the save below from being uploaded.
    ASSERT_FALSE(AuthSession::Instance().AccessToken().value_or("").empty());
    EXPECT_TRUE(UserPrefsSyncService::PushesBlocked());
    // Every local value stays.
    EXPECT_EQ(Settings().CurrentGameLevel, 6);
    EXPECT_TRUE(HasGame("account"));

    // Emptied so that the check for uploads covers only the save made while blocked.
    server.Hooks().ClearRequests();
    SetLevelAndSave(9);
    Settle();
    EXPECT_TRUE(Logged("/users/me/prefs", "PUT").empty());
    const int32_t id = AuthSession::Instance().CurrentUser()->id;
    EXPECT_TRUE(UserOfflinePrefsCache::HasPendingChanges(id));
    // The account still has level 6, while 9 waits in the offline copy.
    EXPECT_NE(ServerPrefs(name)["game_settings"].get<std::string>().find("\"CurrentGameLevel\":6"), std::string::npos);

    // The player keeps the offline changes: they go up and uploads resume.
    bool ok = false;
    // PushOfflineCache does not test the flag, so it can upload while PushAll is held back, and
    // its success lifts the block.
    UserPrefsSyncService::PushOfflineCache(Conf(), id, [&](bool done, std::string) { ok = done; });
    // Waits for success itself; a reported failure leaves `ok` false and the wait fails.
    ASSERT_TRUE(FramesUntil([&] { return ok; }));
    EXPECT_FALSE(UserPrefsSyncService::PushesBlocked());
    EXPECT_FALSE(UserOfflinePrefsCache::HasPendingChanges(id));
    EXPECT_NE(ServerPrefs(name)["game_settings"].get<std::string>().find("\"CurrentGameLevel\":9"), std::string::npos);
  }
}

TEST_F(PrefsSyncTest, AReconnectionRetriesABlockedPullWhenNothingWaits) {
  CreateAccount("rita");
  GoOnline();
  ASSERT_EQ(LogIn("rita").outcome, AccountFlows::LoginOutcome::LoggedIn);
  SetLevelAndSave(4);
  Settle();
  // Only the pull is scripted, so the silent login succeeds and the session is online with uploads
  // blocked.
  server.Hooks().Script("GET", "/api/v1/users/me/prefs", ScriptedReply::Answer(503));
  StartApp(dataDir.path());
  server.Hooks().ClearScripts();
  ASSERT_TRUE(UserPrefsSyncService::PushesBlocked());
  GoOnline();
  // The session is not offline, so the routine takes its first branch. Uploads are blocked, a
  // token exists and no change is pending, so it pulls.
  ASSERT_TRUE(RunToEnd(UserPrefsSyncService::TryRestoreOnlineSessionRoutine(Conf())));
  EXPECT_FALSE(UserPrefsSyncService::PushesBlocked());
  // A save now reaches the account again, which shows that uploads resume and not merely that the
  // flag changed.
  SetLevelAndSave(10);
  Settle();
  EXPECT_NE(ServerPrefs("rita")["game_settings"].get<std::string>().find("\"CurrentGameLevel\":10"), std::string::npos);
}

TEST_F(PrefsSyncTest, AnOfflineChangeIsKeptAndOfferedAtTheReconnection) {
  CreateAccount("otto");
  GoOnline();
  ASSERT_EQ(LogIn("otto").outcome, AccountFlows::LoginOutcome::LoggedIn);
  SetLevelAndSave(3);
  Settle();

  // A closed connection is no refusal, so the start enters the offline session with the login
  // kept.
  server.Hooks().Script("POST", "/api/v1/auth/login", ScriptedReply::Close());
  StartApp(dataDir.path());
  server.Hooks().ClearScripts();
  ASSERT_TRUE(AuthSession::Instance().IsOfflineSession());
  const int32_t id = AuthSession::Instance().CurrentUser()->id;
  SetLevelAndSave(8);
  AddGameAndSave("offline");
  // Saves made in the offline session are put in the account's offline copy, with no failed upload
  // needed first.
  EXPECT_TRUE(UserOfflinePrefsCache::HasPendingChanges(id));

  // The next start in the offline session applies the copy without a request.
  server.Hooks().ClearRequests();
  StartApp(dataDir.path());
  EXPECT_TRUE(server.Hooks().Requests().empty());
  // Level 8 was saved offline and the account still has 3, so the value came from this device.
  EXPECT_EQ(Settings().CurrentGameLevel, 8);
  EXPECT_TRUE(HasGame("offline"));
  EXPECT_TRUE(UserOfflinePrefsCache::HasPendingChanges(id));

  // Reconnection: the session goes online, the copy is not overwritten by a pull.
  GoOnline();
  ASSERT_TRUE(RunToEnd(UserPrefsSyncService::TryRestoreOnlineSessionRoutine(Conf())));
  EXPECT_FALSE(AuthSession::Instance().IsOfflineSession());
  EXPECT_TRUE(AuthSession::Instance().IsLoggedIn());
  // The routine stops after the profile because changes are pending; a pull would have brought
  // level 3 back.
  EXPECT_TRUE(Logged("/users/me/prefs", "GET").empty());
  EXPECT_TRUE(UserOfflinePrefsCache::HasPendingChanges(id));
  EXPECT_EQ(Settings().CurrentGameLevel, 8);

  bool ok = false;
  // The explicit upload is what finally moves the offline game to the account.
  UserPrefsSyncService::PushOfflineCache(Conf(), id, [&](bool done, std::string) { ok = done; });
  ASSERT_TRUE(FramesUntil([&] { return ok; }));
  EXPECT_NE(ServerPrefs("otto")["user_games"].get<std::string>().find("offline"), std::string::npos);
}

TEST_F(PrefsSyncTest, AReconnectionRefusedLeavesTheOfflineSession) {
  CreateAccount("ivo");
  GoOnline();
  ASSERT_EQ(LogIn("ivo").outcome, AccountFlows::LoginOutcome::LoggedIn);
  server.Hooks().Script("POST", "/api/v1/auth/login", ScriptedReply::Close());
  StartApp(dataDir.path());
  ASSERT_TRUE(AuthSession::Instance().IsOfflineSession());
  // The login script made the start go offline; this one answers the refresh request that the
  // reconnection makes.
  server.Hooks().Script("POST", "/api/v1/auth/refresh", ScriptedReply::Answer(401, R"({"detail":"no"})"));
  GoOnline();
  ASSERT_TRUE(RunToEnd(UserPrefsSyncService::TryRestoreOnlineSessionRoutine(Conf())));
  // The same 401 at a silent start would have cleared the session; here the player can go on
  // offline.
  EXPECT_TRUE(AuthSession::Instance().IsOfflineSession());
  server.Hooks().ClearScripts();
}

TEST_F(PrefsSyncTest, ImportUploadsTheDevicesDataOnceAndAFailureKeepsItPending) {
  CreateAccount("nia");
  GoOnline();
  OwnData(7, "device-game", 40);
  // The mark makes the login try the import. It is set by hand because CreateAccount registers
  // outside the app.
  AuthSession::Instance().SetPendingLocalImport(true);
  server.Hooks().Script("POST", "/api/v1/users/me/prefs/import-local", ScriptedReply::Answer(500));
  const auto failed = LogIn("nia");
  EXPECT_TRUE(failed.importFailed);
  // A failed import does not clear the mark, so the device's data is still due for upload.
  EXPECT_TRUE(AuthSession::Instance().PendingLocalImport());
  server.Hooks().ClearScripts();
  LogOut();
  // Set again for the second login, after the logout has ended the first session.
  AuthSession::Instance().SetPendingLocalImport(true);
  const auto imported = LogIn("nia");
  EXPECT_FALSE(imported.importFailed);
  EXPECT_FALSE(AuthSession::Instance().PendingLocalImport());
  // The answer to the import is applied to the device, and it carries the same values that were
  // sent: 7, "device-game" and 40.
  ExpectOwnData(7, "device-game", 40);
  const auto prefs = ServerPrefs("nia");
  EXPECT_EQ(prefs["total_score"], 40);
  EXPECT_NE(prefs["user_games"].get<std::string>().find("device-game"), std::string::npos);
}

TEST_F(PrefsSyncTest, OperationsWithoutSessionOrHostReportOnceOrNotAtAll) {
  std::vector<std::string> errors;
  // Each call must report a failure, and the length of the list counts the calls.
  auto keep = [&](bool ok, std::string error) {
    EXPECT_FALSE(ok);
    errors.push_back(std::move(error));
  };
  UserPrefsSyncService::PullAndApply(Conf(), keep);
  UserPrefsSyncService::ImportLocalOnce(Conf(), keep);
  UserPrefsSyncService::PushOfflineCache(Conf(), 3, keep);
  EXPECT_EQ(errors, (std::vector<std::string>{"Not logged in", "Not logged in", "Not logged in"}));

  // Now there is a token, so the id of 0 alone is what gets the call refused.
  AuthSession::Instance().SetTokens("token", "", false);
  UserPrefsSyncService::PushOfflineCache(Conf(), 0, keep);
  EXPECT_EQ(errors.back(), "Not logged in");
  AuthRuntime::SetCoroutineHost(nullptr);
  int pushes = 0;
  UserPrefsSyncService::PushAll(Conf(), [&](bool) { ++pushes; });
  UserPrefsSyncService::PullAndApply(Conf(), keep);
  // With a token but no host PushAll returns without its callback. PullAndApply does the same, so
  // the list stays at four: three calls without a session and one with id 0.
  EXPECT_EQ(pushes, 0);
  EXPECT_EQ(errors.size(), 4u);
  EXPECT_TRUE(harness.log().Contains(eng::LogLevel::Warning, "UserPrefsSyncService: no coroutine host set."));
  EXPECT_EQ(UserPrefsSyncService::PrefsPath("/import-local"), "/users/me/prefs/import-local?app=quelmira");
}

}  // namespace
}  // namespace qm
