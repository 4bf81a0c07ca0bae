// The tutorial in the whole scene, with the subsystems installed as the program installs them and
// the game server on loopback: the first start, the menu, the chapters, the text bars and buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/key_store.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/png.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "engine/world/camera.h"
#include "engine/world/transform.h"
#include "engine/world/world_renderer.h"
#include "src/bars/bars_runtime.h"
#include "src/foundation/installation_services.h"
#include "src/online/auth_session.h"
#include "src/online/ui/online_stand_in.h"
#include "src/online/vestro_api_config.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/records/records_runtime.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/shell_scene.h"
#include "src/tutorial/tutorial_edge_nav_controller.h"
#include "src/tutorial/tutorial_runtime.h"
#include "src/tutorial/tutorial_session_controller.h"
#include "src/tutorial/tutorial_text_bar.h"
#include "testing/foundation/temp_dir_testing.h"
#include "testing/harness.h"
#include "testing/screenshot_path.h"
#include "testing/server/test_server.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

using eng::KeyCode;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class TutorialScene : public ::testing::Test {
 protected:
  TutorialScene() {
    eng::Application::SetPersistentDataPath(dir.path());
    eng::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    // The language was chosen; the tutorial comes next at the first start.
    eng::PlayerPrefs::SetInt(FirstRunLanguageService::SelectedKey, 1);
    eng::KeyStore::Reset();
    AuthSession::ResetForTests();
    VestroConnectivityService::ResetForTests();
    VestroAPIConfig::Reset();
    VestroAPIConfig::ApplyText("API_BASE_URL=" + server.ApiBaseUrl() + "\n");
    InstallPuzzleNumberRules();
    RecordsServices::Install(&records);
    OnlineServices::Install(&online);
    BarsServices::Install(&bars);
    TutorialServices::Install(&tutorial);
  }
  ~TutorialScene() override {
    process.reset();
    RecordsServices::Install(nullptr);
    OnlineServices::Install(nullptr);
    BarsServices::Install(nullptr);
    TutorialServices::Install(nullptr);
    test_support::ResetShellProcessState();
    VestroConnectivityService::ResetForTests();
    AuthSession::ResetForTests();
    VestroAPIConfig::Reset();
    eng::KeyStore::Reset();
    eng::Application::Reset();
    eng::PlayerPrefs::Close();
  }

  // One run of the program: its engine, renderer, input and scene.
  struct Process {
    qm::testing::Harness harness{{.width = kWidth, .height = kHeight}};
    eng::WorldRenderer world{harness.engine()};
    eng::InputSystem input{harness.engine()};
  };

  // A fresh process over the same data folder.
  void Launch() {
    process.reset();
    UserConf::ResetInstance();
    GameSettings::Standard() = GameSettings();
    DispatcherScript::ResetForTests();
    VestroConnectivityService::ResetForTests();
    process = std::make_unique<Process>();
    eng::UiSystem::Install();
    disp = BuildShellScene();
  }

  qm::testing::Harness& H() const { return process->harness; }

  // One frame, with a little real time for the server.
  void Frame() {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    H().Step();
  }
  template <class Pred>
  bool FramesUntil(Pred done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) Frame();
    return done();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  TutorialSessionController* Session() const { return H().FindComponent<TutorialSessionController>("Dispatcher"); }
  bool Running() const {
    const TutorialSessionController* session = Session();
    return session && session->active && session->Machine();
  }
  TutorialMachineState MachineState() const { return Session()->Machine()->State(); }
  GameControllerScript* Screen() const { return disp->GameControllerSCR; }
  HexaScript* Cell(int x, int y) const { return Screen()->PlayFieldScript()->HpArr()->GetObj(x, y).get(); }
  // Frames until the machine waits at a chapter end, or for the player's value.
  bool AtChapterEnd() {
    return FramesUntil([&] { return Running() && MachineState() == TutorialMachineState::WaitingForBlockNav; });
  }
  bool WaitingForInput() {
    return FramesUntil([&] { return Running() && MachineState() == TutorialMachineState::WaitingRecVal; });
  }
  bool BottomShown() const { return Session()->BottomTextBar() && Session()->BottomTextBar()->IsShown(); }
  bool NavShown() const {
    const TutorialEdgeNavController* nav = Session()->EdgeNav();
    return nav && nav->ForwardsButton()->gameObject()->activeInHierarchy() &&
           nav->BackwardsButton()->gameObject()->activeInHierarchy();
  }
  // A tap on a chapter button.
  void PressNav(bool forwards) {
    const TutorialEdgeNavController* nav = Session()->EdgeNav();
    eng::Button* button = forwards ? nav->ForwardsButton() : nav->BackwardsButton();
    const eng::Rect rect = eng::RectTransform::Of(button->gameObject())->worldRect();
    Tap({rect.x + rect.width / 2, rect.y + rect.height / 2});
  }
  // Requests the server logged for the path (without "/api/v1").
  std::vector<qm::testing::LoggedRequest> Logged(const std::string& path) {
    std::vector<qm::testing::LoggedRequest> found;
    for (auto& request : server.Hooks().Requests()) {
      if (request.path == "/api/v1" + path) found.push_back(request);
    }
    return found;
  }
  std::string TopText() const {
    const TutorialTextBarController* bar = Session()->TextBar();
    return bar && bar->IsShown() ? bar->Label()->text() : "";
  }

  eng::Vec2 OnScreen(const HexaScript* cell) const {
    const eng::Vec3 point = eng::Camera::main()->WorldToScreenPoint(eng::Transform::Of(*cell->gameObject()).position());
    return {point.x, point.y};
  }
  void Tap(eng::Vec2 point) {
    process->input.script().Tap(point, 1);
    Frames(3);
  }
  void TapCell(int x, int y) { Tap(OnScreen(Cell(x, y))); }
  void TapKey(KeyCode code) { Tap(OnScreen(Screen()->ChoiceKey(code))); }
  void TypeAndConfirm(const std::string& text) {
    for (char c : text) TapKey(static_cast<KeyCode>(c));
    TapKey(KeyCode::Return);
  }
  void Swipe(float dx) {
    const eng::Vec2 from{kWidth / 2.0f - dx / 2, kHeight * 0.55f};
    process->input.script().Drag(from, {from.x + dx, from.y}, 6);
    Frames(9);
  }

  void Screenshot(const std::string& name) {
    eng::HeadlessBackend backend({kWidth, kHeight, 0});
    ASSERT_TRUE(eng::WritePNG(backend.Capture(H().engine().drawList()), qm::testing::ScreenshotPath(name)));
  }

  qm::testing::TempDir dir;
  qm::testing::TestServer server;
  RecordsRuntime records;
  OnlineStandIn online;
  BarsRuntime bars;
  TutorialRuntime tutorial;
  std::unique_ptr<Process> process;
  DispatcherScript* disp = nullptr;
};

TEST_F(TutorialScene, TheFirstStartPlaysTheWholeTutorialThenASecondStartSkipsItAndTheMenuStartsItAgain) {
  Launch();
  ASSERT_TRUE(FramesUntil([&] { return Running(); }));
  EXPECT_FALSE(TutorialService::IsCompleted());
  EXPECT_FALSE(disp->IsStartupComplete());

  // 1: the sources; no input, the chapter ends by itself and waits.
  ASSERT_TRUE(AtChapterEnd());
  EXPECT_EQ(Cell(3, 6)->MyState(), HexaState::Source);
  EXPECT_EQ(Cell(3, 6)->Text(), "2");
  EXPECT_NE(TopText().find("Welcome"), std::string::npos);
  EXPECT_TRUE(BottomShown());
  EXPECT_TRUE(NavShown());
  Screenshot("tutorial_en_1_sources.png");
  Swipe(-200);

  // 2: a row; the expected cell is the only one that takes input.
  ASSERT_TRUE(WaitingForInput());
  EXPECT_FALSE(NavShown());
  EXPECT_FALSE(BottomShown());
  TapCell(6, 6);
  TypeAndConfirm("9");
  EXPECT_EQ(Cell(6, 6)->Text(), "");
  TapCell(5, 6);
  TypeAndConfirm("5");
  ASSERT_TRUE(AtChapterEnd());
  EXPECT_EQ(Cell(5, 6)->Text(), "5");
  EXPECT_NE(TopText().find("Well done"), std::string::npos);
  PressNav(true);

  // 3: a column; a wrong answer is cleared and the question stays.
  ASSERT_TRUE(WaitingForInput());
  TapCell(4, 6);
  TypeAndConfirm("8");
  EXPECT_EQ(Cell(4, 6)->Text(), "");
  EXPECT_EQ(MachineState(), TutorialMachineState::WaitingRecVal);
  TypeAndConfirm("7");
  ASSERT_TRUE(AtChapterEnd());
  Swipe(-200);

  // 4: a diagonal.
  ASSERT_TRUE(WaitingForInput());
  EXPECT_NE(TopText().find("2 × 3"), std::string::npos);
  Screenshot("tutorial_en_4_diagonals.png");
  TapCell(5, 6);
  TypeAndConfirm("6");
  ASSERT_TRUE(AtChapterEnd());
  Swipe(-200);

  // 5: typed, confirmed, and taken back with the undo key.
  ASSERT_TRUE(WaitingForInput());
  TapCell(5, 6);
  TypeAndConfirm("5");
  ASSERT_TRUE(WaitingForInput());
  EXPECT_EQ(Cell(5, 6)->Text(), "5");
  TapKey(KeyCode::PageUp);
  ASSERT_TRUE(AtChapterEnd());
  EXPECT_EQ(Cell(5, 6)->Text(), "");
  EXPECT_NE(TopText().find("Undone"), std::string::npos);
  Swipe(-200);

  // 6: a chain to the target, and the win.
  ASSERT_TRUE(WaitingForInput());
  EXPECT_TRUE(HexaScript::IsAnyTargetState(Cell(5, 5)->MyState()));
  Screenshot("tutorial_en_6_target.png");
  TapCell(4, 5);
  TypeAndConfirm("3");
  ASSERT_TRUE(WaitingForInput());
  TapCell(5, 5);
  TypeAndConfirm("5");
  ASSERT_TRUE(AtChapterEnd());
  EXPECT_NE(TopText().find("you win"), std::string::npos);
  Screenshot("tutorial_en_6_won.png");
  Swipe(-200);

  // 7: goodbye; going on ends the tutorial and the start-up follows with a game.
  ASSERT_TRUE(AtChapterEnd());
  PressNav(true);
  ASSERT_TRUE(FramesUntil([&] { return disp->IsStartupComplete() && disp->MainState() == MainStateType::InGame; }));
  EXPECT_TRUE(TutorialService::IsCompleted());
  EXPECT_FALSE(Session()->active);
  EXPECT_EQ(disp->GameMode(), GameModeType::Vezuzazuv);
  EXPECT_FALSE(Session()->TextBar()->IsShown());
  EXPECT_FALSE(Session()->EdgeNav()->gameObject()->activeSelf());
  ASSERT_NE(Screen()->MyGameLogic()->CurrentGame(), nullptr);
  EXPECT_FALSE(Screen()->MyGameLogic()->CurrentGame()->s.empty());
  EXPECT_EQ(Logged("/tutorials/START").size(), 1u);

  // A second start goes straight to a game.
  Launch();
  ASSERT_TRUE(FramesUntil([&] { return disp->IsStartupComplete() && disp->MainState() == MainStateType::InGame; }));
  EXPECT_EQ(Logged("/tutorials/START").size(), 1u);
  EXPECT_FALSE(Running());

  // The menu starts it again.
  disp->ShowOnly(disp->MenuControllerGO);
  disp->MenuControllerSCR->TutorialButton()->onClick.Emit();
  ASSERT_TRUE(FramesUntil([&] { return Running(); }));
  EXPECT_EQ(Logged("/tutorials/START").size(), 2u);
  ASSERT_TRUE(AtChapterEnd());
  EXPECT_NE(TopText().find("Welcome"), std::string::npos);
}

}  // namespace
}  // namespace qm
