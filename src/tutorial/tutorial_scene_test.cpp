// The tutorial in the whole scene, with the subsystems installed as the program installs them and
// the game server on loopback: the first start, the menu, the chapters, the text bars and buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "engine/world/camera.h"
#include "engine/world/transform.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/hierarchy_util.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/board/play_field_view.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/online/auth_session.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/tutorial/tutorial_edge_nav_controller.h"
#include "src/tutorial/tutorial_session_controller.h"
#include "src/tutorial/tutorial_text_bar.h"
#include "testing/server/test_server.h"
#include "testing/app/app_scene_testing.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

using eng::KeyCode;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class TutorialScene : public qm::testing::AppSceneTest {
 protected:
  TutorialScene() {
    // Agreed and named at an earlier start; the tutorial comes next at the first start.
    eng::PlayerPrefs::SetString(DeviceAgreementService::VersionKey, DeviceAgreementService::CurrentVersion);
    const std::string id = AnonymousUserService::EnsureInstallationId();
    qm::testing::ApiClient(server).Call("POST", "/anonymous/register?app=quelmira",
                                        R"({"installation_id":")" + id + R"(","short_name":"Tester"})");
    AnonymousUserService::ApplyRegistration("Tester", "Tester");
  }

  TutorialSessionController* Session() const { return H().FindComponent<TutorialSessionController>("Dispatcher"); }
  bool Running() const {
    const TutorialSessionController* session = Session();
    return session && session->active && session->Machine();
  }
  TutorialMachineState MachineState() const { return Session()->Machine()->State(); }
  GameControllerScript* Screen() const { return disp->GameControllerSCR; }
  HexaScript* Cell(int x, int y) const { return Screen()->PlayFieldScript()->HpArr()->GetObj(x, y).get(); }
  // A player who has seen the tutorial, on the first game after start-up.
  void StartedGame() {
    eng::PlayerPrefs::SetInt(TutorialService::CompletedKey, 1);
    Launch();
    ASSERT_TRUE(GameShown());
  }
  // What the server answers to the next tutorial requests.
  void Serve(const std::string& program, double delaySeconds = 0) {
    server.Hooks().Script("GET", "/api/v1/tutorials/START",
                          qm::testing::ScriptedReply::Answer(200, program).After(delaySeconds));
  }
  void MenuTutorial() {
    disp->ShowOnly(disp->MenuControllerGO);
    disp->MenuControllerSCR->TutorialButton()->onClick.Emit();
    Frame();
  }
  // The tutorial is over, marked completed, and a game in player mode follows.
  void ExpectEndedIntoAGame(const std::string& what) {
    EXPECT_TRUE(FramesUntil([&] {
      return !Session()->active && disp->GameMode() == GameModeType::Vezuzazuv && disp->MainState() == MainStateType::InGame;
    })) << what;
    EXPECT_TRUE(TutorialService::IsCompleted()) << what;
    EXPECT_FALSE(Session()->active) << what;
    EXPECT_EQ(Session()->Machine(), nullptr) << what;
    EXPECT_EQ(disp->TutorialSession, nullptr) << what;
    EXPECT_EQ(disp->GameMode(), GameModeType::Vezuzazuv) << what;
    EXPECT_FALSE(Session()->TextBar()->IsShown()) << what;
    EXPECT_FALSE(Session()->EdgeNav()->gameObject()->activeSelf()) << what;
    EXPECT_TRUE(Screen()->GetPlayFieldView()->AllowUserGestures()) << what;
    EXPECT_FALSE(Screen()->MyGameLogic()->CurrentGame()->s.empty()) << what;
  }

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
  // Drawn after every play-screen bar beside it, so no bar covers what the tutorial says.
  bool TopBarInFrontOfTheBars() const {
    const TutorialTextBarController* bar = Session()->TextBar();
    if (!bar || !bar->IsShown()) return false;
    const eng::GameObject* self = bar->gameObject();
    for (const eng::GameObject* sibling : self->parent()->children()) {
      const std::string& name = sibling->name();
      const bool playScreenBar = name == "TargetInfoBar" || name == "GameMessageBar" || name == "AwardsBar";
      if (playScreenBar && sibling->activeSelf() && sibling->GetSiblingIndex() > self->GetSiblingIndex()) return false;
    }
    return true;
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
  EXPECT_TRUE(disp->GameAudioSCR->TutorialOwnsMusic());
  // The play screen's own bars stay out of the way, whatever refreshes them meanwhile.
  disp->RefreshLocalizedUi();
  H().StepFrames(2);
  for (const char* bar : {"TargetInfoBar", "GameMessageBar"}) {
    eng::GameObject* object = HierarchyUtil::FindByNameInHierarchy(disp->UpperMenuControllerGO, bar);
    EXPECT_FALSE(object && object->activeInHierarchy()) << bar;
  }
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
  EXPECT_TRUE(TopBarInFrontOfTheBars());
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
  EXPECT_FALSE(disp->GameAudioSCR->TutorialOwnsMusic());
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
  // The bars and buttons of the first run serve the second.
  eng::GameObject* upperMenu = disp->UpperMenuControllerGO;
  EXPECT_EQ(upperMenu->GetComponentsInChildren<TutorialTextBarController>(true).size(), 1u);
  EXPECT_EQ(upperMenu->GetComponentsInChildren<TutorialTextBarBottomController>(true).size(), 1u);
  EXPECT_EQ(upperMenu->GetComponentsInChildren<TutorialEdgeNavController>(true).size(), 1u);
}


// The stale program: a tutorial stopped while its program was still on the way never starts that
// program, whether it is started again meanwhile or not, and a failure that arrives late shows
// no panel.
TEST_F(TutorialScene, AProgramThatArrivesAfterItsTutorialWasStoppedIsDropped) {
  StartedGame();
  Serve(R"([["WRITXT", "OLD"], ["WAIMSE", 100000]])", 0.5);
  MenuTutorial();
  ASSERT_TRUE(FramesUntil([&] { return Logged("/tutorials/START").size() == 1; }));
  EXPECT_TRUE(Session()->active);
  EXPECT_EQ(Session()->Machine(), nullptr);
  disp->AbortTutorialSession(false);
  EXPECT_FALSE(Session()->active);

  Serve(R"([["WRITXT", "NEW"], ["WAIMSE", 100000]])");
  MenuTutorial();
  ASSERT_TRUE(FramesUntil([&] { return Running(); }));
  EXPECT_EQ(TopText(), "NEW");
  const TutorialCommandMachine* running = Session()->Machine();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < end) Frame();
  EXPECT_EQ(Logged("/tutorials/START").size(), 2u);
  EXPECT_EQ(Session()->Machine(), running);
  EXPECT_EQ(TopText(), "NEW");

  // Stopped for good: neither a late program nor a late failure shows anything.
  for (const int status : {200, 404}) {
    server.Hooks().Script("GET", "/api/v1/tutorials/START",
                          qm::testing::ScriptedReply::Answer(status, R"([["WRITXT", "LATE"]])").After(0.4));
    const size_t before = Logged("/tutorials/START").size();
    MenuTutorial();
    ASSERT_TRUE(FramesUntil([&] { return Logged("/tutorials/START").size() == before + 1; }));
    disp->AbortTutorialSession(false);
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < later) Frame();
    EXPECT_FALSE(Session()->active) << status;
    EXPECT_EQ(Session()->Machine(), nullptr) << status;
    EXPECT_EQ(TopText(), "") << status;
    EXPECT_FALSE(Session()->UnavailablePanel() && Session()->UnavailablePanel()->activeSelf()) << status;
  }
}

// The program ends inside a call into its machine (its start, a frame's tick, a committed value, a
// chapter step); the session stops in there and its run is freed only once the call is back.
TEST_F(TutorialScene, AProgramEndsFromEveryKindOfCallIntoAGame) {
  StartedGame();
  struct Case {
    const char* what;
    const char* program;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"start", R"([["WRITXT", "gone at once"]])", [] {}},
      {"tick", R"([["WRITXT", "a moment"], ["WAIMSE", 200]])", [] {}},
      {"commit", R"([["RECVAL", [4, 6, "7"], 60000]])",
       [&] {
         ASSERT_TRUE(WaitingForInput());
         TapCell(4, 6);
         TypeAndConfirm("7");
       }},
      {"chapter", R"([["WRITXT", "one"], ["BLKSEP"], ["WRITXT", "two"]])",
       [&] {
         ASSERT_TRUE(AtChapterEnd());
         PressNav(true);
       }},
  };
  for (const Case& c : cases) {
    eng::PlayerPrefs::DeleteKey(TutorialService::CompletedKey);
    Serve(c.program);
    MenuTutorial();
    c.act();
    ExpectEndedIntoAGame(c.what);
  }
}

TEST_F(TutorialScene, AFailedLoadShowsItsPanelUntilOkAndLeavesTheTutorialBoard) {
  StartedGame();
  server.Hooks().Script("GET", "/api/v1/tutorials/START", qm::testing::ScriptedReply::Answer(500, R"({"detail":"down"})"));
  disp->ApplyLanguage("de", false);
  MenuTutorial();
  ASSERT_TRUE(FramesUntil([&] { return Session()->UnavailablePanel() && Session()->UnavailablePanel()->activeSelf(); }));
  EXPECT_EQ(Logged("/tutorials/START").size(), 2u);  // German, then English
  EXPECT_TRUE(H().log().Contains(eng::LogLevel::Error, "Tutorial load failed: "));
  Frames(2);
  Screenshot("tutorial_unavailable_de.png");
  const auto* label = Session()->UnavailablePanel()->GetComponentInChildren<eng::UiText>(true);
  EXPECT_EQ(label->text(), HexLocalization::Get("tutorial.unavailable"));
  disp->ApplyLanguage("en", false);
  EXPECT_EQ(label->text(), HexLocalization::Get("tutorial.unavailable"));
  EXPECT_NE(label->text().find("cannot be loaded"), std::string::npos);
  Frames(30);
  EXPECT_TRUE(Session()->active);

  const eng::Rect ok = eng::RectTransform::Of(Session()->UnavailableOkButton()->gameObject())->worldRect();
  Tap({ok.x + ok.width / 2, ok.y + ok.height / 2});
  EXPECT_FALSE(Session()->active);
  EXPECT_FALSE(Session()->UnavailablePanel()->activeSelf());
  EXPECT_EQ(disp->GameMode(), GameModeType::Tutorial);
  EXPECT_EQ(Cell(4, 6)->MyState(), HexaState::Disabled);
}

TEST_F(TutorialScene, ChapterButtonsShowOnlyAtAChapterEndAndGoBackOrOn) {
  StartedGame();
  Serve(R"([["WRITXT", "a"], ["WAIMSE", 500], ["BLKSEP"], ["WRITXT", "b"], ["BLKSEP"], ["WRITXT", "c"],
            ["WAIMSE", 100000]])");
  MenuTutorial();
  ASSERT_TRUE(FramesUntil([&] { return Running(); }));
  EXPECT_EQ(MachineState(), TutorialMachineState::WaitingMs);
  EXPECT_FALSE(NavShown());
  ASSERT_TRUE(AtChapterEnd());
  EXPECT_TRUE(NavShown());
  disp->ApplyLanguage("de", false);
  EXPECT_EQ(Session()->EdgeNav()->ForwardsButton()->GetComponentInChildren<eng::UiText>()->text(),
            HexLocalization::Get("tutorial.forwards"));
  EXPECT_EQ(HexLocalization::Get("tutorial.forwards"), "Weiter ›");
  disp->ApplyLanguage("en", false);

  PressNav(false);  // back from the first chapter: it starts again
  EXPECT_EQ(TopText(), "a");
  EXPECT_EQ(MachineState(), TutorialMachineState::WaitingMs);
  EXPECT_FALSE(NavShown());
  ASSERT_TRUE(AtChapterEnd());
  PressNav(true);
  EXPECT_EQ(TopText(), "b");
  ASSERT_TRUE(AtChapterEnd());
  PressNav(false);  // back from the end of the second chapter: the first one again
  EXPECT_EQ(TopText(), "a");
  ASSERT_TRUE(AtChapterEnd());
  PressNav(true);
  ASSERT_TRUE(AtChapterEnd());
  PressNav(true);
  EXPECT_EQ(TopText(), "c");
  EXPECT_FALSE(NavShown());
}

TEST_F(TutorialScene, SwipesTurnChaptersOnlyWhileTheBoardIsNotZoomed) {
  StartedGame();
  Serve(R"([["WRITXT", "a"], ["BLKSEP"], ["WRITXT", "b"], ["BLKSEP"], ["WRITXT", "c"], ["WAIMSE", 100000]])");
  MenuTutorial();
  ASSERT_TRUE(AtChapterEnd());
  EXPECT_FALSE(Screen()->GetPlayFieldView()->AllowUserGestures());
  PlayFieldView* view = Screen()->GetPlayFieldView();
  const eng::Vec3 centre = eng::Transform::Of(*Cell(4, 6)->gameObject()).position();
  view->SetAllowUserGestures(true);
  view->ApplyPinch(2, {centre.x, centre.y});
  view->SetAllowUserGestures(false);
  ASSERT_GT(view->Scale(), 1.5f);
  Swipe(-200);
  EXPECT_EQ(TopText(), "a");
  view->ResetView();
  process->input.script().Drag({270, 300}, {290, 600}, 6);  // up the screen
  Frames(9);
  Swipe(-60);
  EXPECT_EQ(TopText(), "a");
  Swipe(-200);
  EXPECT_EQ(TopText(), "b");
  ASSERT_TRUE(AtChapterEnd());
  Swipe(200);
  EXPECT_EQ(TopText(), "a");
  ASSERT_TRUE(AtChapterEnd());
  Swipe(-200);
  Swipe(-200);
  EXPECT_EQ(TopText(), "c");
}

TEST_F(TutorialScene, TheProgramDrivesTheBarsTheKeypadAndTheModeInDecimalIntegers) {
  StartedGame();
  ASSERT_TRUE(disp->MyUserConf->MyGameSettings->SetNumberSetCode("Z5"));
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "A sentence that keeps the bar busy. ";
  Serve(R"([["WRITXT", "top"], ["HIDTXT"], ["SHOTXT"], ["WRITXB", ""], ["SWCFLD", "XYZ"], ["WAIMSE", 300],
            ["SWCFLD", "16"], ["WRITXT", ")" + longText + R"("],
            ["SWMODE", "EDIT"], ["WAIMSE", 100000]])");
  MenuTutorial();
  ASSERT_TRUE(FramesUntil([&] { return Running(); }));
  EXPECT_EQ(AllowedNumbers::ActiveCode(), "Z");
  EXPECT_EQ(NumberRepresentation::Active().Code(), "10");
  const TutorialTextBarController* top = Session()->TextBar();
  EXPECT_TRUE(top->IsShown());
  EXPECT_EQ(top->Label()->text(), "");  // hidden, then shown again: empty
  EXPECT_TRUE(BottomShown());
  EXPECT_EQ(Session()->BottomTextBar()->Label()->text(), "");
  EXPECT_FALSE(Screen()->FocusLensObject()->activeSelf());

  ASSERT_TRUE(FramesUntil([&] { return disp->GameMode() == GameModeType::Hexcreator; }));
  EXPECT_EQ(NumberRepresentation::Active().Code(), "16");
  EXPECT_NEAR(top->Label()->drawnFontSize(), MobileUiFontScale::ScaledTmpFontSize(9), 0.01f);

  // Turned sideways, the bar follows the new layout column in the next frame.
  const float before = eng::RectTransform::Of(top->gameObject())->worldRect().width;
  H().SetScreen(kHeight, kWidth, 0);
  Frames(2);
  const eng::Rect sideways = eng::RectTransform::Of(top->gameObject())->worldRect();
  EXPECT_NE(sideways.width, before);
  EXPECT_NEAR(sideways.x + sideways.width / 2, kHeight / 2.0f, 1);
}

TEST_F(TutorialScene, TheTutorialSpeaksThePlayersLanguage) {
  StartedGame();
  disp->ApplyLanguage("de", false);
  MenuTutorial();
  ASSERT_TRUE(AtChapterEnd());
  const std::vector<qm::testing::LoggedRequest> requests = Logged("/tutorials/START");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query.find("lang")->second, "de");
  EXPECT_NE(TopText().find("Willkommen bei Quelmira!"), std::string::npos);
  EXPECT_EQ(Session()->EdgeNav()->BackwardsButton()->GetComponentInChildren<eng::UiText>()->text(), "‹ Zurück");
  Screenshot("tutorial_de_1_sources.png");
  Swipe(-200);
  ASSERT_TRUE(WaitingForInput());
  EXPECT_NE(TopText().find("rechts = links + Mitte"), std::string::npos);
  Screenshot("tutorial_de_2_rows.png");
}

// A program cannot change what lies outside its board: after it, the app is back in the mode it
// had, with the settings' representation, its music and its gestures.
TEST_F(TutorialScene, AfterAProgramTheAppIsAsItWasOutsideTheBoard) {
  StartedGame();
  Serve(R"([["SWMODE", "edit"], ["SWCFLD", "2"], ["BEGMUS", "BACKGROUND", true], ["WAIMSE", 100000]])");
  eng::PlayerPrefs::DeleteKey(TutorialService::CompletedKey);
  // The play screen's own bars make room for the tutorial's.
  eng::GameObject* bars[] = {eng::CreateUiObject("TargetInfoBar", disp->UpperMenuControllerGO)->gameObject(),
                             eng::CreateUiObject("GameMessageBar", disp->UpperMenuControllerGO)->gameObject()};
  MenuTutorial();
  ASSERT_TRUE(FramesUntil([&] { return Running() && disp->GameMode() == GameModeType::Hexcreator; }));
  for (eng::GameObject* bar : bars) EXPECT_FALSE(bar->activeSelf()) << bar->name();
  disp->ShowOnly(disp->MenuControllerGO);
  disp->MenuControllerSCR->NewGameButton()->onClick.Emit();
  ASSERT_TRUE(GameShown());
  EXPECT_FALSE(Session()->active);
  EXPECT_EQ(disp->GameMode(), GameModeType::Vezuzazuv);
  EXPECT_EQ(NumberRepresentation::Active().Code(), disp->MyUserConf->MyGameSettings->NumberRepresentationCode());
  EXPECT_FALSE(disp->GameAudioSCR->TutorialOwnsMusic());
  EXPECT_TRUE(Screen()->GetPlayFieldView()->AllowUserGestures());
  for (eng::GameObject* bar : bars) EXPECT_TRUE(bar->activeSelf()) << bar->name();
  EXPECT_FALSE(TutorialService::IsCompleted());  // left, not finished
}

}  // namespace
}  // namespace qm
