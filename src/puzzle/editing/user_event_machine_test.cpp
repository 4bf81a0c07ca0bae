/*
 * Drives the cell-editing state machine with scripted mouse and touch input and checks focus,
 * typed text, commits, undo and the idle timer. The screen component serves as the machine's host,
 * as controller of both fields and as the rules state the cells ask. A scripted tap becomes
 * sampled input, then a routed user event, then a call into the machine; the tests read the
 * outcome from the move counter, the log and the cells. The machine is a singleton and the active
 * number set is global, so a test picks its set before building the screen, and the fixture resets
 * both afterwards.
 */
#include "src/puzzle/editing/user_event_machine.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/platform/scene_templates.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/board/play_field_gestures.h"
#include "src/puzzle/board/play_field_view.h"
#include "src/puzzle/editing/editing_clock.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/focus_lens_geometry.h"
#include "src/puzzle/rules/game_event.h"
#include "src/puzzle/editing/input_state.h"
#include "src/puzzle/editing/play_screen_tap.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/puzzle/cells/square_cell_template.h"
#include "src/puzzle/editing/user_event.h"
#include "testing/harness.h"

namespace qm {
namespace {

using eng::KeyCode;
using State = UserEventMachine::UEM_STATE;

// A play screen in miniature: a 5 x 5 play field, a keypad laid out from a settings layout, the
// focus lens and a camera; every frame it samples the touches, turns a click into the frame's user
// event, runs the machine on it and ticks the idle auto-confirm, as the real play screen does.
class TestPlayScreen final : public eng::Component,
                             public IUserEventMachineHost,
                             public IFieldController,
                             public IGameLogicState {
 public:
  // The steps build on each other: a field needs Init before its cells are read, RefreshKeys needs
  // both the keypad's cells and the key map, and the machine comes last because the cell it
  // focuses first must exist by then.
  void Build(GameModeType gameMode) {
    mode = gameMode;
    eng::GameObject* cameraObject = eng::GameObject::Create("Main Camera");
    eng::Transform::Of(*cameraObject).SetPosition({0, 0, -10});
    cameraObject->AddComponent<eng::Camera>()->SetOrthographicSize(10);

    eng::GameObject* play = eng::GameObject::Create("PlayField", gameObject());
    playField = play->AddComponent<FieldScript>();
    playField->SetMyFieldType(FieldType::PlayField);
    // The play field covers y from -2 to 8 and the keypad y from -9.5 to -3.5. The rectangles do
    // not overlap, so on the unzoomed board a point lies in at most one of them.
    playField->setRectangles(Rectangle(-5, -2, 5, 8), Rectangle(-5, -2, 5, 8));
    playField->Init(this, {1, 1, 1, 1}, 5, 5);
    view = play->AddComponent<PlayFieldView>();
    view->ConfigureViewport(playField->getLeftBorderX(), playField->getBottomBorderY(), playField->getRightBorderX(),
                            playField->getTopBorderY());

    lens = eng::GameObject::Create("FocusLens", play);
    auto* renderer = lens->AddComponent<eng::SpriteRenderer>();
    renderer->SetSprite(eng::Sprite::Create(std::make_shared<eng::Texture2D>(100, 100), 100));  // half size 0.5
    FocusLensGeometry::ShowForPlay(lens, settings.FocusLensColor);

    const ChoiceFieldStruct& layout =
        settings.ChoiceFields.at(gameMode == GameModeType::Hexcreator ? "TETCREATOR" : "TETPLAYER");
    // A copy, so a test can bind further keys and call RefreshKeys again without touching the
    // settings.
    keys = layout.KeysAndTexts;
    eng::GameObject* pad = eng::GameObject::Create("ChoiceField", gameObject());
    keypad = pad->AddComponent<FieldScript>();
    keypad->SetMyFieldType(FieldType::ChooseField);
    keypad->setRectangles(Rectangle(-5, -9.5, 5, -3.5), Rectangle(-5, -9.5, 5, -3.5));
    keypad->Init(this, {1, 1, 1, 1}, layout.ColumnCount, layout.HalfRowCount);
    RefreshKeys();

    // The instance is bound to this screen as its host. Init gives cell (0, 0) the focus, which is
    // where every test that calls Build starts.
    machine = &UserEventMachine::GetInstance(*this);
    machine->Init(Cell(0, 0));
  }

  // The key states the play screen gives a new game: minus disabled unless negatives are allowed.
  void RefreshKeys() {
    // Only bound places are visited. A keypad cell without a key keeps its empty purpose, and that
    // is how a tap on it comes to do nothing.
    for (const auto& [code, place] : keys) {
      HexaScript* key = keypad->HpArr()->GetObj(place.IdxX, place.IdxY).get();
      key->Purpose = HexLocalization::ResolvePurpose(place.Text);
      // A text starting with "@" is a name to look up, so the key shows the resolved purpose;
      // other texts, such as digits, are shown as they are.
      key->SetText(place.Text.starts_with("@") ? key->Purpose : place.Text);
      key->SetMyState(code == KeyCode::Minus && !settings.AllowsNegativeInput() ? HexaState::Disabled
                                                                                 : HexaState::Choice);
    }
  }

  HexaScript* Cell(int x, int y) const { return playField->HpArr()->GetObj(x, y).get(); }
  // Meant for codes the layout binds; an unbound code has no place on the keypad to return.
  HexaScript* Key(KeyCode code) const {
    const KeyTextPlace& place = keys.at(code);
    return keypad->HpArr()->GetObj(place.IdxX, place.IdxY).get();
  }

  // The order matters: the touches are sampled before gestures and clicks read them, and the idle
  // check comes last, so an edit made in this frame counts before the timer is asked. The timer is
  // ticked on frames without input too, since it has to fire when nothing happens.
  void Update() override {
    input.Update();
    TickGestures();
    if (input.derClick0 || input.derDrag0 || input.derDrop0) {
      BuildUserEvent();
      // Drags and drops get this far as well, but BuildUserEvent leaves their event at NONE and
      // the machine is not called. A true result means there is a change for the rules engine, and
      // that is what moves counts.
      if (userEvent.EventType != UserEventType::NONE && machine->ProcessUserEventCheckGameEvent()) ++moves;
    }
    if (machine->TickChangingAutoConfirm(EditingClockNow())) ++moves;
  }

  // ---- IUserEventMachineHost ----
  const UserEvent& CurrentUserEvent() const override { return userEvent; }
  GameEventContainer& MoveLog() override { return log; }
  // Looks the code up without inserting it, so asking for an unbound key yields an empty text and
  // leaves the map as it was.
  std::string ChoiseFieldText(KeyCode code) const override {
    const auto found = keys.find(code);
    return found == keys.end() ? "" : found->second.Text;
  }
  FieldScript* PlayFieldScript() const override { return playField; }
  eng::GameObject* FocusLensObject() const override { return lens; }
  void PlayClick() override { ++clicks; }
  void OpenMainMenu() override { ++menuOpened; }
  // One pointer drives all three tutorial answers: null means no session, otherwise the session
  // waits at that cell and allows editing there only.
  bool IsTutorialSessionActive() const override { return tutorialWaitsAt != nullptr; }
  bool TutorialAllowsEditingCell(int x, int y) const override {
    return tutorialWaitsAt && tutorialWaitsAt->X() == x && tutorialWaitsAt->Y() == y;
  }
  bool TutorialTryGetRecValTarget(int& x, int& y) const override {
    // Without a session x and y are left untouched, so the caller must look at the result before
    // using them.
    if (!tutorialWaitsAt) return false;
    x = tutorialWaitsAt->X();
    y = tutorialWaitsAt->Y();
    return true;
  }

  // ---- IUserEventMachineHost and IFieldController ----
  const GameSettings* DispatcherSettings() const override { return &settings; }
  GameModeType DispatcherGameMode() const override { return mode; }
  // ---- IFieldController ----
  const IGameLogicState* RulesEngine() const override { return this; }
  std::shared_ptr<eng::Sprite> ChoiceIcon(std::string_view) const override { return nullptr; }

  // ---- IGameLogicState ----
  const Game* CurrentGame() const override { return nullptr; }
  int32_t CurrentTargetIndex() const override { return 0; }
  bool IsShowSolutionMode() const override { return showSolution; }

  GameSettings settings;
  GameModeType mode = GameModeType::Vezuzazuv;
  bool showSolution = false;
  HexaScript* tutorialWaitsAt = nullptr;
  // Counts commits, undos, redos and mark changes reported by the machine, whether they came from
  // an event or from the idle timer.
  int moves = 0;
  int clicks = 0;
  int menuOpened = 0;

  InputState input;
  // Outlives the frame it was built in. The machine reads it back through CurrentUserEvent, so it
  // has to be filled before the machine is called.
  UserEvent userEvent;
  GameEventContainer log;
  UserEventMachine* machine = nullptr;
  FieldScript* playField = nullptr;
  FieldScript* keypad = nullptr;
  PlayFieldView* view = nullptr;
  eng::GameObject* lens = nullptr;
  KeyTextMap keys;

 private:
  // The camera sits at z = -10, so a depth of 10 puts the returned point on the plane z = 0.
  static eng::Vec3 ToWorld(eng::Vec2 screen) {
    const eng::Camera* camera = eng::Camera::main();
    return camera->ScreenToWorldPoint({screen.x, screen.y, 10});
  }

  void BuildUserEvent() {
    // Cleared first, so a drag, a drop or a suppressed click ends as NONE and cannot replay the
    // previous click.
    userEvent.SetNoEvent();
    if (!input.derClick0 || input.suppressPointer0Click) return;
    // Uses the place where the press began. The play field gets the point through WorldToLayout,
    // which takes zoom and pan out again, while the keypad is not zoomed and is tested against the
    // plain world point.
    const eng::Vec3 world = ToWorld(input.lastDownPos0);
    const Rectangle& pad = keypad->RectOuter();
    RoutePlayScreenClick(userEvent, {world.x, world.y}, view->WorldToLayout({world.x, world.y}), *playField, *keypad,
                         {static_cast<float>(pad.LeftBottomX()), static_cast<float>(pad.LeftBottomY()),
                          static_cast<float>(pad.RightTopX()), static_cast<float>(pad.RightTopY())});
  }

  // Pans and pinches are applied before the click of the same frame is routed, so WorldToLayout
  // already works with the new view.
  void TickGestures() {
    switch (PlayFieldGestureClassifier::Classify(eng::Input::touchCount(), view->Scale(), view->AllowUserGestures())) {
      case PlayFieldGestureKind::Pan:
        if ((input.low0 || input.derDrag0) && (input.panDeltaScreen.x != 0 || input.panDeltaScreen.y != 0)) {
          const eng::Vec3 now = ToWorld(input.pos0);
          // The pan arrives in pixels. Converting the current and the previous position and
          // subtracting gives the same movement in world units: at x = 600 with a delta of 25, the
          // points 600 and 575 are converted.
          const eng::Vec2 previous{input.pos0.x - input.panDeltaScreen.x, input.pos0.y - input.panDeltaScreen.y};
          const eng::Vec3 before = ToWorld(previous);
          view->ApplyPan({now.x - before.x, now.y - before.y});
        }
        break;
      case PlayFieldGestureKind::Pinch:
      case PlayFieldGestureKind::None:
        break;
    }
    // Handled outside the switch, so a zoom depends on pinchActive alone and not on the gesture
    // kind; the Pinch case above is therefore empty.
    if (input.pinchActive) {
      const eng::Vec3 centre = ToWorld(input.pinchCentroid);
      view->ApplyPinch(input.pinchScaleFactor, {centre.x, centre.y});
    }
  }
};

class UserEventMachineTest : public ::testing::Test {
 protected:
  // The number rules and the cell template must be in place before Build creates the first cells.
  UserEventMachineTest() {
    InstallPuzzleNumberRules();
    SquareCellTemplate::Register();
  }
  // The body runs before the members are destroyed, so the machine is dropped while the harness
  // and its scene still exist. Without these resets a set such as "Z3" chosen in one test would
  // leak into the next.
  ~UserEventMachineTest() override {
    UserEventMachine::ResetInstanceForTests();
    AllowedNumbers::ResetForTests();
    NumberRepresentation::ResetForTests();
    eng::SceneTemplates::Clear();
  }

  // The screen is complete after screen->Build; the extra step plays one frame before the test
  // sends any input.
  void Build(GameModeType mode = GameModeType::Vezuzazuv) {
    screen = eng::GameObject::Create("GameController")->AddComponent<TestPlayScreen>();
    screen->Build(mode);
    harness.Step();
  }

  // Reads the cell's current world position, so the point also fits a zoomed or panned board, as
  // long as it is taken right before the tap.
  static eng::Vec2 ScreenPointOf(const HexaScript* cell) {
    const eng::Vec3 world = eng::Transform::Of(*cell->gameObject()).position();
    const eng::Vec3 screenPoint = eng::Camera::main()->WorldToScreenPoint(world);
    return {screenPoint.x, screenPoint.y};
  }
  // A quick tap with the mouse (the first touch on the desktop), played out.
  void Tap(const HexaScript* cell) {
    input.script().Tap(ScreenPointOf(cell), 1);
    // The extra frames let the press, the release and the screen's Update happen before the test
    // looks at the result.
    harness.StepFrames(3);
  }
  void TapCell(int x, int y) { Tap(screen->Cell(x, y)); }
  void TapKey(KeyCode code) { Tap(screen->Key(code)); }
  void Type(std::string_view digits) {
    // Relies on the digit key codes being equal to the character codes, so '7' becomes Alpha7. A
    // character without a key on the keypad cannot be typed this way.
    for (char c : digits) TapKey(static_cast<KeyCode>(c));
  }
  // Needs at least one recorded event; the stack must not be empty.
  const GameEvent& LastEvent() const { return screen->log.GameEventStack().back(); }
  HexaScript* Focused() const { return screen->machine->FocusedPfCell(); }
  State MachineState() const { return screen->machine->CurrentStateOfMachine(); }

  // Declared before the input system, which is constructed from its engine and must be destroyed
  // first.
  qm::testing::Harness harness;
  eng::InputSystem input{harness.engine()};
  TestPlayScreen* screen = nullptr;
};

TEST_F(UserEventMachineTest, TapFocusesAndEnlargesTheCell) {
  Build();
  HexaScript* first = screen->Cell(0, 0);
  ASSERT_EQ(Focused(), first);
  // Cell (1, 1) is not focused in this test, so it supplies the normal size and sorting order to
  // compare with.
  const eng::Vec3 baseScale = eng::Transform::Of(*screen->Cell(1, 1)->gameObject()).localScale();
  const int baseOrder = screen->Cell(1, 1)->Presentation().Background1()->sortingOrder();

  TapCell(2, 3);
  HexaScript* cell = screen->Cell(2, 3);
  EXPECT_EQ(Focused(), cell);
  EXPECT_EQ(MachineState(), State::INIT);
  const eng::Vec3 scale = eng::Transform::Of(*cell->gameObject()).localScale();
  EXPECT_NEAR(scale.x, baseScale.x * 1.1f, 1e-5);
  EXPECT_NEAR(scale.y, baseScale.y * 1.1f, 1e-5);
  EXPECT_EQ(cell->Presentation().Background1()->sortingOrder(), baseOrder + 100);
  // The previous focus is back to its size and order.
  EXPECT_EQ(eng::Transform::Of(*first->gameObject()).localScale(), baseScale);
  EXPECT_EQ(first->Presentation().Background1()->sortingOrder(), baseOrder);
  // Moving the focus without typing is no move for the rules engine.
  EXPECT_EQ(screen->moves, 0);
  EXPECT_GE(screen->clicks, 1);
}

TEST_F(UserEventMachineTest, FocusLensFollowsTheFocus) {
  Build();
  const auto expectLensOn = [&](const HexaScript* cell) {
    const eng::Vec3 c = eng::Transform::Of(*cell->gameObject()).position();
    const eng::Vec3 l = eng::Transform::Of(*screen->lens).position();
    EXPECT_NEAR(l.x, c.x, 1e-4);
    EXPECT_NEAR(l.y, c.y, 1e-4);
    // The camera looks on from z = -10, so 3 less than the cell's z puts the lens in front of it.
    EXPECT_NEAR(l.z, c.z - 3, 1e-4);
  };
  TapCell(3, 1);
  expectLensOn(screen->Cell(3, 1));
  // Cell (0, 0) lost the focus to (3, 1) and is back at its normal scale. The enlargement of 1.1
  // goes into the formula separately, so an already enlarged cell must not be used here.
  const eng::Vec3 cellScale = eng::Transform::Of(*screen->Cell(0, 0)->gameObject()).localScale();
  const float lensScale = FocusLensGeometry::ComputeFocusLensScale(1.1f, cellScale, 0.35f);
  EXPECT_NEAR(eng::Transform::Of(*screen->lens).localScale().x, lensScale, 1e-5);
  EXPECT_NEAR(eng::Transform::Of(*screen->lens).localScale().y, lensScale, 1e-5);
  const auto* renderer = screen->lens->GetComponent<eng::SpriteRenderer>();
  EXPECT_EQ(renderer->sortingOrder(), 1000);
  EXPECT_FLOAT_EQ(renderer->color().a, 0.5f);

  // Moving the focus with the keypad's arrows moves the lens too.
  TapKey(KeyCode::UpArrow);
  // Up raises the row index, from (3, 1) to (3, 2); left then lowers the column index, to (2, 2).
  EXPECT_EQ(Focused(), screen->Cell(3, 2));
  expectLensOn(screen->Cell(3, 2));
  TapKey(KeyCode::LeftArrow);
  EXPECT_EQ(Focused(), screen->Cell(2, 2));
  expectLensOn(screen->Cell(2, 2));

  // The lens sits on the play field, so it stays on its cell while the board zooms and pans:
  // the wheel zooms about the pointer, a drag pans the zoomed board.
  input.script().MoveMouse({540, 1300});
  // The pointer move gets a frame of its own, so the wheel already finds the pointer over the
  // board.
  harness.Step();
  input.script().Scroll({0, 5});
  harness.Step();
  EXPECT_GT(screen->view->Scale(), 1.5f);
  input.script().Drag({540, 1300}, {640, 1250}, 4);
  harness.StepFrames(8);
  EXPECT_NE(screen->view->Offset(), (eng::Vec2{0, 0}));
  expectLensOn(screen->Cell(2, 2));
  EXPECT_EQ(Focused(), screen->Cell(2, 2));  // the drag was no tap
}

TEST_F(UserEventMachineTest, PinchZoomsWithoutTapping) {
  Build();
  TapCell(1, 1);
  // The fingers go from 100 to 200 pixels apart, which is the factor 2 checked below. Both move in
  // the same frame, so the midpoint stays on cell (2, 2), and with the focus still on (1, 1)
  // neither release can have counted as a tap there.
  const eng::Vec2 centre = ScreenPointOf(screen->Cell(2, 2));
  input.script().TouchDown(1, {centre.x - 50, centre.y}, 0);
  input.script().TouchDown(2, {centre.x + 50, centre.y}, 1);
  input.script().TouchMove(1, {centre.x - 100, centre.y}, 2);
  input.script().TouchMove(2, {centre.x + 100, centre.y}, 2);
  input.script().TouchUp(2, {centre.x + 100, centre.y}, 3);
  input.script().TouchUp(1, {centre.x - 100, centre.y}, 4);
  harness.StepFrames(6);
  EXPECT_NEAR(screen->view->Scale(), 2, 1e-4);
  EXPECT_EQ(Focused(), screen->Cell(1, 1));
  // Taps on the zoomed board still find their cells.
  TapCell(2, 2);
  EXPECT_EQ(Focused(), screen->Cell(2, 2));
  TapCell(2, 3);
  EXPECT_EQ(Focused(), screen->Cell(2, 3));
}

TEST_F(UserEventMachineTest, CommitByOK) {
  Build();
  TapCell(1, 1);
  TapKey(KeyCode::Alpha1);
  EXPECT_EQ(MachineState(), State::CHANGING);
  EXPECT_EQ(screen->Cell(1, 1)->MyState(), HexaState::Changing);
  TapKey(KeyCode::Alpha2);
  EXPECT_EQ(screen->Cell(1, 1)->Text(), "12");
  // Two digits are typed but nothing is reported yet: text being typed reaches the log as one
  // event when it is committed.
  EXPECT_EQ(screen->moves, 0);
  TapKey(KeyCode::Return);
  EXPECT_EQ(MachineState(), State::INIT);
  EXPECT_EQ(screen->moves, 1);
  ASSERT_EQ(screen->log.GameEventStack().size(), 1u);
  EXPECT_EQ(LastEvent().OldValue, "");
  EXPECT_EQ(LastEvent().NewValue, "12");
  // The event holds the state from before typing began, not the temporary Changing.
  EXPECT_EQ(LastEvent().OldState, HexaState::None);
  EXPECT_NE(screen->Cell(1, 1)->MyState(), HexaState::Changing);  // left in its durable state
  EXPECT_EQ(Focused(), screen->Cell(1, 1));

  // Typing again records the committed value as the old one.
  TapKey(KeyCode::Delete);
  TapKey(KeyCode::Alpha5);
  TapKey(KeyCode::Return);
  EXPECT_EQ(screen->moves, 2);
  EXPECT_EQ(LastEvent().OldValue, "12");
  EXPECT_EQ(LastEvent().NewValue, "5");
}

TEST_F(UserEventMachineTest, CommitByFocusChange) {
  Build();
  TapCell(1, 1);
  Type("12");
  TapCell(4, 4);
  EXPECT_EQ(screen->moves, 1);
  // The event belongs to the cell that was left, although the tap that caused it hit (4, 4).
  EXPECT_EQ(LastEvent().PlayFieldObj.get(), screen->Cell(1, 1));
  EXPECT_EQ(LastEvent().OldValue, "");
  EXPECT_EQ(LastEvent().NewValue, "12");
  EXPECT_EQ(Focused(), screen->Cell(4, 4));
  EXPECT_EQ(MachineState(), State::INIT);

  // Navigating with an arrow commits too.
  Type("3");
  // The arrow both commits the "3" and moves the focus one row down, to (4, 3).
  TapKey(KeyCode::DownArrow);
  EXPECT_EQ(screen->moves, 2);
  EXPECT_EQ(screen->Cell(4, 4)->Text(), "3");
  EXPECT_EQ(Focused(), screen->Cell(4, 3));
}

TEST_F(UserEventMachineTest, CommitByTheIdleTimer) {
  Build();
  TapCell(2, 2);
  Type("7");
  harness.StepFrames(6);  // 0.1 s
  // At 60 frames a second the limit of 3.15 s is 189 frames. Counted from the 7, about that many
  // have passed by the check below, so an uncommitted cell there also shows that the 4 restarted
  // the wait.
  Type("4");              // restarts the timer
  harness.StepFrames(180);  // 3 s of 3.15
  EXPECT_EQ(screen->moves, 0);
  EXPECT_EQ(MachineState(), State::CHANGING);
  // 180 and 12 frames make 3.2 s, just past the limit.
  harness.StepFrames(12);
  EXPECT_EQ(screen->moves, 1);
  EXPECT_EQ(MachineState(), State::INIT);
  EXPECT_EQ(LastEvent().NewValue, "74");
  EXPECT_EQ(Focused(), screen->Cell(2, 2));
  harness.StepFrames(300);
  EXPECT_EQ(screen->moves, 1);  // nothing more to commit
}

TEST_F(UserEventMachineTest, TheTimerNeverCommitsAFiniteSet) {
  // Set before Build, so the cells and the machine start out with this number set.
  AllowedNumbers::SetActive("Z4+Z4");  // elements are two characters wide
  Build();
  TapCell(2, 2);
  Type("3");
  // About 6.7 s, more than twice the limit. A lone "3" is half an element, so committing it would
  // record a value that is not in the set.
  harness.StepFrames(400);
  EXPECT_EQ(screen->moves, 0);
  EXPECT_EQ(MachineState(), State::CHANGING);

  // Leaving an incomplete element restores the old value and records nothing.
  TapCell(0, 4);
  EXPECT_EQ(screen->moves, 0);
  EXPECT_EQ(screen->Cell(2, 2)->Text(), "");
  EXPECT_EQ(screen->Cell(2, 2)->MyState(), HexaState::None);

  // A complete element commits at once.
  Type("21");
  EXPECT_EQ(screen->moves, 1);
  EXPECT_EQ(MachineState(), State::INIT);
  EXPECT_EQ(LastEvent().NewValue, "21");
}

TEST_F(UserEventMachineTest, DigitsOutsideTheFiniteSetDoNotType) {
  AllowedNumbers::SetActive("Z3");  // one character wide
  Build();
  TapCell(2, 2);
  // 9 is not a digit of the set, so the key is ignored and no edit begins. The 2 after it is a
  // whole element and commits straight away.
  Type("9");
  EXPECT_EQ(MachineState(), State::INIT);
  Type("2");
  EXPECT_EQ(screen->moves, 1);
  EXPECT_EQ(LastEvent().NewValue, "2");
}

TEST_F(UserEventMachineTest, ACommitOutsideTheFiniteSetIsAnError) {
  AllowedNumbers::SetActive("Z2+Z4");  // "3" is a digit of the second group only
  Build();
  TapCell(2, 2);
  // Digits are accepted if some group uses them, and the width of two triggers the commit. Only
  // then is the whole value judged: 3 is too large for the first group, so the move is recorded
  // and the cell is left in Error.
  Type("30");
  EXPECT_EQ(screen->moves, 1);
  EXPECT_EQ(screen->Cell(2, 2)->Text(), "30");
  EXPECT_EQ(screen->Cell(2, 2)->MyState(), HexaState::Error);
  EXPECT_EQ(LastEvent().NewState, HexaState::Error);
}

TEST_F(UserEventMachineTest, LongPressIsNoTap) {
  Build();
  TapCell(1, 1);
  // Held 0.8 s without moving: a drop, which neither focuses a cell nor presses a key.
  input.script().TouchDown(1, ScreenPointOf(screen->Cell(3, 3)), 0);
  // 48 frames are 0.8 s. The short touch at the end lasts 10 frames, about 0.17 s, and does count
  // as a tap.
  input.script().TouchUp(1, ScreenPointOf(screen->Cell(3, 3)), 48);
  harness.StepFrames(50);
  EXPECT_EQ(Focused(), screen->Cell(1, 1));
  input.script().TouchDown(1, ScreenPointOf(screen->Key(KeyCode::Alpha5)), 0);
  input.script().TouchUp(1, ScreenPointOf(screen->Key(KeyCode::Alpha5)), 48);
  harness.StepFrames(50);
  EXPECT_EQ(screen->Cell(1, 1)->Text(), "");
  EXPECT_EQ(MachineState(), State::INIT);
  // A real touch that is short is a tap.
  input.script().TouchDown(1, ScreenPointOf(screen->Cell(3, 3)), 0);
  input.script().TouchUp(1, ScreenPointOf(screen->Cell(3, 3)), 10);
  harness.StepFrames(12);
  EXPECT_EQ(Focused(), screen->Cell(3, 3));
}

TEST_F(UserEventMachineTest, UndoAndRedoKeys) {
  Build();
  TapCell(1, 1);
  Type("8");
  TapKey(KeyCode::Return);
  TapCell(3, 3);
  Type("6");
  TapKey(KeyCode::Return);
  ASSERT_EQ(screen->moves, 2);

  // PageUp undoes and PageDown redoes. Each step that changes something adds one to moves, so the
  // two undos give 4, the two redos 6, and a press with nothing left adds nothing. The focus
  // follows the cell that was changed.
  TapKey(KeyCode::PageUp);
  EXPECT_EQ(screen->moves, 3);  // the rules engine hears of undo and redo too
  EXPECT_EQ(screen->Cell(3, 3)->Text(), "");
  EXPECT_EQ(Focused(), screen->Cell(3, 3));
  TapKey(KeyCode::PageUp);
  EXPECT_EQ(screen->Cell(1, 1)->Text(), "");
  EXPECT_EQ(Focused(), screen->Cell(1, 1));
  TapKey(KeyCode::PageUp);  // nothing left to undo
  EXPECT_EQ(screen->moves, 4);

  TapKey(KeyCode::PageDown);
  EXPECT_EQ(screen->Cell(1, 1)->Text(), "8");
  EXPECT_EQ(Focused(), screen->Cell(1, 1));
  EXPECT_EQ(screen->moves, 5);
  TapKey(KeyCode::PageDown);
  TapKey(KeyCode::PageDown);  // nothing left to redo
  EXPECT_EQ(screen->Cell(3, 3)->Text(), "6");
  EXPECT_EQ(screen->moves, 6);

  // After an undo that changed the focused cell, a new value records what the cell showed.
  TapKey(KeyCode::PageUp);
  Type("2");
  TapKey(KeyCode::Return);
  EXPECT_EQ(LastEvent().OldValue, "");
  EXPECT_EQ(LastEvent().NewValue, "2");
}

TEST_F(UserEventMachineTest, EscapeAndUndoWhileTypingCancel) {
  Build();
  TapCell(1, 1);
  Type("4");
  TapKey(KeyCode::Return);
  // Undo pressed while typing drops just the unfinished text. It must not also take back the
  // committed "4", hence the unchanged text, move count and log size after both rounds.
  for (KeyCode cancel : {KeyCode::Escape, KeyCode::PageUp}) {
    Type("93");
    TapKey(cancel);
    EXPECT_EQ(screen->Cell(1, 1)->Text(), "4");
    EXPECT_NE(screen->Cell(1, 1)->MyState(), HexaState::Changing);
    EXPECT_EQ(MachineState(), State::INIT);
  }
  EXPECT_EQ(screen->moves, 1);
  EXPECT_EQ(screen->log.GameEventStack().size(), 1u);
}

TEST_F(UserEventMachineTest, ReadOnlyCellsRefuseEdits) {
  Build();
  HexaScript* source = screen->Cell(2, 2);
  // Written straight to the cell, past the machine, so nothing is logged and the source looks as
  // if the game had placed it.
  source->SetText("5");
  source->SetMyState(HexaState::Source);
  TapCell(2, 2);
  // A source can take the focus; it is the edit that is refused.
  EXPECT_EQ(Focused(), source);
  TapKey(KeyCode::Alpha7);
  TapKey(KeyCode::Delete);
  EXPECT_EQ(source->Text(), "5");
  EXPECT_EQ(source->MyState(), HexaState::Source);
  EXPECT_EQ(MachineState(), State::INIT);

  // In show-solution mode the rules make every cell read-only.
  screen->showSolution = true;
  TapCell(0, 0);
  TapKey(KeyCode::Alpha7);
  EXPECT_EQ(screen->Cell(0, 0)->Text(), "");
  EXPECT_EQ(screen->moves, 0);

  // A disabled cell cannot even take the focus.
  screen->Cell(4, 4)->SetMyState(HexaState::Disabled);
  TapCell(4, 4);
  EXPECT_EQ(Focused(), screen->Cell(0, 0));
}

TEST_F(UserEventMachineTest, CreatorEditsSourcesAndTogglesMarks) {
  Build(GameModeType::Hexcreator);
  // Taken after Build, so the comparison covers just the tap that follows.
  const int clicksAtStart = screen->clicks;
  HexaScript* cell = screen->Cell(2, 2);
  cell->SetText("5");
  cell->SetMyState(HexaState::Source);
  TapCell(2, 2);
  EXPECT_EQ(screen->clicks, clicksAtStart);  // the creator is silent

  // T turns a source into a target and clears a target to None; S marks the empty state as a
  // source again. Each press is a recorded move of its own that changes the state and keeps the
  // value.
  TapKey(KeyCode::T);
  EXPECT_EQ(cell->MyState(), HexaState::Target);
  EXPECT_EQ(LastEvent().OldState, HexaState::Source);
  EXPECT_EQ(LastEvent().OldValue, LastEvent().NewValue);
  EXPECT_EQ(LastEvent().EventType(), GameEventType::STATE_CHANGED);
  TapKey(KeyCode::T);
  EXPECT_EQ(cell->MyState(), HexaState::None);
  EXPECT_EQ(LastEvent().OldState, HexaState::Target);
  TapKey(KeyCode::S);
  EXPECT_EQ(cell->MyState(), HexaState::Source);
  EXPECT_EQ(LastEvent().OldState, HexaState::None);
  EXPECT_EQ(screen->moves, 3);

  // The creator may overwrite a source.
  Type("7");
  TapKey(KeyCode::Return);
  EXPECT_EQ(cell->Text(), "7");
  EXPECT_EQ(screen->moves, 4);

  // Marks are not toggled while typing.
  Type("1");
  TapKey(KeyCode::T);
  EXPECT_EQ(MachineState(), State::CHANGING);
  EXPECT_EQ(screen->moves, 4);
}

TEST_F(UserEventMachineTest, PositiveOnlyIgnoresALeadingZero) {
  AllowedNumbers::SetActive("N");
  Build();
  ASSERT_EQ(screen->settings.EffectiveNumberSignMode(), NumberSignMode::PositiveOnly);
  TapCell(1, 1);
  // The zero is refused only as the first digit, where no positive number starts with it; in "10"
  // it is accepted.
  Type("0");
  EXPECT_EQ(MachineState(), State::INIT);
  Type("10");
  TapKey(KeyCode::Return);
  EXPECT_EQ(LastEvent().NewValue, "10");
  // The minus key is disabled and types nothing.
  TapCell(2, 1);
  TapKey(KeyCode::Minus);
  EXPECT_EQ(MachineState(), State::INIT);
}

TEST_F(UserEventMachineTest, MenuKeyCommitsAndOpensTheMenu) {
  Build();
  // No default layout binds the menu key; bind it the way a layout would.
  screen->keys[KeyCode::M] = {5, 1, "@choice.menu"};
  screen->RefreshKeys();
  TapCell(1, 1);
  Type("3");
  TapKey(KeyCode::M);
  EXPECT_EQ(screen->menuOpened, 1);
  // The typed "3" is committed before the menu opens. The second press finds nothing to commit and
  // just opens the menu again.
  EXPECT_EQ(screen->moves, 1);
  EXPECT_EQ(MachineState(), State::INIT);
  TapKey(KeyCode::M);
  EXPECT_EQ(screen->menuOpened, 2);
  // A keypad position without a key (its purpose is empty) plays no role.
  Tap(screen->keypad->HpArr()->GetObj(3, 0).get());
  EXPECT_EQ(screen->menuOpened, 2);
}

TEST_F(UserEventMachineTest, TutorialKeepsTheFocusOnItsCell) {
  Build();
  screen->tutorialWaitsAt = screen->Cell(3, 4);
  // The tap lands on (1, 1), but the focus goes to the cell the session waits at, so the typing
  // below ends up in (3, 4).
  TapCell(1, 1);  // the session's cell is focused first; other cells are refused
  EXPECT_EQ(Focused(), screen->Cell(3, 4));
  Type("6");
  TapKey(KeyCode::Return);
  EXPECT_EQ(screen->Cell(3, 4)->Text(), "6");
  EXPECT_EQ(screen->moves, 1);

  // Focused elsewhere (by the rules engine), keys do nothing.
  screen->machine->ClearPlayFieldFocus();
  // The session is lifted for a moment so that (0, 0) can be focused at all. Once it is back, a
  // direct request for (2, 2) is refused as well, and the focus stays where it was.
  screen->tutorialWaitsAt = nullptr;
  screen->machine->DoFocusPlayFieldCell(screen->Cell(0, 0));
  screen->tutorialWaitsAt = screen->Cell(3, 4);
  screen->machine->DoFocusPlayFieldCell(screen->Cell(2, 2));
  EXPECT_EQ(Focused(), screen->Cell(0, 0));
}

TEST_F(UserEventMachineTest, InitDropsTheOldFocus) {
  Build();
  TapCell(1, 1);
  Type("5");
  const eng::Vec3 baseScale = eng::Transform::Of(*screen->Cell(4, 4)->gameObject()).localScale();
  // Called in the middle of an edit: the focus, the enlargement and the running wait must all go,
  // or the "5" would still be committed later on.
  screen->machine->Init(nullptr);
  EXPECT_EQ(Focused(), nullptr);
  EXPECT_EQ(MachineState(), State::INIT);
  EXPECT_EQ(eng::Transform::Of(*screen->Cell(1, 1)->gameObject()).localScale(), baseScale);
  harness.StepFrames(400);
  EXPECT_EQ(screen->moves, 0);  // the timer was cancelled
  TapKey(KeyCode::Alpha5);      // no focus: keys edit nothing
  EXPECT_EQ(MachineState(), State::INIT);
}

TEST(ChangingInputAutoConfirmTimer, Confirms) {
  using std::chrono::milliseconds;
  ChangingInputAutoConfirmTimer timer;
  // Without a noted edit there is nothing to confirm, however late it is.
  EXPECT_FALSE(timer.ShouldConfirm(milliseconds(10'000), 3150));
  timer.NoteEdit(milliseconds(1000));
  // The edit at 1000 plus 3150 makes 4150 the first moment that confirms; one millisecond earlier
  // does not.
  EXPECT_FALSE(timer.ShouldConfirm(milliseconds(4149), 3150));
  EXPECT_TRUE(timer.ShouldConfirm(milliseconds(4150), 3150));
  // A limit of 0 switches the confirmation off, even 8 s after the edit.
  EXPECT_FALSE(timer.ShouldConfirm(milliseconds(9000), 0));
  timer.Cancel();
  EXPECT_FALSE(timer.ShouldConfirm(milliseconds(9000), 3150));
}

}  // namespace
}  // namespace qm
