/*
 * Checks the installation facts against a real preference store in a temporary directory and a
 * fake account session, then the application settings and build stamps. The first fixture opens a
 * fresh store for each test, so a test starts with no keys. The second adds an engine and a host
 * component, because the terms routines need frames to run in. Its tests set the answer the fake
 * server will give, run a routine to its end, and compare the reported result, the recorded
 * requests, the session profile and the stored version.
 */
#include "src/foundation/installation_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/player_prefs.h"
#include "src/foundation/application_settings.h"
#include "testing/foundation/online_services_testing.h"
#include "testing/foundation/temp_dir_testing.h"

namespace qm {
namespace {

using eng::PlayerPrefs;

// Opening happens in the constructor body, after the members exist, and closing in the destructor
// body, before they are destroyed. The database file is therefore closed before its directory
// object goes away.
class InstallationServicesTest : public ::testing::Test {
 protected:
  InstallationServicesTest() { PlayerPrefs::Open(dir_.path() / "prefs.sqlite"); }
  ~InstallationServicesTest() override { PlayerPrefs::Close(); }

  testing::TempDir dir_;
  testing::FakeOnlineServices online_;
};

// Each row pairs a name with the key it must be refused under. The rows cover padding, the limit
// of 20 against 21 characters, the four extra characters, Unicode categories and malformed UTF-8.
TEST_F(InstallationServicesTest, ShortNameRule) {
  struct Case {
    const char* name;
    const char* errorKey;  // empty: accepted
  };
  for (const Case& c : {
           Case{"", "anonymous_name.error_empty"},
           Case{"   ", "anonymous_name.error_empty"},
           Case{" anna", "anonymous_name.error_empty"},
           Case{"anna\t", "anonymous_name.error_empty"},
           Case{"anna\u00a0", "anonymous_name.error_empty"},
           Case{"abcdefghijklmnopqrst", ""},
           Case{"abcdefghijklmnopqrstu", "anonymous_name.error_too_long"},
           Case{"жжжжжжжжжжжжжжжжжжжж", ""},  // 20 characters in 40 bytes
           Case{"an na", "anonymous_name.error_chars"},
           Case{"anna!", "anonymous_name.error_chars"},
           Case{"a/b", "anonymous_name.error_chars"},
           Case{"Ann_a-1@x.y", ""},
           Case{"Äxel", ""},
           Case{"Жора", ""},
           Case{"\u0663\u0664", ""},  // Arabic-Indic digits
           Case{"bad\xff", "anonymous_name.error_chars"},
           // Letters and decimal digits by category only: no letter numbers, other numbers or marks.
           Case{"\u216B", "anonymous_name.error_chars"},   // ROMAN NUMERAL TWELVE (Nl)
           Case{"x\u00B2", "anonymous_name.error_chars"},  // SUPERSCRIPT TWO (No)
           Case{"e\u0301", "anonymous_name.error_chars"},  // COMBINING ACUTE ACCENT (Mn)
           Case{"\u2460", "anonymous_name.error_chars"},   // CIRCLED DIGIT ONE (No)
           Case{"\U0001F600", "anonymous_name.error_chars"},
           Case{"\u4E2D\u6587\u02B0\u01C5", ""},  // Lo, Lo, Lm, Lt
           Case{"\uFF11\U0001D7CE", ""},            // fullwidth and mathematical digits (Nd)
           Case{"\xC0\x80", "anonymous_name.error_chars"},       // overlong NUL
           Case{"\xED\xA0\x80", "anonymous_name.error_chars"},  // a surrogate
           Case{"ab\xE4\xB8", "anonymous_name.error_chars"},     // truncated
       }) {
    // Starting from a leftover value shows that an accepted name clears the key and a refused one
    // overwrites it.
    std::string errorKey = "stale";
    const bool ok = AnonymousUserService::TryValidateShortName(c.name, errorKey);
    // A row with an empty key expects acceptance, so the return value and the key are checked from
    // one column.
    EXPECT_EQ(ok, *c.errorKey == '\0') << "'" << c.name << "'";
    EXPECT_EQ(errorKey, c.errorKey) << "'" << c.name << "'";
  }
}

// The first read must not create anything; only EnsureInstallationId does, and a second call has
// to return the same text.
TEST_F(InstallationServicesTest, InstallationIdIsMadeOnceAndKept) {
  EXPECT_EQ(AnonymousUserService::InstallationId(), "");
  const std::string id = AnonymousUserService::EnsureInstallationId();
  // The match covers the whole text, so exactly 32 digits are required, without dashes or
  // capitals.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  EXPECT_EQ(AnonymousUserService::EnsureInstallationId(), id);
  PlayerPrefs::Close();  // saved, so a new connection sees it
  PlayerPrefs::Open(dir_.path() / "prefs.sqlite");
  EXPECT_EQ(AnonymousUserService::InstallationId(), id);
}

// Walks one store through registration, sign-in, merge and a new prompt. The steps build on each
// other, so their order matters.
TEST_F(InstallationServicesTest, AnonymousRegistrationLifecycle) {
  EXPECT_TRUE(AnonymousUserService::NeedsRegistration());
  EXPECT_FALSE(AnonymousUserService::IsAnonymousActive());

  AnonymousUserService::ApplyRegistration("anna", "Anna the Great");
  EXPECT_TRUE(AnonymousUserService::IsRegistered());
  EXPECT_TRUE(AnonymousUserService::IsAnonymousActive());
  EXPECT_FALSE(AnonymousUserService::NeedsRegistration());
  EXPECT_EQ(AnonymousUserService::LongName(), "Anna the Great");

  // The stored registration stays as it is during sign-in; only the answers derived from it
  // change.
  online_.SignIn(7, true);
  EXPECT_FALSE(AnonymousUserService::IsAnonymousActive());  // signed in wins over the registration
  EXPECT_FALSE(AnonymousUserService::NeedsRegistration());
  // Ends the session again. The last check depends on it, since NeedsRegistration is false for
  // anyone signed in.
  online_.accessToken = false;

  AnonymousUserService::ClearRegistrationAfterMerge();
  EXPECT_FALSE(AnonymousUserService::IsRegistered());
  EXPECT_EQ(AnonymousUserService::ShortName(), "anna");
  // Looks for the key itself, because a read could not tell a deleted name from a stored empty
  // one.
  EXPECT_FALSE(PlayerPrefs::HasKey("ANONYMOUS_LONG_NAME"));

  // Registers again so that the second way of clearing starts from a set flag and a stored short
  // name.
  AnonymousUserService::ApplyRegistration("anna", "");
  AnonymousUserService::ClearRegistrationForRePrompt();
  EXPECT_FALSE(PlayerPrefs::HasKey("ANONYMOUS_SHORT_NAME"));
  EXPECT_TRUE(AnonymousUserService::NeedsRegistration());
}

// An offline session alone does not count as signed in; it takes a profile as well. The tutorial
// question serves as the probe because nothing else in the store has been set.
TEST_F(InstallationServicesTest, OfflineSessionWithProfileCountsAsSignedIn) {
  online_.offlineSession = true;
  EXPECT_TRUE(TutorialService::ShouldShowAtStartup());  // no profile: not signed in
  online_.currentUser = ApiUserProfileResponse{};
  EXPECT_FALSE(TutorialService::ShouldShowAtStartup());
}

// A stored version other than the current one is treated like none: "1.0" still asks and only
// "2.0" ends the question.
TEST_F(InstallationServicesTest, DeviceAgreementNeedsTheCurrentVersion) {
  EXPECT_TRUE(DeviceAgreementService::NeedsAcceptance());
  DeviceAgreementService::AcceptLocally("1.0");
  EXPECT_TRUE(DeviceAgreementService::NeedsAcceptance());
  DeviceAgreementService::AcceptLocally("2.0");
  EXPECT_FALSE(DeviceAgreementService::NeedsAcceptance());
}

TEST_F(InstallationServicesTest, FirstRunFlags) {
  EXPECT_TRUE(FirstRunLanguageService::NeedsSelection());
  FirstRunLanguageService::MarkSelected();
  EXPECT_FALSE(FirstRunLanguageService::NeedsSelection());

  EXPECT_TRUE(TutorialService::ShouldShowAtStartup());
  TutorialService::MarkCompleted();
  EXPECT_TRUE(TutorialService::IsCompleted());
  EXPECT_FALSE(TutorialService::ShouldShowAtStartup());
  // Resets the flag so that the last check can pass only through the sign-in, not through the
  // completed tutorial.
  PlayerPrefs::SetInt("TUTORIAL_COMPLETED", 0);
  online_.SignIn(1, false);
  EXPECT_FALSE(TutorialService::ShouldShowAtStartup());
}

// Moves one profile from no version through "0.9" to "1.0" and watches both the answer and what
// the question leaves in the store.
TEST_F(InstallationServicesTest, AccountTermsFollowTheProfile) {
  EXPECT_FALSE(UserAgreementService::NeedsAcceptance());  // not signed in

  online_.SignIn(3, true);
  EXPECT_TRUE(UserAgreementService::NeedsAcceptance());  // the profile has no terms version
  online_.currentUser->terms_version = "0.9";
  EXPECT_TRUE(UserAgreementService::NeedsAcceptance());
  // Asking with an outdated profile has to leave the store without a version.
  EXPECT_FALSE(PlayerPrefs::HasKey("USER_AGREEMENT_VERSION"));
  online_.currentUser->terms_version = "1.0";
  EXPECT_FALSE(UserAgreementService::NeedsAcceptance());
  // Nobody called AcceptLocally here; the question itself stored the version once the profile
  // matched.
  EXPECT_EQ(PlayerPrefs::GetString("USER_AGREEMENT_VERSION"), "1.0");
  // The version stored above does not help: without a profile the answer is still true.
  EXPECT_TRUE(UserAgreementService::NeedsAcceptance(std::nullopt));

  UserAgreementService::ClearLocalAcceptance();
  EXPECT_FALSE(PlayerPrefs::HasKey("USER_AGREEMENT_VERSION"));
  // The key was just removed, so its return shows that the profile alone restores the local copy.
  UserAgreementService::SyncFromProfile(online_.currentUser);
  EXPECT_EQ(PlayerPrefs::GetString("USER_AGREEMENT_VERSION"), "1.0");
}

// Routines run on a component of a real engine.
class AcceptTermsTest : public InstallationServicesTest {
 protected:
  struct Host : eng::Component {};

  // Runs the routine to its end and returns what it reported (none when it never called back).
  std::optional<bool> Run(eng::Routine (*start)(std::function<void(bool)>)) {
    // Stays empty until the callback runs, so comparing it with true or false also fails when the
    // routine never reported.
    std::optional<bool> reported;
    eng::RoutineHandle handle = host_->StartRoutine(start([&reported](bool ok) { reported = ok; }));
    // Five frames are the limit, so a routine that hangs fails the check below instead of blocking
    // the test run.
    for (int i = 0; i < 5 && handle.IsRunning(); ++i) engine_.RunFrame();
    EXPECT_TRUE(handle.IsDone());
    return reported;
  }
  // Fixes the version so that the routine has the one-argument form Run expects.
  static eng::Routine AcceptCurrent(std::function<void(bool)> done) {
    return UserAgreementService::AcceptAndSync("1.0", std::move(done));
  }

  // The engine is declared before the host and so is built first; the host object is created while
  // the engine exists.
  eng::Engine engine_{std::make_unique<eng::ManualClock>()};
  Host* host_ = eng::GameObject::Create("Host")->AddComponent<Host>();
};

// Signed out, there is no account to report to, so the acceptance is purely local and no post may
// be recorded.
TEST_F(AcceptTermsTest, WithoutAccountStoresAtOnceWithoutRequest) {
  EXPECT_EQ(Run(&AcceptCurrent), true);
  EXPECT_TRUE(online_.posts.empty());
  EXPECT_EQ(PlayerPrefs::GetString("USER_AGREEMENT_VERSION"), "1.0");
}

TEST_F(AcceptTermsTest, SignedInReportsToTheServerAndTakesTheNewProfile) {
  online_.SignIn(5, true);
  // The answer carries a username the signed-in profile lacks, which makes the replaced profile
  // visible below.
  online_.postResult = ApiResult{true, 200, R"({"id":5,"username":"anna","terms_version":"1.0"})", ""};
  EXPECT_EQ(Run(&AcceptCurrent), true);
  ASSERT_EQ(online_.posts.size(), 1u);
  EXPECT_EQ(online_.posts[0].path, "/users/me/accept-terms");
  // The body is compared as exact text, so field order counts, and the newsletter choice must go
  // out as false.
  EXPECT_EQ(online_.posts[0].body, R"({"terms_version":"1.0","newsletter_opt_in":false})");
  EXPECT_TRUE(online_.posts[0].useAuth);
  EXPECT_EQ(online_.currentUser->username, "anna");
  EXPECT_EQ(PlayerPrefs::GetString("USER_AGREEMENT_VERSION"), "1.0");
}

// Two answers are failures and two are successes whose body is no profile record. All four must
// report false and keep both the store and the session profile unchanged.
TEST_F(AcceptTermsTest, SignedInFailuresStoreNothing) {
  for (const ApiResult& answer : {ApiResult{false, 500, "{}", "server error"}, ApiResult{false, 0, "", "offline"},
                                  ApiResult{true, 200, "not json", ""}, ApiResult{true, 200, "[1]", ""}}) {
    // Signs in anew for each answer, so every round starts from a profile without a username.
    online_.SignIn(5, true);
    online_.postResult = answer;
    EXPECT_EQ(Run(&AcceptCurrent), false) << answer.Body;
    EXPECT_FALSE(PlayerPrefs::HasKey("USER_AGREEMENT_VERSION")) << answer.Body;
    EXPECT_EQ(online_.currentUser->username, "") << answer.Body;
  }
}

// Three runs with one request in total: signed out needs none, the first signed-in run posts, and
// the next finds the profile current.
TEST_F(AcceptTermsTest, AutoAcceptOnlyWhenNeeded) {
  EXPECT_EQ(Run(&UserAgreementService::AutoAcceptSilentlyIfNeeded), true);  // not signed in: nothing needed
  EXPECT_FALSE(PlayerPrefs::HasKey("USER_AGREEMENT_VERSION"));

  online_.SignIn(5, true);
  // This answer becomes the session profile, and its terms version is what keeps the third run
  // from posting.
  online_.postResult = ApiResult{true, 200, R"({"id":5,"terms_version":"1.0"})", ""};
  EXPECT_EQ(Run(&UserAgreementService::AutoAcceptSilentlyIfNeeded), true);
  EXPECT_EQ(online_.posts.size(), 1u);
  EXPECT_EQ(PlayerPrefs::GetString("USER_AGREEMENT_VERSION"), "1.0");
  EXPECT_EQ(Run(&UserAgreementService::AutoAcceptSilentlyIfNeeded), true);  // the profile is current now
  EXPECT_EQ(online_.posts.size(), 1u);
}

// Known codes pick their own page. Unknown, upper-case and empty codes fall back to the English
// one, so the lookup is case-sensitive.
TEST(ApplicationSettingsTest, LegalPagesPerLanguage) {
  EXPECT_EQ(ApplicationSettings::GetEulaUrl("de"), ApplicationSettings::LegalDocumentsBaseUrl() + "eula_de.html");
  EXPECT_EQ(ApplicationSettings::GetPrivacyPolicyUrl("ru"),
            ApplicationSettings::LegalDocumentsBaseUrl() + "privacy_ru.html");
  for (const char* code : {"xx", "DE", ""}) {
    EXPECT_TRUE(ApplicationSettings::GetEulaUrl(code).ends_with("/quelmira/legal/eula_en.html")) << code;
  }
  EXPECT_TRUE(ApplicationSettings::LegalDocumentsBaseUrl().starts_with("https://"));
  EXPECT_EQ(ApplicationSettings::HelpGuideUrl(), ApplicationSettings::GameWebsiteUrl() + "#help");
}

// The first argument chooses between the two base names and the second appends "_BASE16"; all four
// combinations are listed.
TEST(ApplicationSettingsTest, KeypadLayoutKeys) {
  EXPECT_EQ(GameApp::ChoiceFieldKey(true, false), "TETPLAYER");
  EXPECT_EQ(GameApp::ChoiceFieldKey(true, true), "TETPLAYER_BASE16");
  EXPECT_EQ(GameApp::ChoiceFieldKey(false, false), "TETCREATOR");
  EXPECT_EQ(GameApp::ChoiceFieldKey(false, true), "TETCREATOR_BASE16");
}

// The label is put together from the stamps themselves, so the check holds for any build.
TEST(ApplicationSettingsTest, BuildLabel) {
  EXPECT_EQ(BuildInfo::BuildLabel(),
            "#" + std::string(BuildInfoData::StampedDate) + "-" + std::string(BuildInfoData::StampedCommit));
  EXPECT_EQ(BuildInfo::VersionLabel(), BuildInfoData::StampedBranch);
}

TEST(ApplicationSettingsTest, TheBuildStampsDateAndCommit) {
  const std::string date(BuildInfoData::StampedDate);
  // Checks the shape and a rough range only; a month of 19 would still match.
  EXPECT_TRUE(std::regex_match(date, std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]"))) << date;
  const std::string commit(BuildInfoData::StampedCommit);
  // This source tree is a git checkout, so the commit and branch are known.
  if (std::filesystem::exists(std::filesystem::path(QM_SOURCE_DIR) / ".git")) {
    // Seven or more digits are accepted, so an abbreviated hash passes as well as a full one.
    EXPECT_TRUE(std::regex_match(commit, std::regex("[0-9a-f]{7,}"))) << commit;
    EXPECT_FALSE(BuildInfoData::StampedBranch.empty());
  } else {
    // Outside a checkout there is no commit to read, and the stamp must say so with this fixed
    // word.
    EXPECT_EQ(commit, "unknown");
  }
}

}  // namespace
}  // namespace qm
