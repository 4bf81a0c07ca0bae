// The whole start-up and quit with the subsystems installed as the program installs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/scene_templates.h"
#include "engine/core/time.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/hierarchy_util.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/online_services.h"
#include "src/foundation/ui/brand_curtain_overlay.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/editing/user_event_machine.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/puzzle/rules/records_services.h"
#include "src/puzzle/rules/tutorial_services.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/selectable.h"
#include "src/shell/settings_controller_script.h"
#include "src/shell/shell_scene.h"
#include "src/shell/startup_flow_controller.h"
#include "testing/foundation/temp_dir_testing.h"
#include "testing/harness.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

constexpr int kFrameLimit = 900;

const std::vector<std::string> kFirstRunOnly = {
    "Startup: first-run language en.", "Startup: device agreement.", "Startup: anonymous name registration.",
    "Startup: first-start tutorial."};

class StartupScene : public ::testing::Test {
 protected:
  StartupScene() {
    eng::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    // As after a first run; the test of a fresh folder deletes the key.
    FirstRunLanguageService::MarkSelected();
    InstallSubsystems();
  }
  ~StartupScene() override {
    harness.reset();
    RecordsServices::Install(nullptr);
    OnlineServices::Install(nullptr);
    BarsServices::Install(nullptr);
    TutorialServices::Install(nullptr);
    test_support::ResetShellProcessState();
    eng::Application::Reset();
    eng::PlayerPrefs::Close();
  }

  // A fresh process: a new engine and scene over the same data folder.
  void Launch() {
    harness.reset();
    UserConf::ResetInstance();
    GameSettings::Standard() = GameSettings();
    DispatcherScript::ResetForTests();
    eng::Application::Reset();
    harness = std::make_unique<qm::testing::Harness>(qm::testing::Harness::Options{.width = 540, .height = 960});
    eng::UiSystem::Install();
    disp = BuildShellScene();
  }

  void RunUntilStarted() {
    for (int i = 0; i < kFrameLimit && !(disp->IsStartupComplete() && disp->MainState() == MainStateType::InGame);
         ++i) {
      PressOkOnTheUnavailableTutorial();
      harness->Step();
    }
    ASSERT_TRUE(disp->IsStartupComplete());
    ASSERT_EQ(disp->MainState(), MainStateType::InGame);
  }

  // No game server answers here, so the first-start tutorial cannot load: its panel says so and
  // waits for the player's OK.
  void PressOkOnTheUnavailableTutorial() {
    eng::GameObject* panel = harness->Find("TutorialUnavailable");
    if (!panel || !panel->activeInHierarchy()) return;
    HierarchyUtil::FindByNameInHierarchy(panel, "Ok")->GetComponent<eng::Button>()->onClick.Emit();
  }

  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const eng::LogEntry& entry : harness->log().Entries()) {
      if (entry.message.rfind("Startup: ", 0) == 0) steps.push_back(entry.message);
    }
    return steps;
  }

  // Steps until the first-run language list shows, then taps `button` on it.
  void ChooseLanguageWhenAsked(const char* button) {
    eng::GameObject* list = nullptr;
    for (int i = 0; i < kFrameLimit && !(list && list->activeInHierarchy()); ++i) {
      harness->Step();
      list = harness->Find("LanguageSelectionRoot");
    }
    ASSERT_TRUE(list && list->activeInHierarchy());
    auto* choice = harness->FindComponent<eng::Button>(button);
    ASSERT_NE(choice, nullptr);
    choice->onClick.Emit();
  }

  BrandCurtainOverlay* Curtain() const { return harness->FindComponent<BrandCurtainOverlay>("BrandCurtainOverlay"); }
  bool CurtainShown() const { return Curtain()->gameObject()->activeInHierarchy(); }

  qm::testing::TempDir dir;
  std::unique_ptr<qm::testing::Harness> harness;
  DispatcherScript* disp = nullptr;
};

TEST_F(StartupScene, AFreshDataFolderWalksEveryStepAndASecondStartSkipsTheFirstRunOnes) {
  eng::PlayerPrefs::DeleteKey(FirstRunLanguageService::SelectedKey);
  Launch();
  harness->Step();
  ASSERT_NE(Curtain(), nullptr);
  EXPECT_TRUE(CurtainShown());
  EXPECT_EQ(Curtain()->PanelOffset(), 0);
  EXPECT_TRUE(disp->IsStartupBlockingGameInput());
  harness->StepFrames(60 * 3.5);  // the hold, then half the rise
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
                                             "Startup: device agreement accepted (stand-in).",
                                             "Startup: connectivity probe.",
                                             "Startup: waiting for the server.",
                                             "Startup: anonymous name registration.",
                                             "Startup: anonymous name registered (stand-in).",
                                             "Startup: first-start tutorial.",
                                             "Startup: finishing.",
                                             "Startup: complete."};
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
  harness->StepFrames(2);
  SettingsControllerScript& settings = *disp->SettingsControllerSCR;
  settings.LanguageDropdown()->SetValue(4);  // fr
  settings.GameLevelDropdown()->SetValue(6);
  settings.SoundEffectsVolumeSlider()->SetValue(30);
  settings.SaveButton()->onClick.Emit();
  harness->StepFrames(2);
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
      harness->Step();
      EXPECT_FALSE(disp->IsQuitting());
      disp->ShowOnly(disp->GameControllerGO);
      eng::Application::RequestBack();
    } else {
      eng::Application::RequestClose();
      eng::Application::RequestClose();  // the window's close and quit events both arrive
    }
    harness->Step();
    EXPECT_TRUE(disp->IsQuitting());
    EXPECT_TRUE(CurtainShown());
    EXPECT_FALSE(eng::Application::quitRequested());
    harness->StepFrames(60 * 1.5);
    EXPECT_NEAR(Curtain()->PanelOffset(), 0, 1e-3);
    EXPECT_FALSE(eng::Application::quitRequested());
    harness->StepFrames(60 * 2 + 2);
    EXPECT_TRUE(eng::Application::quitRequested()) << static_cast<int>(way);
    EXPECT_TRUE(CurtainShown());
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
  OnlineServices::Install(&declining);
  Launch();
  for (int i = 0; i < kFrameLimit && !eng::Application::quitRequested(); ++i) harness->Step();
  EXPECT_TRUE(eng::Application::quitRequested());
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
      owner.attemptFrames.push_back(eng::Time::frameCount());
      if (owner.attemptFrames.size() == 3) AnonymousUserService::ApplyRegistration("Ana", "Ana");
      co_return;
    }
    SlowRestoreInstantNames& owner;
  };
  // Reachable, so no wait for the server puts frames between the attempts.
  bool IsOnline() const override { return true; }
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
  harness->StepFrames(60 * 5);  // the curtain is gone, the restore still runs
  EXPECT_FALSE(CurtainShown());
  EXPECT_TRUE(disp->IsStartupBlockingGameInput());
  EXPECT_EQ(harness->FindComponent<eng::UiText>("Status")->text(), HexLocalization::Get("startup.loading"));
  RunUntilStarted();
  EXPECT_EQ(harness->FindComponent<eng::UiText>("Status")->text(), "");
  ASSERT_EQ(online.attemptFrames.size(), 3u);
  EXPECT_LT(online.attemptFrames[0], online.attemptFrames[1]);
  EXPECT_LT(online.attemptFrames[1], online.attemptFrames[2]);
  OnlineServices::Install(nullptr);
}

}  // namespace
}  // namespace qm
