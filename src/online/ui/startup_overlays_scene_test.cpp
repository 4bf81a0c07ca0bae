// The start-up overlays and the reconnect prompt in the whole scene, with the subsystems installed
// as the program installs them and the game server on loopback.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/hierarchy_util.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/legal_document_page.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/user_conf.h"
#include "src/online/auth_session.h"
#include "src/online/user_offline_prefs_cache.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/legal_document_viewer.h"
#include "src/shell/startup_flow_controller.h"
#include "testing/app/app_scene_testing.h"
#include "testing/server/test_server.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

using eng::KeyCode;

// Plays the program from outside: it finds objects by name, taps and presses keys through the
// scripted input, and runs frames so that the overlays can react before a test looks at them.
class StartupOverlaysScene : public qm::testing::AppSceneTest {
 protected:
  // Set before a test launches the program, so the start-up finds the tutorial completed and goes
  // from the overlays to the game.
  StartupOverlaysScene() { eng::PlayerPrefs::SetInt(TutorialService::CompletedKey, 1); }

  // An object that does not exist counts as not shown, so a negative check holds both before an
  // overlay is built and after it is hidden.
  bool Shown(const char* name) const {
    eng::GameObject* object = H().Find(name);
    return object && object->activeInHierarchy();
  }
  bool ShowsUntil(const char* name) {
    return FramesUntil([&] { return Shown(name); });
  }
  // The frames after the tap let it take effect before the caller's next check.
  void Tap(eng::Vec2 point) {
    process->input.script().Tap(point, 1);
    Frames(3);
  }
  // Aims at the middle of the control on the screen: x 20 with width 100 gives 70. The tap goes
  // through hit testing, so an overlay on top would receive it instead. A failed assertion leaves
  // only this helper, not the test that called it.
  void Tap(eng::Component* control) {
    ASSERT_NE(control, nullptr);
    const eng::Rect rect = eng::RectTransform::Of(control->gameObject())->worldRect();
    Tap({rect.x + rect.width / 2, rect.y + rect.height / 2});
  }
  void Press(KeyCode key) {
    process->input.script().Press(key);
    Frames(2);
  }
  // Searches the object's descendants too, inactive ones included, so a button's name also leads
  // to its label.
  template <class T>
  T* Named(const char* name) const {
    eng::GameObject* object = H().Find(name);
    return object ? object->GetComponentInChildren<T>(true) : nullptr;
  }
  // Asks the panel's own scope, so the answer tells which control of that panel has the focus, or
  // null if there is no scope.
  eng::Selectable* Focused(const char* root) const {
    auto* scope = Named<KolvuDialogInputScope>(root);
    return scope ? scope->GetFocusedSelectable() : nullptr;
  }
  std::string Text(const char* name) const {
    auto* label = Named<eng::UiText>(name);
    return label ? label->text() : "<none>";
  }
  // Starts from the panel, so a "BodyScroll" elsewhere in the scene is not picked up.
  eng::UiText* AgreementLabel() const {
    eng::GameObject* body = HierarchyUtil::FindByNameInHierarchy(H().Find("DeviceAgreementPanel"), "BodyScroll");
    return body ? body->GetComponentInChildren<eng::UiText>(true) : nullptr;
  }
  std::string AgreementBody() const {
    eng::UiText* label = AgreementLabel();
    return label ? label->text() : "<none>";
  }
  // The name typed into the field, then the confirm button.
  void SubmitName(const std::string& name) {
    Named<eng::InputField>("AnonymousNameInput")->SetText(name);
    Tap(Named<eng::Button>("ConfirmAnonymousName"));
    // Long enough for a refusal on the device or an answer from the loopback server to reach the
    // screen.
    Frames(20);
  }
  // Has to come before Launch: the settings are loaded anew, changed in the language alone and
  // saved for the next start to read.
  void UseLanguage(const std::string& code) {
    UserConf::ResetInstance();
    UserConf::Instance().LoadGameSettings().LanguageCode = code;
    UserConf::Instance().SaveGameSettings();
  }

};

// Each way of refusing gets its own launch. The second round also depends on the first having
// stored nothing, since a stored version would keep the agreement from showing again.
TEST_F(StartupOverlaysScene, RefusingTheDeviceAgreementByButtonOrEscapeQuitsAndStoresNothing) {
  for (const bool escape : {false, true}) {
    Launch();
    ASSERT_TRUE(ShowsUntil("DeviceAgreementPanel")) << escape;
    Frames(2);
    EXPECT_EQ(Focused("DeviceAgreementPanel"), Named<eng::Button>("device_agreement_agree")) << escape;
    EXPECT_NE(AgreementBody().find("<link=\"" + ApplicationSettings::GetEulaUrl("en") + "\""), std::string::npos) << escape;
    if (escape) {
      Press(KeyCode::Escape);
    } else {
      Tap(Named<eng::Button>("agreement_cancel"));
    }
    EXPECT_TRUE(disp->IsQuitting()) << escape;
    EXPECT_FALSE(eng::PlayerPrefs::HasKey(DeviceAgreementService::VersionKey)) << escape;
    // More frames after the quit request show that the start-up does not move on to the name step.
    Frames(30);
    EXPECT_FALSE(Shown("AnonymousNameRoot")) << escape;
    EXPECT_FALSE(disp->IsStartupComplete()) << escape;
  }
}

TEST_F(StartupOverlaysScene, TheAgreementsLinksOpenTheShippedDocumentsAboveItAndLeaveItUnanswered) {
  for (const std::string language : {"en", "de"}) {
    SCOPED_TRACE(language);
    UseLanguage(language);
    Launch();
    ASSERT_TRUE(ShowsUntil("DeviceAgreementPanel"));
    Frames(2);
    // Each pair holds a point to tap and the address behind it, the licence first and the privacy
    // policy second.
    const auto links = test_support::LinkPoints(AgreementLabel());
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].second, ApplicationSettings::GetEulaUrl(language));
    EXPECT_EQ(links[1].second, ApplicationSettings::GetPrivacyPolicyUrl(language));
    for (size_t i = 0; i < links.size(); ++i) {
      Tap(links[i].first);
      LegalDocumentViewer* viewer = LegalDocumentViewer::EnsureFor(disp->gameObject());
      ASSERT_TRUE(viewer->IsShown());
      EXPECT_EQ(viewer->ShownUrl(), links[i].second);
      EXPECT_EQ(viewer->TitleLabel()->text(), LegalDocumentPage::Load(links[i].second).Document->Title);
      // The viewer has its own canvas, which must sort above the start-up canvas or the agreement
      // would cover the document.
      EXPECT_GT(viewer->GetComponent<eng::Canvas>()->sortingOrder(), StartupFlowController::CanvasSortingOrder);
      // The documents are shown inside the program, so no address may be handed to the system.
      EXPECT_TRUE(eng::Application::openedURLs().empty());
      // Escape and Close leave the viewer, never the agreement.
      if (i == 0) {
        Press(KeyCode::Escape);
      } else {
        Tap(viewer->CloseButton());
      }
      EXPECT_FALSE(viewer->IsShown());
      EXPECT_TRUE(Shown("DeviceAgreementPanel"));
      EXPECT_FALSE(disp->IsQuitting());
      EXPECT_FALSE(eng::PlayerPrefs::HasKey(DeviceAgreementService::VersionKey));
    }
    // Time for a late answer to show itself: closing the viewer must not count as agreeing or
    // refusing.
    Frames(30);
    EXPECT_TRUE(Shown("DeviceAgreementPanel"));
    EXPECT_FALSE(Shown("AnonymousNameRoot"));
    // The keyboard is the agreement's again.
    EXPECT_EQ(Focused("DeviceAgreementPanel"), Named<eng::Button>("device_agreement_agree"));
    Tap(Named<eng::Button>("device_agreement_agree"));
    EXPECT_EQ(eng::PlayerPrefs::GetString(DeviceAgreementService::VersionKey, ""), "2.0");
    EXPECT_TRUE(ShowsUntil("AnonymousNameRoot"));
    // Agreeing stored the version, which would keep the agreement from showing in the German
    // round.
    eng::PlayerPrefs::DeleteKey(DeviceAgreementService::VersionKey);
  }
}

TEST_F(StartupOverlaysScene, ALanguageSwitchWhileTheAgreementShowsRelabelsItAndResolvesNothing) {
  Launch();
  ASSERT_TRUE(ShowsUntil("DeviceAgreementPanel"));
  Frames(2);
  const std::string english = AgreementBody();
  // The switch happens while the start-up waits for an answer, so the open panel has to change its
  // texts in place.
  disp->ApplyLanguage("de", false);
  Frames(2);
  EXPECT_NE(AgreementBody(), english);
  EXPECT_NE(AgreementBody().find("<link=\"" + ApplicationSettings::GetEulaUrl("de") + "\""), std::string::npos);
  EXPECT_NE(AgreementBody().find(HexLocalization::Get("device_agreement.footer")), std::string::npos);
  // Literal German here and in the title proves that the language really changed; a comparison
  // with HexLocalization::Get alone would also hold if both sides had stayed English.
  EXPECT_EQ(Text("device_agreement_agree"), "Zustimmen");
  EXPECT_EQ(Text("agreement_cancel"), HexLocalization::Get("agreement.cancel"));
  eng::GameObject* title = HierarchyUtil::FindByNameInHierarchy(H().Find("DeviceAgreementPanel"), "Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetComponent<eng::UiText>()->text(), "Bevor es losgeht");
  // Relabelling must run neither button's action, so after these frames the question is still
  // open, with nothing stored and no quit.
  Frames(30);
  EXPECT_TRUE(Shown("DeviceAgreementPanel"));
  EXPECT_FALSE(disp->IsQuitting());
  EXPECT_FALSE(eng::PlayerPrefs::HasKey(DeviceAgreementService::VersionKey));
  EXPECT_FALSE(Shown("AnonymousNameRoot"));

  // Agreed, the next step speaks German too.
  Tap(Named<eng::Button>("device_agreement_agree"));
  ASSERT_TRUE(ShowsUntil("AnonymousNameRoot"));
  EXPECT_EQ(Text("ConfirmAnonymousName"), HexLocalization::Get("anonymous_name.confirm"));
}

TEST_F(StartupOverlaysScene, ANewPlayerAgreesThenNamesItselfAndTheNextStartAsksNeither) {
  // This score, earned before there was a registered name, is followed through the registration to
  // the server.
  eng::PlayerPrefs::SetString(UserConf::TOTAL_SCORE_KEY, "120");
  Launch();
  ASSERT_TRUE(ShowsUntil("DeviceAgreementPanel"));
  Frames(2);
  Screenshot("overlay_agreement_first_start_en_540x960.png");
  Tap(Named<eng::Button>("device_agreement_agree"));
  EXPECT_EQ(eng::PlayerPrefs::GetString(DeviceAgreementService::VersionKey, ""), "2.0");

  ASSERT_TRUE(ShowsUntil("AnonymousNameRoot"));
  Frames(2);
  EXPECT_EQ(Focused("AnonymousNameRoot"), Named<eng::InputField>("AnonymousNameInput"));
  EXPECT_EQ(Named<eng::InputField>("AnonymousNameInput")->characterLimit(), 20);
  // The name step cannot be left with Escape, unlike the agreement, where Escape refuses and
  // quits.
  Press(KeyCode::Escape);
  EXPECT_TRUE(Shown("AnonymousNameRoot"));
  Screenshot("overlay_name_first_start_en_540x960.png");

  // Refused on the device, then by the server with its reason.
  struct Refusal {
    std::string name, key;
  };
  // A leading space gets the same message as an empty name, while a character outside the allowed
  // set has a message of its own.
  for (const Refusal& c : {Refusal{" Mira", "anonymous_name.error_empty"}, Refusal{"Mira!", "anonymous_name.error_chars"},
                           Refusal{"", "anonymous_name.error_empty"}}) {
    SubmitName(c.name);
    EXPECT_EQ(Text("Error"), HexLocalization::Get(c.key)) << c.name;
  }
  // "Mira" passes the check on the device, so the scripted 409 is what refuses it, and its detail
  // must appear below the general message.
  server.Hooks().Script("POST", "/api/v1/anonymous/register",
                        qm::testing::ScriptedReply::Answer(409, R"({"detail":"<b>Mira</b> is taken"})"));
  SubmitName("Mira");
  EXPECT_EQ(Text("Error"), HexLocalization::Get("anonymous_name.error_register") + "\n<b>Mira</b> is taken");
  // With rich text off, the tags in the server's reason are shown as typed and cannot style the
  // label.
  EXPECT_FALSE(Named<eng::UiText>("Error")->richText());
  EXPECT_TRUE(Shown("AnonymousNameRoot"));
  Screenshot("overlay_name_error_en_540x960.png");
  // Removes the scripted 409, so that the next name reaches the server's real registration.
  server.Hooks().ClearScripts();

  // Twenty characters of every kind allowed.
  SubmitName("Mira_2-x@y.z12345678");
  ASSERT_TRUE(GameShown());
  EXPECT_FALSE(Shown("AnonymousNameRoot"));
  // The name has 12 characters up to the "z" and 8 digits, exactly the field's limit of 20, so it
  // must arrive uncut.
  EXPECT_EQ(AnonymousUserService::ShortName(), "Mira_2-x@y.z12345678");
  EXPECT_TRUE(AnonymousUserService::IsRegistered());
  EXPECT_FALSE(AnonymousUserService::LongName().empty());
  // The device's higher score went to the server, and only then left the device.
  EXPECT_EQ(disp->MyUserConf->MyGameSettings->TotalScore, 120);
  EXPECT_FALSE(eng::PlayerPrefs::HasKey(UserConf::TOTAL_SCORE_KEY));
  // The settings could hold 120 without any upload, so the recorded requests are searched for the
  // PUT that carried it.
  bool uploaded = false;
  for (const auto& request : server.Hooks().Requests()) {
    uploaded = uploaded || (request.method == "PUT" && request.path == "/api/v1/anonymous/me/score" &&
                            request.body.find("\"total_score\":120") != std::string::npos);
  }
  EXPECT_TRUE(uploaded);

  // The agreement and the name are stored by now, so this start must reach the game without a tap.
  Launch();
  ASSERT_TRUE(GameShown());
  EXPECT_EQ(AnonymousUserService::ShortName(), "Mira_2-x@y.z12345678");
  EXPECT_EQ(disp->MyUserConf->MyGameSettings->TotalScore, 120);
}

// Registration and score upload succeed or fail separately: the 500 on the score must neither undo
// the registration nor cost the player the 120 points.
TEST_F(StartupOverlaysScene, AFailedScoreUploadKeepsTheDevicesScoreStored) {
  eng::PlayerPrefs::SetString(DeviceAgreementService::VersionKey, "2.0");
  eng::PlayerPrefs::SetString(UserConf::TOTAL_SCORE_KEY, "120");
  server.Hooks().Script("PUT", "/api/v1/anonymous/me/score", qm::testing::ScriptedReply::Answer(500, R"({"detail":"x"})"));
  Launch();
  ASSERT_TRUE(ShowsUntil("AnonymousNameRoot"));
  SubmitName("Mira");
  ASSERT_TRUE(GameShown());
  EXPECT_TRUE(AnonymousUserService::IsRegistered());
  EXPECT_EQ(disp->MyUserConf->MyGameSettings->TotalScore, 120);
  EXPECT_EQ(eng::PlayerPrefs::GetString(UserConf::TOTAL_SCORE_KEY, ""), "120");

  // The next start hands it to the server, and only then lets it go.
  server.Hooks().ClearScripts();
  Launch();
  ASSERT_TRUE(GameShown());
  EXPECT_EQ(disp->MyUserConf->MyGameSettings->TotalScore, 120);
  // The upload may finish after the game is shown, so the key's removal is awaited for up to 120
  // frames.
  ASSERT_TRUE(FramesUntil([] { return !eng::PlayerPrefs::HasKey(UserConf::TOTAL_SCORE_KEY); }, 120));
  // A missing key alone would also fit a lost score, so the server is asked what it holds.
  const qm::testing::ApiAnswer me = qm::testing::ApiClient(server).Call(
      "GET", "/anonymous/me?installation_id=" + AnonymousUserService::InstallationId() + "&app=quelmira");
  EXPECT_EQ(me.json["total_score"], 120) << me.body;
}

TEST_F(StartupOverlaysScene, TheOnlineRequiredOverlayWaitsForTheServerAndClosesOnceItAnswers) {
  eng::PlayerPrefs::SetString(DeviceAgreementService::VersionKey, "2.0");
  // The server keeps running, but a 503 from its health check makes the program treat it as
  // unavailable.
  server.Hooks().Script("GET", "/health", qm::testing::ScriptedReply::Answer(503));
  Launch();
  ASSERT_TRUE(ShowsUntil("OnlineRequiredRoot"));
  Frames(2);
  EXPECT_EQ(Focused("OnlineRequiredRoot"), Named<eng::Button>("RetryOnline"));
  Screenshot("overlay_online_waiting_en_540x960.png");
  // Neither Escape nor a retry that fails may end the wait, and the frames leave time for the
  // retry's answer.
  Press(KeyCode::Escape);
  Tap(Named<eng::Button>("RetryOnline"));
  Frames(120);
  EXPECT_TRUE(Shown("OnlineRequiredRoot"));
  EXPECT_FALSE(Shown("AnonymousNameRoot"));
  EXPECT_FALSE(disp->IsQuitting());

  server.Hooks().ClearScripts();
  // With the script gone the retry gets the real health answer, which must close the overlay and
  // let the start-up go on to the name.
  Tap(Named<eng::Button>("RetryOnline"));
  ASSERT_TRUE(FramesUntil([&] { return !Shown("OnlineRequiredRoot"); }, 300));
  EXPECT_TRUE(ShowsUntil("AnonymousNameRoot"));
}

TEST_F(StartupOverlaysScene, OverlaysAtTwoSizesInEnglishAndGerman) {
  eng::PlayerPrefs::SetString(DeviceAgreementService::VersionKey, "");
  for (const std::string language : {"en", "de"}) {
    // An upright and a wide screen in two languages give four rounds; a suffix such as
    // "_de_1600x900.png" keeps their pictures apart.
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1600, 900}}) {
      const std::string suffix = "_" + language + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
      UseLanguage(language);
      // Each round has to meet all three overlays again. Deleting the version brings back the
      // agreement, the 503 brings the online wait, and the name step returns because no round ever
      // registers a valid name.
      eng::PlayerPrefs::DeleteKey(DeviceAgreementService::VersionKey);
      server.Hooks().Script("GET", "/health", qm::testing::ScriptedReply::Answer(503));
      Launch(w, h);
      ASSERT_TRUE(ShowsUntil("DeviceAgreementPanel"));
      Frames(2);
      Screenshot("overlay_agreement" + suffix);
      // The last link is the privacy policy. Its viewer must be closed with Escape before the
      // agree button below can be tapped.
      Tap(test_support::LinkPoints(AgreementLabel()).back().first);
      Frames(2);
      Screenshot("overlay_agreement_privacy" + suffix);
      Press(KeyCode::Escape);
      Tap(Named<eng::Button>("device_agreement_agree"));
      ASSERT_TRUE(ShowsUntil("OnlineRequiredRoot"));
      Frames(2);
      Screenshot("overlay_online" + suffix);
      server.Hooks().ClearScripts();
      Tap(Named<eng::Button>("RetryOnline"));
      ASSERT_TRUE(ShowsUntil("AnonymousNameRoot"));
      // A refused name, so that the picture includes the error line.
      Named<eng::InputField>("AnonymousNameInput")->SetText("Mira!");
      Tap(Named<eng::Button>("ConfirmAnonymousName"));
      Frames(2);
      Screenshot("overlay_name" + suffix);
    }
  }
}

TEST_F(StartupOverlaysScene, BackOnlineALoggedInPlayerUploadsOrDropsTheOfflineChanges) {
  eng::PlayerPrefs::SetString(DeviceAgreementService::VersionKey, "2.0");
  const qm::testing::ApiClient api(server);
  const nlohmann::json account = {{"username", "mira"}, {"email", "mira@example.org"}, {"password", "password1"}};
  ASSERT_EQ(api.Call("POST", "/auth/register", account.dump()).status, 201);
  // The account is confirmed with the token from the mail the test server caught, before the first
  // login.
  ASSERT_EQ(api.Call("POST", "/auth/verify-email", nlohmann::json{{"token", *server.MailToken("mira@example.org")}}.dump()).status,
            200);
  // Both answers to the prompt are played with the same account, each with a fresh login, launch
  // and pending copy.
  for (const bool upload : {true, false}) {
    const qm::testing::ApiAnswer login =
        api.Call("POST", "/auth/login", nlohmann::json{{"login", "mira"}, {"password", "password1"}}.dump());
    ASSERT_EQ(login.status, 200) << login.body;
    AuthSession::Instance().SetTokens(login.json["access_token"], login.json["refresh_token"], false);
    Launch();
    ASSERT_TRUE(GameShown()) << upload;
    const auto profile = ApiUserProfileResponse::FromJson(
        api.Call("GET", "/users/me", "", login.json["access_token"].get<std::string>()).body);
    ASSERT_TRUE(profile && profile->id > 0);
    // The test sets the current user itself, with the profile fetched from the server; its id is
    // also the one the pending copy is stored under.
    AuthSession::Instance().SetCurrentUser(profile);
    OnlineServices& online = OnlineServices::Current();
    online.SavePendingOfflineCopy(*disp->MyUserConf, profile->id);
    ASSERT_TRUE(online.HasPendingChanges(profile->id));

    // The prompt belongs to the return from offline to online, so the service must first be seen
    // offline.
    server.Hooks().Script("GET", "/health", qm::testing::ScriptedReply::Answer(503));
    online.ProbeNow();
    // If the first 120 frames do not bring the service offline, a second probe is sent and given
    // up to 600 more.
    ASSERT_TRUE(FramesUntil([&] { return server.Hooks().Requests().size() > 0 && !online.IsOnline(); }, 120) ||
                (online.ProbeNow(), FramesUntil([&] { return !online.IsOnline(); }, 600)));
    server.Hooks().ClearScripts();
    // Forgets the earlier traffic, so the check at the end sees only what the return online and
    // the answer caused.
    server.Hooks().ClearRequests();
    online.ProbeNow();
    ASSERT_TRUE(ShowsUntil("OfflineSyncPromptPanel")) << upload;
    Frames(2);
    EXPECT_EQ(Focused("OfflineSyncPromptPanel"), Named<eng::Button>("offline_sync_yes"));
    EXPECT_EQ(Text("offline_sync_yes"), HexLocalization::Get("offline_sync.yes"));
    if (upload) Screenshot("overlay_offline_sync_en_540x960.png");
    // Escape is no answer here: the pending copy must be either uploaded or dropped by a button.
    Press(KeyCode::Escape);
    EXPECT_TRUE(Shown("OfflineSyncPromptPanel"));
    Tap(Named<eng::Button>(upload ? "offline_sync_yes" : "offline_sync_no"));
    ASSERT_TRUE(FramesUntil([&] { return !Shown("OfflineSyncPromptPanel"); }, 600)) << upload;
    EXPECT_FALSE(online.HasPendingChanges(profile->id)) << upload;
    // Yes must send the preferences and fetch none; No must fetch the server's and send none.
    // Either way the pending copy is gone.
    bool sent = false, fetched = false;
    for (const auto& request : server.Hooks().Requests()) {
      if (request.path.starts_with("/api/v1/users/me/prefs")) {
        sent = sent || request.method == "PUT";
        fetched = fetched || request.method == "GET";
      }
    }
    EXPECT_EQ(sent, upload);
    EXPECT_EQ(fetched, !upload);
  }
}

}  // namespace
}  // namespace qm
