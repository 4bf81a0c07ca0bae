// The whole start-up and quit with the subsystems installed as the program installs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/hierarchy_util.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/brand_curtain_overlay.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/settings_controller_script.h"
#include "testing/app/app_scene_testing.h"

namespace qm {
namespace {

// Launches the program against the loopback server and checks how it starts and how it ends. The
// fixture's constructor prepares the services. A test then calls Launch and polls frame by frame
// while the helpers answer whichever panel is showing. The steps are read back from log lines that
// begin with "Startup: ", so the wording of those lines is part of what is tested. Two tests put
// their own OnlineServices in place before Launch and take it out at the end. The limit here is
// 900 frames, 15 seconds at the 60 frames a second the tests count with.
constexpr int kFrameLimit = 900;

// Compared as whole strings with the log of a second start, so each entry has to match the logged
// text to the letter; a reworded step would make the absence check pass without testing anything.
const std::vector<std::string> kFirstRunOnly = {
    "Startup: first-run language en.", "Startup: device agreement.", "Startup: anonymous name registration.",
    "Startup: first-start tutorial."};

class StartupScene : public qm::testing::AppSceneTest {
 protected:
  StartupScene() {
    // The program's own installation over the fixture's, still pointed at the loopback server.
    InstallSubsystems();
    // Comes after InstallSubsystems so that the test server's address is the one that remains set.
    UseTheTestServer();
    // The first-start tutorial is not to be had here: its panel says so and waits for an OK.
    server.Hooks().Script("GET", "/api/v1/tutorials/START", qm::testing::ScriptedReply::Answer(404, R"({"detail":"none"})"));
  }

  void RunUntilStarted() {
    ASSERT_TRUE(FramesUntil(
        [&] {
          // Both helpers run on every poll and do nothing until their panel is showing, so the
          // panels may come up in any order or not at all. The first-run language list is not
          // answered here; a test that expects it calls ChooseLanguageWhenAsked first.
          PressOkOnTheUnavailableTutorial();
          AnswerTheFirstRunQuestions();
          return StartedIntoAGame();
        },
        kFrameLimit));
  }

  // The first-start tutorial cannot load, so its panel says so and waits for the player's OK.
  void PressOkOnTheUnavailableTutorial() {
    eng::GameObject* panel = H().Find("TutorialUnavailable");
    if (!panel || !panel->activeInHierarchy()) return;
    HierarchyUtil::FindByNameInHierarchy(panel, "Ok")->GetComponent<eng::Button>()->onClick.Emit();
  }

  // A new player agrees and names itself.
  void AnswerTheFirstRunQuestions() {
    // One call can answer either question. A panel that does not exist yet or is hidden is passed
    // over and looked up again on the next poll.
    eng::GameObject* agreement = H().Find("DeviceAgreementPanel");
    if (agreement && agreement->activeInHierarchy()) {
      H().FindComponent<eng::Button>("device_agreement_agree")->onClick.Emit();
    }
    eng::GameObject* name = H().Find("AnonymousNameRoot");
    auto* confirm = H().FindComponent<eng::Button>("ConfirmAnonymousName");
    // Shown is not enough, the button must also be enabled; otherwise nothing is entered and the
    // next poll tries again. The name goes into the field before the click, so the click finds it
    // there.
    if (name && name->activeInHierarchy() && confirm->interactable()) {
      H().FindComponent<eng::InputField>("AnonymousNameInput")->SetText("Tester");
      confirm->onClick.Emit();
    }
  }

  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const eng::LogEntry& entry : H().log().Entries()) {
      // rfind with start position 0 can match only at the very beginning, so a message that merely
      // contains "Startup: " further on is left out. Order and repeats are kept as logged.
      if (entry.message.rfind("Startup: ", 0) == 0) steps.push_back(entry.message);
    }
    return steps;
  }

  // Steps until the first-run language list shows, then taps `button` on it.
  void ChooseLanguageWhenAsked(const char* button) {
    // Looked up again on each poll, because the list may not exist in the first frames.
    eng::GameObject* list = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
          list = H().Find("LanguageSelectionRoot");
          return list && list->activeInHierarchy();
        },
        kFrameLimit));
    auto* choice = H().FindComponent<eng::Button>(button);
    ASSERT_NE(choice, nullptr);
    choice->onClick.Emit();
  }

  // Searches the scene on each call instead of keeping a pointer, so it also finds the right
  // curtain after another Launch. CurtainShown uses the result unchecked and needs a launched
  // scene.
  BrandCurtainOverlay* Curtain() const { return H().FindComponent<BrandCurtainOverlay>("BrandCurtainOverlay"); }
  bool CurtainShown() const { return Curtain()->gameObject()->activeInHierarchy(); }
};

TEST_F(StartupScene, AFreshDataFolderWalksEveryStepAndASecondStartSkipsTheFirstRunOnes) {
  // Without a stored choice the start has to ask for the language. The key must go before Launch.
  // The other tests leave it alone, since RunUntilStarted would wait at the list until its frame
  // limit.
  eng::PlayerPrefs::DeleteKey(FirstRunLanguageService::SelectedKey);
  Launch();
  H().Step();
  ASSERT_NE(Curtain(), nullptr);
  EXPECT_TRUE(CurtainShown());
  // Offset 0 is the curtain fully down; it grows towards TravelDistance as the curtain rises.
  EXPECT_EQ(Curtain()->PanelOffset(), 0);
  EXPECT_TRUE(disp->IsStartupBlockingGameInput());
  // 60 * 3.5 is 210 frames, which lands in mid-rise, so the offset must lie strictly between 0 and
  // TravelDistance.
  H().StepFrames(60 * 3.5);  // the hold, then half the rise
  EXPECT_TRUE(CurtainShown());
  EXPECT_GT(Curtain()->PanelOffset(), 0);
  EXPECT_LT(Curtain()->PanelOffset(), Curtain()->TravelDistance());
  EXPECT_FALSE(disp->IsStartupComplete());
  ChooseLanguageWhenAsked("Lang_English");
  RunUntilStarted();
  EXPECT_FALSE(CurtainShown());
  EXPECT_FALSE(disp->IsStartupBlockingGameInput());

  const std::vector<std::string> expected = {"Startup: loading game settings.",
                                             "Startup: loading user games tree.",
                                             "Startup: silent auth/prefs restore.",
                                             "Startup: load/sync finished.",
                                             "Startup: first-run language en.",
                                             "Startup: device agreement.",
                                             "Startup: device agreement accepted.",
                                             "Startup: connectivity probe.",
                                             "Startup: anonymous name registration.",
                                             "Startup: anonymous name registered.",
                                             "Startup: first-start tutorial.",
                                             "Startup: finishing.",
                                             "Startup: complete."};
  // Compares the entire list, so a missing, additional or reordered step fails.
  EXPECT_EQ(Steps(), expected);
  EXPECT_FALSE(FirstRunLanguageService::NeedsSelection());
  EXPECT_FALSE(DeviceAgreementService::NeedsAcceptance());
  EXPECT_TRUE(AnonymousUserService::IsRegistered());
  EXPECT_TRUE(TutorialService::IsCompleted());
  // The first game is a generated one on the shown play screen.
  EXPECT_EQ(disp->GameMode(), GameModeType::Vezuzazuv);
  EXPECT_TRUE(disp->GameControllerGO->activeInHierarchy());
  ASSERT_NE(disp->GameControllerSCR->MyGameLogic()->CurrentGame(), nullptr);
  EXPECT_FALSE(disp->GameControllerSCR->MyGameLogic()->CurrentGame()->s.empty());

  // Nothing stored is cleared in between, so this start finds the answers given in the first one.
  Launch();
  RunUntilStarted();
  const std::vector<std::string> again = Steps();
  for (const std::string& step : kFirstRunOnly) {
    EXPECT_EQ(std::find(again.begin(), again.end(), step), again.end()) << step;
  }
  EXPECT_EQ(again.back(), "Startup: complete.");
}

// Settings saved on the settings screen are those of the next start, language included.
TEST_F(StartupScene, SettingsSavedOnTheScreenAreThoseOfTheNextStart) {
  Launch();
  RunUntilStarted();
  disp->ShowOnly(disp->SettingsControllerGO);
  H().StepFrames(2);
  // Belongs to the scene of this launch; after the next Launch everything is read through `disp`
  // again.
  SettingsControllerScript& settings = *disp->SettingsControllerSCR;
  settings.LanguageDropdown()->SetValue(4);  // fr
  // The dropdown index counts from 0 and the levels from 1, so index 6 is expected back as level
  // 7.
  settings.GameLevelDropdown()->SetValue(6);
  settings.SoundEffectsVolumeSlider()->SetValue(30);
  settings.SaveButton()->onClick.Emit();
  H().StepFrames(2);
  // The screen closing shows that the save went through; without that the next start would prove
  // nothing.
  ASSERT_FALSE(disp->SettingsControllerGO->activeSelf());

  Launch();
  RunUntilStarted();
  const GameSettings& loaded = *disp->MyUserConf->MyGameSettings;
  EXPECT_EQ(loaded.LanguageCode, "fr");
  EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "fr");
  EXPECT_EQ(loaded.CurrentGameLevel, 7);
  EXPECT_EQ(loaded.SoundEffectsVolumePercent, 30);
}

TEST_F(StartupScene, EveryWayOutDropsTheCurtainThenEndsTheApp) {
  enum class Way { Close, Back, Menu };
  // Each way gets a launch of its own, so a quit already under way cannot carry over into the
  // next.
  for (const Way way : {Way::Close, Way::Back, Way::Menu}) {
    const bool byBack = way == Way::Back;
    Launch();
    RunUntilStarted();
    if (way == Way::Menu) {
      disp->ShowOnly(disp->MenuControllerGO);
      disp->MenuControllerSCR->QuitButton()->onClick.Emit();
      EXPECT_FALSE(disp->MenuControllerGO->activeSelf());  // the screens go, the board stays
    } else if (byBack) {
      // Back belongs to a screen shown over the board, and leaves only from the board.
      disp->ShowOnly(disp->SettingsControllerGO);
      eng::Application::RequestBack();
      H().Step();
      EXPECT_FALSE(disp->IsQuitting());
      disp->ShowOnly(disp->GameControllerGO);
      eng::Application::RequestBack();
    } else {
      eng::Application::RequestClose();
      // The second request must neither start the curtain again nor end the app early; the checks
      // below hold for one request or two.
      eng::Application::RequestClose();  // the window's close and quit events both arrive
    }
    H().Step();
    EXPECT_TRUE(disp->IsQuitting());
    EXPECT_TRUE(CurtainShown());
    // Quitting has two stages: IsQuitting is true as soon as the curtain starts down,
    // quitRequested only once the wait behind it is over.
    EXPECT_FALSE(eng::Application::quitRequested());
    H().StepFrames(60 * 1.5);
    // After 1 + 90 frames the curtain is down; the tolerance allows for rounding in the animation.
    EXPECT_NEAR(Curtain()->PanelOffset(), 0, 1e-3);
    EXPECT_FALSE(eng::Application::quitRequested());
    // 122 more frames make 213 in all, about 3.55 seconds, by which time the app must have asked
    // to end.
    H().StepFrames(60 * 2 + 2);
    EXPECT_TRUE(eng::Application::quitRequested()) << static_cast<int>(way);
    EXPECT_TRUE(CurtainShown());
    // The game screen stays as it was when the quit began: on for Close and Back, off for Menu,
    // where ShowOnly had already replaced it.
    EXPECT_EQ(disp->GameControllerGO->activeInHierarchy(), way != Way::Menu);
    EXPECT_FALSE(disp->MenuControllerGO->activeSelf());
  }
}

// The player cancels the device agreement.
class DecliningOnline final : public OnlineServices {
 public:
  class Decline final : public IDeviceAgreementPresenter {
   public:
    explicit Decline(std::function<void()> cancel) : onCancel(std::move(cancel)) {}
    eng::Routine RunUntilResolved() override {
      // Lets one frame pass, so the cancel arrives while the start-up is waiting and not inside
      // the call that starts the routine.
      co_await eng::NextFrame();
      onCancel();
    }
    bool Accepted() const override { return false; }
    std::function<void()> onCancel;
  };
  std::unique_ptr<IDeviceAgreementPresenter> CreateDeviceAgreementPresenter(eng::RectTransform*,
                                                                            std::function<std::string()>,
                                                                            std::function<void()> cancel) override {
    return std::make_unique<Decline>(std::move(cancel));
  }
};

TEST_F(StartupScene, ADeclinedDeviceAgreementEndsTheStartUpAndQuitsBehindTheCurtain) {
  DecliningOnline declining;
  // Installed by pointer and before Launch, so `declining` has to live until the Install(nullptr)
  // at the end of the test.
  OnlineServices::Install(&declining);
  Launch();
  // RunUntilStarted would not do here: a declined start never reaches a game, so the wait is for
  // the quit itself.
  EXPECT_TRUE(FramesUntil([] { return eng::Application::quitRequested(); }, kFrameLimit));
  EXPECT_TRUE(DeviceAgreementService::NeedsAcceptance());
  EXPECT_FALSE(disp->IsStartupComplete());
  EXPECT_TRUE(CurtainShown());
  const std::vector<std::string> steps = Steps();
  EXPECT_EQ(steps.back(), "Startup: device agreement declined.");
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "Startup: connectivity probe."), steps.end());
  OnlineServices::Install(nullptr);
}

// A silent restore that takes six seconds, and a name step that answers at once and succeeds only
// at its third attempt.
class SlowRestoreInstantNames final : public OnlineServices {
 public:
  class Names final : public IAnonymousNamePresenter {
   public:
    explicit Names(SlowRestoreInstantNames& o) : owner(o) {}
    eng::Routine RunUntilRegistered() override {
      // The count lives in the owner because each request for a presenter creates a new Names.
      owner.attemptFrames.push_back(eng::Time::frameCount());
      // The first two attempts end with no name registered, which makes the start-up repeat the
      // step. The routine never waits, so any frame between attempts comes from the caller.
      if (owner.attemptFrames.size() == 3) AnonymousUserService::ApplyRegistration("Ana", "Ana");
      co_return;
    }
    SlowRestoreInstantNames& owner;
  };
  // Reachable, so no wait for the server puts frames between the attempts.
  bool IsOnline() const override { return true; }
  // Six seconds is about 360 frames, longer than the 300 after which the test looks at the loading
  // line.
  eng::Routine TrySilentRestoreRoutine(UserConf&) override { co_await eng::WaitForSecondsRealtime(6); }
  std::unique_ptr<IAnonymousNamePresenter> CreateAnonymousNamePresenter(eng::RectTransform*, DispatcherScript&,
                                                                      eng::Component&) override {
    return std::make_unique<Names>(*this);
  }
  std::vector<int> attemptFrames;
};

TEST_F(StartupScene, ASlowRestoreKeepsTheLoadingLineUpAndARepeatedStepNeverSpinsWithinAFrame) {
  SlowRestoreInstantNames online;
  OnlineServices::Install(&online);
  Launch();
  H().StepFrames(60 * 5);  // the curtain is gone, the restore still runs
  EXPECT_FALSE(CurtainShown());
  EXPECT_TRUE(disp->IsStartupBlockingGameInput());
  EXPECT_EQ(H().FindComponent<eng::UiText>("Status")->text(), HexLocalization::Get("startup.loading"));
  RunUntilStarted();
  EXPECT_EQ(H().FindComponent<eng::UiText>("Status")->text(), "");
  ASSERT_EQ(online.attemptFrames.size(), 3u);
  // Strictly rising frame numbers mean at least one frame passed between attempts: 400 then 401
  // passes, 400 then 400 fails. A step that answers at once and is repeated within one frame could
  // otherwise hang the loop.
  EXPECT_LT(online.attemptFrames[0], online.attemptFrames[1]);
  EXPECT_LT(online.attemptFrames[1], online.attemptFrames[2]);
  OnlineServices::Install(nullptr);
}

}  // namespace
}  // namespace qm
