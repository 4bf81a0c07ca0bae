// The account screen in the whole scene, against the game server on loopback: registration with
// the code from the server's outbox, login, profile changes, logout, deletion and the
// stay-logged-in choice across a restart.
#include "src/online/ui/login_profile_controller_script.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "engine/world/world_renderer.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/online/auth_session.h"
#include "src/online/ui/online_runtime.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/shell_scene.h"
#include "testing/online/online_testing.h"
#include "testing/screenshot_path.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

using nlohmann::json;
using testing::ScriptedReply;

// Each test gets a fresh fixture, but much of the state behind the screen is process-wide, so the
// constructor and destructor reset it by hand. A test calls Open(), stores the result in screen,
// and then works through the helpers by view and widget name.
class AccountScreenTest : public testing::OnlineTest {
 public:
  AccountScreenTest() {
    eng::UiSystem::Install();
    InstallPuzzleNumberRules();
    // Settings, user configuration and dispatcher are statics; without these resets a language or
    // choice from an earlier test would carry over.
    GameSettings::Standard() = GameSettings();
    UserConf::ResetInstance();
    DispatcherScript::ResetForTests();
    // The online member is already constructed here, since members are initialized before the
    // constructor body runs.
    OnlineServices::Install(&online);
    harness.SetScreen(540, 960, 160);
    // A player past the first run: language chosen, device agreement accepted, anonymous name.
    DeviceAgreementService::AcceptLocally(DeviceAgreementService::CurrentVersion);
    RegisterAnonymousPlayer("0123456789abcdef0123456789abcdef", "Mira");
  }
  // The scene goes first, while the services it uses are still installed. The pointer is then
  // cleared before the online member is destroyed, so the global does not dangle.
  ~AccountScreenTest() override {
    TearDownScene();
    OnlineServices::Install(nullptr);
  }

  void TearDownScene() {
    // The lookup may find nothing: a test that tears down its own scene reaches this again through
    // the destructor.
    if (eng::GameObject* root = harness.Find("Dispatcher")) eng::Destroy(root);
    // One frame runs between destroying the root and resetting the statics, so that the scene is
    // gone before its shared state is.
    harness.StepFrames(1);
    test_support::ResetShellProcessState();
  }

  // The scene, started and online, with the account screen open.
  LoginProfileControllerScript* Open() {
    disp = BuildShellScene();
    // EXPECT is used because ASSERT macros work only in functions that return void. A failed wait
    // is recorded and the function goes on.
    EXPECT_TRUE(FramesUntil([&] { return disp->IsStartupComplete() && disp->MainState() == MainStateType::InGame; }, 30));
    EXPECT_TRUE(FramesUntil([] { return VestroConnectivityService::IsOnline(); }));
    disp->ShowOnly(disp->LoginProfileControllerGO);
    harness.StepFrames(2);
    // Null if the component has another type, which is why callers assert on the result before
    // using it.
    return dynamic_cast<LoginProfileControllerScript*>(disp->LoginProfileControllerSCR);
  }

  eng::GameObject* View(const char* name) { return harness.Find(name); }
  // Looks at the whole parent chain, so a view inside a hidden panel counts as hidden. A name that
  // is not found counts as hidden too, so a misspelled name would satisfy EXPECT_FALSE.
  bool Shown(const char* view) {
    eng::GameObject* go = View(view);
    return go && go->activeInHierarchy();
  }
  // The view is needed because field names repeat: auth_field_email exists in RegisterForm,
  // VerifyForm and ChangeNameRegistered.
  eng::InputField* Field(const char* view, const char* name) {
    eng::GameObject* go = View(view) ? View(view)->Find(name) : nullptr;
    return go ? go->GetComponent<eng::InputField>() : nullptr;
  }
  eng::Button* ButtonIn(const char* view, const char* name) {
    eng::GameObject* go = View(view) ? View(view)->Find(name) : nullptr;
    return go ? go->GetComponent<eng::Button>() : nullptr;
  }
  // Takes the name of the row; the toggle may sit on a child of it, hence the search through
  // children.
  eng::Toggle* ToggleIn(const char* view, const char* row) {
    eng::GameObject* go = View(view) ? View(view)->Find(row) : nullptr;
    return go ? go->GetComponentInChildren<eng::Toggle>() : nullptr;
  }
  void Type(const char* view, const char* name, const std::string& text) {
    eng::InputField* field = Field(view, name);
    // A failed assertion returns from Type alone, and the calling test continues with the field
    // unchanged.
    ASSERT_TRUE(field) << view << "/" << name;
    field->SetText(text);
  }
  // Clicks and waits until the action is over; the status key it left.
  std::string Click(const char* view, const char* name) {
    eng::Button* button = ButtonIn(view, name);
    // The click is emitted on the event directly, so this check stands in for the rule that a
    // greyed button cannot be pressed.
    EXPECT_TRUE(button && button->interactable()) << view << "/" << name;
    if (!button) return "";
    button->onClick.Emit();
    // Reads the screen member, so a test must set it from Open() first. A click that just switches
    // views starts no action, and Busy() is already false.
    EXPECT_TRUE(FramesUntil([&] { return !screen->Busy(); }, 20));
    return screen->StatusKey().value_or("");
  }

  void Register(const std::string& name, const std::string& password, bool import = false) {
    Click("LoginForm", "auth_show_register");
    Type("RegisterForm", "auth_field_username", "  " + name + " ");
    Type("RegisterForm", "auth_field_email", name + "@example.org");
    Type("RegisterForm", "auth_field_password", password);
    Type("RegisterForm", "auth_field_confirm_password", password);
    ToggleIn("RegisterForm", "ImportLocalToggle")->SetIsOn(import);
    // The register button stays grey without this, and the later click would fail its interactable
    // check.
    ToggleIn("RegisterForm", "AgeConfirmToggle")->SetIsOn(true);
  }

  std::string LogIn(const std::string& login, const std::string& password, bool stay) {
    Type("LoginForm", "auth_field_login", login);
    Type("LoginForm", "auth_field_password", password);
    // Set in both cases, so a choice left by an earlier login in the same scene has no effect.
    ToggleIn("LoginForm", "StayLoggedInToggle")->SetIsOn(stay);
    return Click("LoginForm", "auth_login");
  }

  // A verified account made directly at the server.
  void ServerAccount(const std::string& name) {
    const testing::ApiClient api(server);
    ASSERT_EQ(api.Call("POST", "/auth/register",
                       json{{"username", name}, {"email", name + "@example.org"}, {"password", "password1"}}.dump())
                  .status,
              201);
    const auto token = server.MailToken(name + "@example.org");
    // The token is dereferenced on the next line, so an empty result has to end the helper here.
    ASSERT_TRUE(token);
    ASSERT_EQ(api.Call("POST", "/auth/verify-email", json{{"token", *token}}.dump()).status, 200);
  }

  void Screenshot(const std::string& name) {
    // One portrait and one landscape size. The name account_verify_en gives
    // account_verify_en_540x960.png and account_verify_en_1600x900.png. The test checks that the
    // files are written, not what they show.
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1600, 900}}) {
      harness.SetScreen(w, h, 160);
      // Gives the layout a few frames to adapt to the new size before the draw list is captured.
      harness.StepFrames(3);
      eng::HeadlessBackend backend({w, h, 0});
      EXPECT_TRUE(eng::WritePNG(backend.Capture(harness.engine().drawList()),
                                testing::ScreenshotPath(name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png")));
    }
    // Back to the size set in the constructor, so later steps do not run in the landscape layout.
    harness.SetScreen(540, 960, 160);
    harness.StepFrames(2);
  }

  // Both are built on the engine of the harness. That is a base class member, so it is constructed
  // before them and destroyed after them.
  eng::WorldRenderer world{harness.engine()};
  eng::InputSystem input{harness.engine()};
  OnlineRuntime online;
  DispatcherScript* disp = nullptr;
  LoginProfileControllerScript* screen = nullptr;
};

TEST_F(AccountScreenTest, RegisterVerifyLogInChangeTheProfileLogOutAndDelete) {
  // Holds a name and an address that the profile change further down must be refused.
  ServerAccount("rival");
  screen = Open();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(Shown("LoginForm"));
  EXPECT_FALSE(Shown("LoggedInPanel"));

  // Local refusals send nothing.
  const std::size_t registrations = Logged("/auth/register").size();
  // Seven characters, one below MinPasswordLength, entered twice alike so that length is the sole
  // reason for refusal.
  Register("mira", "short77");
  EXPECT_EQ(Click("RegisterForm", "auth_register"), "auth.error_password_too_short");
  // The two entries differ by one trailing space. A mismatch is reported only if neither of them
  // is trimmed before they are compared.
  Type("RegisterForm", "auth_field_confirm_password", "password1 ");
  Type("RegisterForm", "auth_field_password", "password1");
  EXPECT_EQ(Click("RegisterForm", "auth_register"), "auth.error_password_mismatch");
  // Compared with an earlier count instead of zero, because ServerAccount has already posted to
  // the same path.
  EXPECT_EQ(Logged("/auth/register").size(), registrations);
  // The server's own rule for the user name maps to the same key as the local one.
  Type("RegisterForm", "auth_field_username", "mi");
  Type("RegisterForm", "auth_field_confirm_password", "password1");
  // Two characters, one below the minimum; the passwords match now, so the name is the cause.
  EXPECT_EQ(Click("RegisterForm", "auth_register"), "auth.error_username_too_short");
  // A registration that failed must not leave an import of local progress waiting for the next
  // login.
  EXPECT_FALSE(AuthSession::Instance().PendingLocalImport());

  // Registration with a password of exactly eight characters, the trimmed name.
  Type("RegisterForm", "auth_field_username", " mira ");
  // The inner space has to reach the server unchanged, since the logins below use the same string.
  Type("RegisterForm", "auth_field_password", "pass word");
  Type("RegisterForm", "auth_field_confirm_password", "pass word");
  EXPECT_EQ(Click("RegisterForm", "auth_register"), "auth.status_register_success");
  EXPECT_TRUE(Shown("VerifyForm"));
  // The address is carried over from the registration form, so a resend needs no retyping.
  EXPECT_EQ(Field("VerifyForm", "auth_field_email")->text(), "mira@example.org");
  Screenshot("account_verify_en");

  // Unverified: the login sends the player back to the verification form.
  Click("VerifyForm", "auth_back_to_login");
  EXPECT_EQ(LogIn("mira", "pass word", false), "auth.error_email_not_verified");
  EXPECT_TRUE(Shown("VerifyForm"));
  Type("VerifyForm", "auth_field_verify_token", "wrong");
  EXPECT_EQ(Click("VerifyForm", "auth_verify"), "auth.error_verify_failed");
  const auto token = server.MailToken("mira@example.org");
  ASSERT_TRUE(token);
  // The code is padded with spaces and still accepted, so it is trimmed, unlike a password.
  Type("VerifyForm", "auth_field_verify_token", " " + *token + " ");
  EXPECT_EQ(Click("VerifyForm", "auth_verify"), "auth.status_verify_success");
  EXPECT_TRUE(Shown("LoginForm"));

  // A trimmed password is a wrong one.
  EXPECT_EQ(LogIn(" mira ", "pass word ", false), "auth.error_login_failed");
  EXPECT_FALSE(AuthSession::Instance().IsLoggedIn());
  // The same padded name as in the refused attempt, but with the exact password. The name is
  // trimmed and was not what caused the refusal.
  EXPECT_EQ(LogIn(" mira ", "pass word", false), "auth.status_logged_in");
  EXPECT_TRUE(AuthSession::Instance().IsLoggedIn());
  EXPECT_TRUE(Shown("LoggedInPanel"));
  EXPECT_FALSE(StayLoggedInStorage::IsEnabled());
  // The expected text comes from the same localization table, so a reworded translation does not
  // break the test.
  EXPECT_EQ(View("ProfileUsername")->GetComponent<eng::UiText>()->text(),
            HexLocalization::Format("auth.profile_username", {"username", "mira"}));
  EXPECT_FALSE(Shown("ProfilePendingEmail"));
  Screenshot("account_profile_en");
  disp->ApplyLanguage("de", false);
  Screenshot("account_profile_de");
  disp->ApplyLanguage("en", false);

  // The profile change: both "already" errors, a short name refused locally, then a new name.
  Click("LoggedInPanel", "auth_change_player_name");
  EXPECT_TRUE(Shown("ChangeNameRegistered"));
  EXPECT_FALSE(Shown("ChangeNameAnon"));
  EXPECT_EQ(Field("ChangeNameRegistered", "auth_field_username")->text(), "mira");
  // Four characters typed, two left after trimming, which is below MinUsernameLength.
  Type("ChangeNameRegistered", "auth_field_username", " ab ");
  Click("ChangeNamePanel", "auth_change_name_save");
  EXPECT_EQ(screen->StatusKey(), "auth.error_username_too_short");
  Type("ChangeNameRegistered", "auth_field_username", "rival");
  EXPECT_EQ(Click("ChangeNamePanel", "auth_change_name_save"), "auth.error_username_taken");
  // Back to the player's own name, so that the e-mail is the one value that collides and the error
  // can be told apart from the previous one.
  Type("ChangeNameRegistered", "auth_field_username", "mira");
  Type("ChangeNameRegistered", "auth_field_email", "rival@example.org");
  EXPECT_EQ(Click("ChangeNamePanel", "auth_change_name_save"), "auth.error_email_taken");
  Type("ChangeNameRegistered", "auth_field_username", "mira_2");
  // The address is unchanged here, so the update completes at once. A different address would lead
  // to the verification form instead.
  Type("ChangeNameRegistered", "auth_field_email", "mira@example.org");
  EXPECT_EQ(Click("ChangeNamePanel", "auth_change_name_save"), "auth.status_profile_updated");
  EXPECT_TRUE(Shown("LoggedInPanel"));
  // The session must hold the new name as well, because the profile view and later changes start
  // from it.
  EXPECT_EQ(AuthSession::Instance().CurrentUser()->username, "mira_2");

  EXPECT_EQ(Click("LoggedInPanel", "auth_logout"), "auth.status_logged_out");
  EXPECT_FALSE(AuthSession::Instance().IsLoggedIn());
  EXPECT_TRUE(Shown("LoginForm"));
  EXPECT_EQ(Field("LoginForm", "auth_field_login")->text(), "");
  // One logout sends exactly one request.
  EXPECT_EQ(Logged("/auth/logout", "POST").size(), 1u);

  // Deletion: No and Escape keep the account, Yes deletes it.
  EXPECT_EQ(LogIn("mira_2", "pass word", false), "auth.status_logged_in");
  Click("LoggedInPanel", "auth_delete_account");
  EXPECT_TRUE(Shown("ConfirmOverlay"));
  Screenshot("account_confirm_delete_en");
  // The answers belong to the overlay and not to a view, so they are emitted here without the
  // Click helper.
  harness.Find("Answers")->Find("No")->GetComponent<eng::Button>()->onClick.Emit();
  EXPECT_FALSE(Shown("ConfirmOverlay"));
  // Neither opening the dialog nor answering No may send the deletion.
  EXPECT_TRUE(Logged("/users/me", "DELETE").empty());
  Click("LoggedInPanel", "auth_delete_account");
  harness.Find("Answers")->Find("Yes")->GetComponent<eng::Button>()->onClick.Emit();
  // The wait that Click would have done; the deletion runs as an action after Yes.
  EXPECT_TRUE(FramesUntil([&] { return !screen->Busy(); }, 20));
  EXPECT_EQ(screen->StatusKey(), "auth.status_account_deleted");
  EXPECT_FALSE(AuthSession::Instance().IsLoggedIn());
  EXPECT_TRUE(Shown("LoginForm"));
  // The credentials worked a few lines above, so the refusal shows that the account is gone at the
  // server and not just on this device.
  EXPECT_EQ(LogIn("mira_2", "pass word", false), "auth.error_login_failed");
}

TEST_F(AccountScreenTest, AFailedPullAfterLoginIsReportedNotHiddenByLoggedIn) {
  ServerAccount("nova");
  // Set before the login, which fetches the preferences once the session exists. The login request
  // itself is not scripted and succeeds.
  server.Hooks().Script("GET", "/api/v1/users/me/prefs", ScriptedReply::Answer(500, R"({"detail":"down"})"));
  screen = Open();
  ASSERT_TRUE(screen);
  // Two results compete for one status line: the login worked, the pull did not. The failure has
  // to win, while the session and the profile view stay.
  EXPECT_EQ(LogIn("nova", "password1", false), "auth.error_sync_failed");
  EXPECT_TRUE(AuthSession::Instance().IsLoggedIn());
  EXPECT_TRUE(Shown("LoggedInPanel"));
}

TEST_F(AccountScreenTest, StayLoggedInLastsAcrossARestartOnlyWhenChosen) {
  ServerAccount("vera");
  // Both choices run in one test, with true first, so the second pass also shows that nothing
  // saved by the first one is left.
  for (const bool stay : {true, false}) {
    SCOPED_TRACE(stay);
    screen = Open();
    ASSERT_TRUE(screen);
    ASSERT_EQ(LogIn("vera", "password1", stay), "auth.status_logged_in");
    EXPECT_EQ(StayLoggedInStorage::IsEnabled(), stay);
    std::string login, password;
    // The return value tells whether saved credentials exist, so it has to match the choice in
    // both passes.
    EXPECT_EQ(StayLoggedInStorage::TryLoad(login, password), stay);
    // The password is kept sealed, never as typed.
    EXPECT_NE(eng::PlayerPrefs::GetString("AUTH_SAVED_PASSWORD"), "password1");
    screen->BackToGame();
    TearDownScene();
    // Dropping the scene and the session imitates a restart: a login afterwards can come only from
    // what was saved.
    AuthSession::ResetForTests();

    disp = BuildShellScene();
    ASSERT_TRUE(FramesUntil(
        [&] {
          // Called on each check, because startup cannot finish while the question for a name is
          // open.
          test_support::AnswerTheNameQuestionIfAsked(harness, "Vera");
          return disp->IsStartupComplete();
        },
        30));
    // With stay false this holds from the start, so it proves nothing by itself. The 30 frames
    // after it leave time for an unwanted login to show up before the second check.
    EXPECT_TRUE(FramesUntil([&] { return AuthSession::Instance().IsLoggedIn() == stay; }, 10));
    harness.StepFrames(30);
    EXPECT_EQ(AuthSession::Instance().IsLoggedIn(), stay);
    if (stay) {
      disp->ShowOnly(disp->LoginProfileControllerGO);
      harness.StepFrames(2);
      screen = dynamic_cast<LoginProfileControllerScript*>(disp->LoginProfileControllerSCR);
      // Logging out by hand must also forget the saved credentials; otherwise the next start would
      // log the player in again.
      EXPECT_EQ(Click("LoggedInPanel", "auth_logout"), "auth.status_logged_out");
      EXPECT_FALSE(StayLoggedInStorage::IsEnabled());
    }
    TearDownScene();
    AuthSession::ResetForTests();
  }
}

TEST_F(AccountScreenTest, OfflineEveryServerButtonIsGreyAndTheStatusFollowsTheLanguage) {
  screen = Open();
  ASSERT_TRUE(screen);
  Click("LoginForm", "auth_show_register");
  // Online but still grey: here the missing age confirmation is the cause, and switching it on is
  // enough to enable the button.
  EXPECT_FALSE(ButtonIn("RegisterForm", "auth_register")->interactable());
  ToggleIn("RegisterForm", "AgeConfirmToggle")->SetIsOn(true);
  EXPECT_TRUE(ButtonIn("RegisterForm", "auth_register")->interactable());
  Click("RegisterForm", "auth_back_to_login");
  // The login form opens clean, the password masked.
  eng::InputField* password = Field("LoginForm", "auth_field_password");
  EXPECT_EQ(password->contentType(), eng::InputField::ContentType::Password);
  eng::GameObject* eye = password->gameObject()->Find("PasswordVisibility");
  ASSERT_TRUE(eye);
  EXPECT_EQ(eye->Find("Label")->GetComponent<eng::UiText>()->text(), HexLocalization::Get("auth.password_show"));
  // Switched through the toggle itself, as a player would, so the test covers the link from the
  // switch to the field's content type.
  eye->GetComponent<eng::Toggle>()->SetIsOn(true);
  EXPECT_EQ(password->contentType(), eng::InputField::ContentType::Standard);
  Screenshot("account_login_en");
  disp->ApplyLanguage("de", false);
  harness.StepFrames(2);
  Screenshot("account_login_de");
  Click("LoginForm", "auth_show_register");
  Screenshot("account_register_de");
  disp->ApplyLanguage("en", false);
  Click("RegisterForm", "auth_back_to_login");
  // The field was left unmasked before the visit to the registration form. Returning must mask it
  // again, so a shown password does not stay visible.
  EXPECT_EQ(password->contentType(), eng::InputField::ContentType::Password);

  // The health check decides whether the client counts as online. The change shows up only after a
  // later check fails, hence the long limit.
  server.Hooks().Script("GET", "/health", ScriptedReply::Answer(500, "{}"));
  ASSERT_TRUE(FramesUntil([] { return !VestroConnectivityService::IsOnline(); }, 30));
  harness.StepFrames(2);
  EXPECT_FALSE(ButtonIn("LoginForm", "auth_login")->interactable());
  // Switching to the registration form needs no server, so it stays possible offline.
  EXPECT_TRUE(ButtonIn("LoginForm", "auth_show_register")->interactable());
  // Called directly because the greyed button would fail the check in Click. This shows that the
  // handler refuses on its own and does not rely on the button state.
  screen->OnLoginClicked();
  EXPECT_EQ(screen->StatusKey(), "auth.error_offline");
  EXPECT_FALSE(screen->Busy());
  const std::string english = screen->StatusLabel()->text();
  disp->ApplyLanguage("de", false);
  EXPECT_EQ(screen->StatusKey(), "auth.error_offline");
  // The key is the same but the text differs, so the visible label was rebuilt and not left in
  // English.
  EXPECT_NE(screen->StatusLabel()->text(), english);
  EXPECT_EQ(screen->StatusLabel()->text(), HexLocalization::Get("auth.error_offline"));
}

TEST_F(AccountScreenTest, AnAnonymousPlayerChangesItsNameFromTheLoginForm) {
  screen = Open();
  ASSERT_TRUE(screen);
  // The registration at the server runs on its own after startup, so the test waits for it before
  // changing the name.
  ASSERT_TRUE(FramesUntil([] { return AnonymousUserService::IsRegistered(); }));
  ASSERT_TRUE(Shown("auth_change_player_name"));
  Click("LoginForm", "auth_change_player_name");
  EXPECT_TRUE(Shown("ChangeNameAnon"));
  EXPECT_FALSE(Shown("ChangeNameRegistered"));
  // The form opens with the current name filled in, so the player edits it instead of starting
  // over.
  EXPECT_EQ(Field("ChangeNameAnon", "auth_field_short_name")->text(), AnonymousUserService::ShortName());
  struct Refusal {
    std::string name;
    std::string key;
  };
  // Each entry breaks another rule with its own message: 21 letters are too long, and "Mi ra"
  // contains a space.
  for (const Refusal& refusal : {Refusal{"", "anonymous_name.error_empty"},
                                 Refusal{std::string(21, 'a'), "anonymous_name.error_too_long"},
                                 Refusal{"Mi ra", "anonymous_name.error_chars"}}) {
    Type("ChangeNameAnon", "auth_field_short_name", refusal.name);
    // The handler is called without waiting. A local refusal must have set its key, with no action
    // started, by the time the call returns.
    screen->OnChangeNameSubmitClicked();
    EXPECT_EQ(screen->StatusKey(), refusal.key) << refusal.name;
    EXPECT_FALSE(screen->Busy());
  }
  Type("ChangeNameAnon", "auth_field_short_name", "Lumi");
  EXPECT_EQ(Click("ChangeNamePanel", "auth_change_name_save"), "auth.status_name_changed");
  EXPECT_EQ(AnonymousUserService::ShortName(), "Lumi");
  // The player types the short name "Lumi", but the status shows the full long name that resulted
  // from the change.
  EXPECT_EQ(screen->StatusDetail(), AnonymousUserService::LongName());
  disp->ApplyLanguage("de", false);
  Screenshot("account_change_name_de");
  // The detail must survive the language change: the German sentence is built again around the
  // same long name.
  EXPECT_EQ(screen->StatusLabel()->text(),
            HexLocalization::Format("auth.status_name_changed", {"detail", AnonymousUserService::LongName()}));
}

TEST_F(AccountScreenTest, AChangedAddressWaitsForItsCodeWhileLoggedInThenReplacesTheOldOne) {
  ServerAccount("lena");
  screen = Open();
  ASSERT_TRUE(screen);
  ASSERT_EQ(LogIn("lena", "password1", false), "auth.status_logged_in");
  // Expects the profile view and ends on the verification form. The user name stays as filled in,
  // so the address is the sole change, and its padding must be trimmed.
  const auto changeAddress = [&](const std::string& address) {
    Click("LoggedInPanel", "auth_change_player_name");
    Type("ChangeNameRegistered", "auth_field_email", " " + address + " ");
    EXPECT_EQ(Click("ChangeNamePanel", "auth_change_name_save"), "auth.status_email_change_pending");
    EXPECT_EQ(screen->StatusDetail(), address);
    EXPECT_TRUE(Shown("VerifyForm"));
    EXPECT_FALSE(Shown("LoggedInPanel"));
    EXPECT_EQ(Field("VerifyForm", "auth_field_email")->text(), address);
    // Until the code is confirmed, the account keeps its old address and the new one is held apart
    // as pending.
    EXPECT_EQ(AuthSession::Instance().CurrentUser()->email, "lena@example.org");
    EXPECT_EQ(AuthSession::Instance().CurrentUser()->pending_email, address);
  };

  // Back from the code: the profile names the address that waits.
  changeAddress("lena.b@example.org");
  // The same button led to the login form for a player without a session; here the session exists,
  // so it leads to the profile.
  Click("VerifyForm", "auth_back_to_login");
  EXPECT_TRUE(Shown("LoggedInPanel"));
  ASSERT_TRUE(Shown("ProfilePendingEmail"));
  EXPECT_EQ(View("ProfilePendingEmail")->GetComponent<eng::UiText>()->text(),
            HexLocalization::Format("auth.pending_email", {"email", "lena.b@example.org"}));
  Screenshot("account_pending_email_en");

  // A wrong code, a resend, then the right code: the new address replaces the old one.
  changeAddress("lena.c@example.org");
  Type("VerifyForm", "auth_field_verify_token", "wrong");
  EXPECT_EQ(Click("VerifyForm", "auth_verify"), "auth.error_verify_failed");
  EXPECT_TRUE(Shown("VerifyForm"));
  EXPECT_EQ(Click("VerifyForm", "auth_resend"), "auth.status_resend_success");
  // The code is looked up under the new address, since the change has to be confirmed by whoever
  // reads that mailbox.
  const auto token = server.MailToken("lena.c@example.org");
  ASSERT_TRUE(token);
  Type("VerifyForm", "auth_field_verify_token", *token);
  // A different key from auth.status_verify_success, which a new account gets, and the player
  // returns to the profile instead of the login form.
  EXPECT_EQ(Click("VerifyForm", "auth_verify"), "auth.status_email_updated");
  EXPECT_TRUE(AuthSession::Instance().IsLoggedIn());
  EXPECT_TRUE(Shown("LoggedInPanel"));
  EXPECT_FALSE(Shown("VerifyForm"));
  EXPECT_FALSE(Shown("ChangeNamePanel"));
  EXPECT_FALSE(Shown("ProfilePendingEmail"));
  EXPECT_EQ(AuthSession::Instance().CurrentUser()->email, "lena.c@example.org");
  // Once the address has moved over, the pending one is empty and its label on the profile is
  // hidden.
  EXPECT_EQ(AuthSession::Instance().CurrentUser()->pending_email, "");
  EXPECT_EQ(View("ProfileEmail")->GetComponent<eng::UiText>()->text(),
            HexLocalization::Format("auth.profile_email", {"email", "lena.c@example.org"}));
  // The old address no longer logs in; the new one does.
  EXPECT_EQ(Click("LoggedInPanel", "auth_logout"), "auth.status_logged_out");
  EXPECT_EQ(LogIn("lena@example.org", "password1", false), "auth.error_login_failed");
  EXPECT_EQ(LogIn("lena.c@example.org", "password1", false), "auth.status_logged_in");
}

TEST_F(AccountScreenTest, LeavingTheScreenMidLoginStopsItWithNoLateStatusOrLogin) {
  ServerAccount("otto");
  screen = Open();
  ASSERT_TRUE(screen);
  // A valid answer held back for one second. If the routine were still running then, it would log
  // the player in, so the checks below would notice.
  server.Hooks().Script(
      "POST", "/api/v1/auth/login",
      ScriptedReply::Answer(200, R"({"access_token":"late","refresh_token":"late","token_type":"bearer"})").After(1.0));
  Type("LoginForm", "auth_field_login", "otto");
  Type("LoginForm", "auth_field_password", "password1");
  ToggleIn("LoginForm", "StayLoggedInToggle")->SetIsOn(true);
  // Emitted directly because Click would wait for the end of the action, and the test needs to
  // leave in the middle of it.
  ButtonIn("LoginForm", "auth_login")->onClick.Emit();
  harness.StepFrames(2);
  EXPECT_TRUE(screen->Busy());
  EXPECT_EQ(screen->StatusKey(), "auth.status_working");

  screen->BackToGame();
  harness.StepFrames(1);
  EXPECT_FALSE(screen->Busy());
  // Past the answer: nothing of the login happens any more.
  EXPECT_FALSE(FramesUntil([] { return AuthSession::Instance().IsLoggedIn(); }, 2.0));
  // The key from the start of the action is still there: the stopped routine wrote neither success
  // nor failure.
  EXPECT_EQ(screen->StatusKey(), "auth.status_working");
  // The toggle was on, but the choice is saved only by a login that completes.
  EXPECT_FALSE(StayLoggedInStorage::IsEnabled());
  EXPECT_TRUE(disp->GameControllerGO->activeSelf());
  EXPECT_FALSE(disp->LoginProfileControllerGO->activeSelf());

  // Opened again, the screen answers and a login goes through.
  server.Hooks().ClearScripts();
  // With the scripted answer removed, the real server replies. A flag left at busy or a routine
  // still waiting would keep this second login from going through.
  disp->ShowOnly(disp->LoginProfileControllerGO);
  harness.StepFrames(2);
  EXPECT_TRUE(Shown("LoginForm"));
  EXPECT_EQ(LogIn("otto", "password1", false), "auth.status_logged_in");
  EXPECT_TRUE(Shown("LoggedInPanel"));
}

}  // namespace
}  // namespace qm
