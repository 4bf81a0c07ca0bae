/*
 * Runs the shell's scene on the test harness and plays it as a user would: scripted taps, typed
 * keys and emitted button clicks go in, and main state, board, stored settings and overlays are
 * checked. ShellSceneTest builds the scene and steps past the start-up; MenuSceneTest adds a fake
 * library panel, SettingsSceneTest adds helpers for the settings form. Stored settings and fake
 * services must be in place before Start, because the start-up reads them. Effects that the game
 * works out in its frame loop show only after the harness has stepped. A few plain tests call
 * static rules, or a lone dialog, with no scene at all.
 */
#include "src/shell/shell_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/scene_templates.h"
#include "engine/core/log.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/transform.h"
#include "engine/world/world_renderer.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/legal_document_page.h"
#include "src/foundation/online_services.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/records_services.h"
#include "src/foundation/string_store.h"
#include "src/puzzle/record/game_save_kind_support.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "engine/backend/headless_backend.h"
#include "engine/platform/png.h"
#include "testing/screenshot_path.h"
#include "testing/foundation/temp_dir_testing.h"
#include "src/foundation/user_conf.h"
#include "src/shell/screen_settings.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/puzzle/numbers/allowed_numbers.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/numbers/number_representation.h"
#include "src/puzzle/numbers/number_set.h"
#include "engine/platform/application.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/game_settings_player_prefs.h"
#include "src/foundation/installation_services.h"
#include "src/shell/about_overlay_controller.h"
#include "src/shell/legal_document_viewer.h"
#include "src/shell/language_selection_overlay_presenter.h"
#include "src/shell/number_set_configurator_presenter.h"
#include "src/shell/settings_controller_script.h"
#include "src/shell/startup_flow_controller.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "engine/ui/scroll_rect.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/puzzle/editing/user_event_machine.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/end_of_game.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "testing/foundation/online_services_testing.h"
#include "testing/harness.h"
#include "testing/screenshot_path.h"
#include "testing/shell/play_screen_driver_testing.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

using eng::KeyCode;

using test_support::kStartupFrameLimit;

// The bars seam: a competition that may run, and what the shell asks of the bars.
class FakeBarsSeam final : public BarsServices {
 public:
  // Installing happens in the constructor, so a test declares the fake before Start; otherwise the
  // Ensure calls made during the start-up would miss it and the count of 3 would not be reached.
  FakeBarsSeam() { Install(this); }
  // The fake is a local of the test body and dies before the fixture does, so the seam is emptied
  // here and holds no pointer to a dead object while the scene is taken down.
  ~FakeBarsSeam() override { Install(nullptr); }

  // The three Ensure calls share one counter: a test can check that three were made in total, but
  // not which one was made twice or left out.
  void EnsureSessionComponents(DispatcherScript&) override { ++ensures; }
  void EnsureMailbox(eng::RectTransform* overlayRoot, DispatcherScript&) override {
    ++ensures;
    // Kept so that a test can compare it with the dispatcher's overlay root, the parent the
    // mailbox is meant to get.
    mailboxParent = overlayRoot;
  }
  void EnsureBars(DispatcherScript&) override { ++ensures; }
  void TargetInfoBarRefreshMode() override { ++targetBarModes; }
  void TargetInfoBarRefreshRepresentationWidget() override { ++representationWidgets; }
  void GameMessageBarRefreshMode() override { ++messageBarModes; }
  void GameMessageBarRefreshFromGame() override { ++messageBarFromGame; }
  // No status and an empty status are both kept as an empty string, so a test can tell a shown
  // line from none, but not a cleared line from an empty one.
  void GameMessageBarSetCompetitionStatus(std::optional<std::string> status) override {
    competitionStatus = status.value_or("");
  }
  void AwardsBarSyncListMessage() override { ++listMessages; }
  // Answers from a plain flag that a test flips between two games; the shell asks again at the
  // next new game and then runs it as CompetitionPlay.
  bool CompetitionIsActive() const override { return competition; }
  std::string CompetitionFormatStatusLine() const override { return "Cup 1/3"; }
  void MailboxTickLayout() override { ++mailboxTicks; }

  bool competition = false;
  int ensures = 0, targetBarModes = 0, representationWidgets = 0, messageBarModes = 0, messageBarFromGame = 0;
  int listMessages = 0, mailboxTicks = 0;
  eng::RectTransform* mailboxParent = nullptr;
  std::string competitionStatus;
};

// The base supplies the harness, the scripted input and the driver used below. Start sets both
// disp and screen; a test that builds the scene itself sets only disp and reaches the play screen
// through disp->GameControllerSCR.
class ShellSceneTest : public test_support::PlayableShellScene {
 protected:
  // Stores settings as a previous run left them, so the start-up loads them.
  void SaveSettings(const std::function<void(GameSettings&)>& change) {
    // The change is written to the store, then the UserConf instance is dropped and the shared
    // standard settings go back to their defaults. The values can therefore reach the game only by
    // being read from the store, which is what the tests want to prove.
    GameSettings& settings = UserConf::Instance().LoadGameSettings();
    change(settings);
    UserConf::Instance().SaveGameSettings();
    UserConf::ResetInstance();
    GameSettings::Standard() = GameSettings();
  }

  // `language`: the button to tap when the first-run language list shows.
  void Start(const char* language = nullptr) {
    // Building only creates the scene; the start-up then runs over frames. screen is taken after
    // it has finished, and the helpers below that go through screen need that.
    disp = BuildShellScene();
    ASSERT_TRUE(driver.StepPastStartup(*disp, language));
    screen = disp->GameControllerSCR;
  }

  GameLogic& Logic() const { return *screen->MyGameLogic(); }
  // Refers to the live game, which a new game replaces. A test that compares the games before and
  // after therefore takes a copy, as in const Game first = CurrentGame().
  const Game& CurrentGame() const { return *Logic().CurrentGame(); }
  HexaScript* Cell(int x, int y) const { return driver.Cell(x, y); }

  void Tap(const HexaScript* cell) { driver.Tap(cell); }
  void TapKey(KeyCode code) { driver.TapKey(code); }
  // Defined further down and run at two screen sizes, so that phone and full HD share one set of
  // checks.
  void CheckTheWinAt(int width, int height);
  // Types the stored solution, then the target, until the game is won.
  void PlayToTheWin() { Win(CurrentGame()); }
  // The value typed on the keypad and confirmed with OK.
  void Enter(int x, int y, int value) { driver.Enter(x, y, value); }

  // Types the game's solution until the last target is reached.
  void Win(const Game& game) { driver.Win(Game(game)); }

};

TEST_F(ShellSceneTest, SceneHasTheNamedObjectsAndStartsIntoAGeneratedGame) {
  SaveSettings([](GameSettings& s) { s.CurrentGameLevel = 2; });
  Start();
  // Objects are looked up by name, so renaming one of them in the scene fails here before it fails
  // in the tests that search for the same name.
  for (const char* name : {"UpperMenuController", "GameController", "PlayField", "ChoiceField", "FocusLens",
                           "EndOfGamePositivEffect", "MenuController", "SettingsController", "LoginProfileController",
                           "StartupFlowController", "UiOverlayRoot"}) {
    EXPECT_NE(harness.Find(name), nullptr) << name;
  }
  EXPECT_TRUE(disp->GameControllerGO->activeInHierarchy());
  // activeSelf is asked rather than activeInHierarchy: each of the three screens must be switched
  // off itself, not merely lie under a hidden parent.
  for (eng::GameObject* hidden : {disp->MenuControllerGO, disp->SettingsControllerGO, disp->LoginProfileControllerGO}) {
    EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
  }
  EXPECT_TRUE(disp->IsStartupComplete());
  EXPECT_FALSE(disp->IsStartupBlockingGameInput());
  EXPECT_EQ(screen->CurrentFieldSessionMode(), FieldSessionMode::GeneratedPlay);
  // The 2 was put into the store before the scene existed, so finding it in the live settings
  // shows that the start-up loaded them.
  EXPECT_EQ(disp->MyUserConf->MyGameSettings->CurrentGameLevel, 2);
  EXPECT_FALSE(CurrentGame().s.empty());
  ASSERT_TRUE(CurrentGame().sol.has_value());
  EXPECT_FALSE(CurrentGame().sol->empty());
  // The keypad carries its digits and OK; the minus key follows the sign mode.
  EXPECT_EQ(screen->ChoiceKey(KeyCode::Alpha7)->Text(), "7");
  EXPECT_EQ(screen->ChoiceKey(KeyCode::Return)->MyState(), HexaState::Choice);
  // At 160 dpi a pixel is a dp: the keypad's keys are at least 48 dp apart.
  const auto screenX = [](const HexaScript* cell) {
    // Returns the whole screen point, not only its x; the two checks below take x from one result
    // and y from another.
    return eng::Camera::main()->WorldToScreenPoint(eng::Transform::Of(*cell->gameObject()).position());
  };
  const eng::Vec3 one = screenX(screen->ChoiceKey(KeyCode::Alpha1));
  // The differences are signed: the 8 must lie at least 48 pixels to the right of the 1, and the 2
  // at least 48 above it. Keys in swapped places would fail as surely as keys that are too close.
  EXPECT_GE(screenX(screen->ChoiceKey(KeyCode::Alpha8)).x - one.x, 48.0f);
  EXPECT_GE(screenX(screen->ChoiceKey(KeyCode::Alpha2)).y - one.y, 48.0f);
}

TEST_F(ShellSceneTest, PlaysAGeneratedGameFromTheFirstTapToTheWinAndStartsANewOne) {
  SaveSettings([](GameSettings& s) { s.CurrentGameLevel = 3; });
  Start();
  // A copy, because the live game is replaced by the overlay's New game button and the two are
  // compared at the end.
  const Game game = CurrentGame();
  ASSERT_TRUE(game.sol && !game.sol->empty());
  // Read before the first move, so that the comparison after the win shows that the win itself
  // added points, whatever total the store began with.
  const int64_t scoreBefore = disp->MyUserConf->GetTotalScoreValue();
  PlayToTheWin();

  EXPECT_EQ(disp->MainState(), MainStateType::OuterGame);
  EXPECT_GT(disp->MyUserConf->GetTotalScoreValue(), scoreBefore);
  auto* overlay = harness.FindComponent<EndOfGameOverlayController>("EndOfGameOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->IsVisible());
  // A visible overlay must also report itself as blocking, since that is what keeps the taps below
  // away from the won board.
  EXPECT_TRUE(disp->IsBlockingGameInputForOverlay());

  // Taps on the won board do nothing.
  const std::string before = Cell(0, 0)->Text();
  Tap(Cell(0, 0));
  EXPECT_EQ(disp->MainState(), MainStateType::OuterGame);

  // The overlay's button asks for a new game, which the next frames build.
  overlay->NewGameButton()->onClick.Emit();
  harness.StepFrames(3);
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_NE(CurrentGame(), game);
  EXPECT_FALSE(CurrentGame().s.empty());
}

TEST_F(ShellSceneTest, KeyboardKeysActAsTheirKeypadKeys) {
  Start();
  // The first cell of the solution can be derived from the sources, so it takes a value.
  const GameEntry first = CurrentGame().sol->front();
  // An entry is x, y, value. Only the position is used here: the 4 typed below need not be the
  // solution's value, because the test is about keys reaching the cell, not about a right answer.
  const int x = first[0], y = first[1];
  Tap(Cell(x, y));
  // A scripted press is noticed only while frames run, hence the steps before the text is read.
  input.script().Press(KeyCode::Alpha4);
  harness.StepFrames(2);
  EXPECT_EQ(Cell(x, y)->Text(), "4");
  input.script().Press(KeyCode::Return);
  harness.StepFrames(2);
  // Return has committed the value: the event machine is back at INIT while the cell keeps its
  // text.
  EXPECT_EQ(screen->MyUserEventMachine()->CurrentStateOfMachine(), UserEventMachine::UEM_STATE::INIT);
  EXPECT_EQ(Cell(x, y)->Text(), "4");
}

// An arrow commits the typed value and moves one cell that way; only a move that makes the
// current target's value forced hands the focus to the target instead.
TEST_F(ShellSceneTest, AnArrowAfterTypingCommitsAndMovesOneCellUnlessTheTargetBecameReady) {
  // The level is chosen for a longer solution. At least three entries are needed: one that leaves
  // the target unready, one that makes it ready, and the target itself, which comes last.
  SaveSettings([](GameSettings& s) { s.CurrentGameLevel = 6; });
  Start();
  const GameEntries solution = *CurrentGame().sol;
  ASSERT_GE(solution.size(), 3u);
  // With a target ready from the outset, the first arrow would jump to it and the plain one-cell
  // move could not be seen.
  ASSERT_EQ(Logic().GetReadyAutoFocusTarget(), nullptr);
  // Taps the entry's cell, types its value key by key and leaves it with an arrow. The arrow goes
  // right, or left when the cell has no right neighbour. The neighbour on that side is returned,
  // so the caller can check whether the focus went there or to the target.
  const auto typeThenArrow = [&](const GameEntry& entry) {
    HexaScript* cell = Cell(entry[0], entry[1]);
    const bool rightmost = cell->RightObj().get() == nullptr;
    HexaScript* neighbour = (rightmost ? cell->LeftObj() : cell->RightObj()).get();
    Tap(cell);
    for (char c : NumberRepresentation::Active().Format(entry[2])) {
      // The cast relies on the digit keys having the codes of their characters: '7' is 55 and
      // becomes Alpha7. The minus sign goes through its named key instead. A value of -12 is typed
      // as Minus, '1', '2'.
      TapKey(c == '-' ? KeyCode::Minus : static_cast<KeyCode>(c));
    }
    TapKey(rightmost ? KeyCode::LeftArrow : KeyCode::RightArrow);
    // The arrow must do the work of OK: the text stays and the machine is back at INIT, so nothing
    // is left half typed.
    EXPECT_EQ(cell->Text(), NumberRepresentation::Active().Format(entry[2]));
    EXPECT_EQ(screen->MyUserEventMachine()->CurrentStateOfMachine(), UserEventMachine::UEM_STATE::INIT);
    return neighbour;
  };

  HexaScript* neighbour = typeThenArrow(solution.front());
  // Checked again after the move: the neighbour is the right focus only as long as the target
  // cannot be worked out yet.
  ASSERT_EQ(Logic().GetReadyAutoFocusTarget(), nullptr);
  EXPECT_EQ(screen->MyUserEventMachine()->FocusedPfCell(), neighbour);

  // Leaves out the last two entries. With five entries it types indices 1 and 2, index 3 follows
  // with an arrow and index 4 is the target; with three entries it types nothing.
  for (size_t i = 1; i + 2 < solution.size(); ++i) Enter(solution[i][0], solution[i][1], solution[i][2]);
  typeThenArrow(solution[solution.size() - 2]);
  HexaScript* target = Cell(solution.back()[0], solution.back()[1]);
  // Committing the next to last entry settles the target's value, so the focus goes there and not
  // to the neighbour the arrow pointed at.
  ASSERT_EQ(Logic().GetReadyAutoFocusTarget(), target);
  EXPECT_EQ(screen->MyUserEventMachine()->FocusedPfCell(), target);
  // With nothing typed an arrow records no move, so the ready target does not pull the focus back.
  const bool bottom = target->DownObj().get() == nullptr;
  // Takes the cell below, or the one above when the target sits on the bottom edge, so that the
  // arrow always has somewhere to go.
  HexaScript* below = (bottom ? target->UpObj() : target->DownObj()).get();
  TapKey(bottom ? KeyCode::UpArrow : KeyCode::DownArrow);
  EXPECT_EQ(screen->MyUserEventMachine()->FocusedPfCell(), below);
}

TEST_F(ShellSceneTest, NoFrameShowsABoardOtherThanTheGameBeingPlayed) {
  SaveSettings([](GameSettings& s) { s.CurrentGameLevel = 3; });
  // Built without Start, because Start would step through the start-up unseen, and those are the
  // frames in which a wrong board could flash up.
  disp = BuildShellScene();
  std::vector<std::vector<std::string>> shownBoards;
  // Through the start-up and a dozen frames of play.
  for (int i = 0, playing = 0; i < kStartupFrameLimit && playing < 12; ++i) {
    harness.Step();
    // Counts only frames after the start-up with a game in play. The loop ends at twelve of them,
    // or at the frame limit if the game never begins; the assertion on InGame after the loop
    // catches the latter.
    if (disp->IsStartupComplete() && disp->MainState() == MainStateType::InGame) ++playing;
    // A board under an inactive screen is not seen by the player, so its texts do not count.
    if (!disp->GameControllerGO->activeInHierarchy()) continue;
    std::vector<std::string> texts;
    const CellGrid* grid = disp->GameControllerSCR->PlayFieldScript()->HpArr();
    for (int x = 0; x < grid->GetColumnCount(); ++x) {
      for (int y = 0; y < grid->GetRowCount(x); ++y) texts.push_back(grid->GetObj(x, y)->Text());
    }
    shownBoards.push_back(texts);
  }
  ASSERT_EQ(disp->MainState(), MainStateType::InGame);
  ASSERT_FALSE(shownBoards.empty());
  // The last board collected belongs to the game in play. An earlier board must either be empty,
  // before the set-up, or match it cell for cell.
  const std::vector<std::string>& played = shownBoards.back();
  // Guards the comparison: if the final board were blank, all the blank boards before it would
  // match and the loop would prove nothing.
  ASSERT_TRUE(std::ranges::any_of(played, [](const std::string& t) { return !t.empty(); }));
  for (const std::vector<std::string>& board : shownBoards) {
    const bool empty = std::ranges::all_of(board, [](const std::string& t) { return t.empty(); });
    EXPECT_TRUE(empty || board == played);
  }
}

TEST_F(ShellSceneTest, AGameThatCannotBeGeneratedLeavesAUsableScreenWithTheReason) {
  // Sources of 0 and 1 never add up to a target of 1000.
  SaveSettings([](GameSettings& s) {
    s.CurrentGameLevel = 1;
    s.MinSourceValue = 0;
    s.MaxSourceValue = 1;
    s.MinTargetValue = 1000;
    s.MaxTargetValue = 1000;
    s.LanguageCode = "de";
  });
  // Failing to make a game must not hold up the start-up: Start still has to complete with these
  // settings.
  Start();
  // The raw reason stays available to the code and goes to the log, while the notice checked below
  // carries the player's wording.
  EXPECT_FALSE(screen->LastGenerationFailure().empty());
  EXPECT_TRUE(harness.log().Contains(eng::LogLevel::Error, "game generation failed"));
  eng::GameObject* notice = harness.Find(std::string(GameControllerScript::NoticeName));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->activeInHierarchy());
  // The player reads the reason in their language, not the exception's English.
  const eng::UiText* text = notice->GetComponentInChildren<eng::UiText>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), HexLocalization::Format("game.generation_failed",
                                                  {"reason", HexLocalization::Get("game.generation_failed.no_game")}));
  // "Stufe" is a German word, so finding it shows that the text really is in the language stored
  // above and that the comparison did not match two untranslated keys.
  EXPECT_NE(text->text().find("Stufe"), std::string::npos) << text->text();
  EXPECT_EQ(text->text().find(screen->LastGenerationFailure()), std::string::npos);
  EXPECT_TRUE(CurrentGame().s.empty());
  // The screen still takes input, and the menu still starts a new game.
  Tap(Cell(4, 4));
  EXPECT_EQ(screen->MyUserEventMachine()->FocusedPfCell(), Cell(4, 4));
  // Changed in the live settings without a save: the next generation reads these. Sources up to 7
  // and targets from 0 to 100 leave plenty of possible games.
  disp->MyUserConf->MyGameSettings->MaxSourceValue = 7;
  disp->MyUserConf->MyGameSettings->MinTargetValue = 0;
  disp->MyUserConf->MyGameSettings->MaxTargetValue = 100;
  disp->ShowOnly(disp->MenuControllerGO);
  // NewGame also brings the play screen back from the menu; a hidden play screen would leave the
  // request waiting.
  disp->MenuControllerSCR->NewGame();
  harness.StepFrames(3);
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  // A successful generation clears the failure and takes the notice down, so an old reason never
  // stands over a good game.
  EXPECT_TRUE(screen->LastGenerationFailure().empty());
  EXPECT_FALSE(CurrentGame().s.empty());
  EXPECT_FALSE(notice->activeInHierarchy());
}

TEST_F(ShellSceneTest, AStoreThatCannotBeOpenedIsLeftAloneAndToldOnce) {
  // The store is closed before its file is overwritten and opened again afterwards, so that the
  // open itself meets the damaged content.
  eng::PlayerPrefs::Close();
  const std::filesystem::path file = dir.path() / "prefs.sqlite";
  // 4096 times the same letter is no database, and a content this simple can be compared byte for
  // byte at the end.
  const std::string junk(4096, 'j');
  std::ofstream(file, std::ios::binary) << junk;
  eng::PlayerPrefs::Open(file);
  // The choice cannot be kept, so the language is asked again.
  Start("Lang_English");
  eng::GameObject* notice = harness.Find(std::string(GameControllerScript::NoticeName));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->activeInHierarchy());
  const auto* label = notice->GetComponentInChildren<eng::UiText>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), HexLocalization::Get("msg.changes_not_kept"));
  // Once: the next game has the board to itself, and saving leaves the file as it was.
  disp->ShowOnly(disp->MenuControllerGO);
  disp->MenuControllerSCR->NewGame();
  harness.StepFrames(3);
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  // The first game after the start showed the notice; this second one must not repeat it.
  EXPECT_FALSE(notice->activeInHierarchy());
  disp->MyUserConf->SaveGameSettings();
  // Closed first, so that anything the store still wanted to write would be in the file before it
  // is read and compared.
  eng::PlayerPrefs::Close();
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), junk);
}

TEST_F(ShellSceneTest, ANewGameRequestedWhileThePlayScreenIsHiddenIsBuiltWhenItIsShown) {
  Start();
  const Game first = CurrentGame();
  disp->ShowOnly(disp->SettingsControllerGO);
  // Asks for a new game while the settings cover the play screen. The request is only a state; the
  // play screen is what acts on it.
  disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
  harness.StepFrames(3);
  // Three frames later the request is still pending and the old game untouched. It must be kept,
  // not dropped, for the moment the screen is shown.
  EXPECT_EQ(disp->MainState(), MainStateType::NewGame);
  EXPECT_EQ(CurrentGame(), first);
  disp->ShowOnly(disp->GameControllerGO);
  harness.StepFrames(3);
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  EXPECT_NE(CurrentGame(), first);
}

TEST_F(ShellSceneTest, AResizedScreenKeepsTheGameAndLaysTheBoardOutAgainAtTheNextNewGame) {
  Start();
  // A world position, taken at the first screen size, to compare with the same cell once the board
  // has been laid out again.
  const eng::Vec3 before = eng::Transform::Of(*Cell(0, 0)->gameObject()).position();
  // A landscape window: the layout column keeps portrait proportions, with margins at the sides.
  harness.SetScreen(1600, 1200, 160);
  harness.StepFrames(3);
  // The running game is untouched and still takes taps.
  const GameEntry first = CurrentGame().sol->front();
  Tap(Cell(first[0], first[1]));
  EXPECT_EQ(screen->MyUserEventMachine()->FocusedPfCell(), Cell(first[0], first[1]));
  // The layout is redone with the next new game, not at the resize, so the running board keeps its
  // cells until here.
  disp->MenuControllerSCR->NewGame();
  harness.StepFrames(3);
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  const eng::Vec3 after = eng::Transform::Of(*Cell(0, 0)->gameObject()).position();
  EXPECT_NE(before.x, after.x);
  // The new board fills the new screen: its lower left cell sits in the same screen fraction.
  const eng::Vec3 point = eng::Camera::main()->WorldToScreenPoint(after);
  // 0.28 + 0.55 / 24 is about 0.303, so the cell's centre is expected near pixel 363 of 1200; the
  // tolerance of 0.01 allows 12 pixels either way.
  EXPECT_NEAR(point.y / 1200, 0.28f + 0.55f / 24, 0.01f);
  // On a screen 1600 wide, a first cell beyond pixel 400 shows that the column starts well inside
  // the window and not at its left edge.
  EXPECT_GT(point.x, 400.0f);
  ASSERT_NE(harness.Find("VirtualScreenMarginLeft"), nullptr);
  EXPECT_TRUE(harness.Find("VirtualScreenMarginLeft")->activeInHierarchy());
  // The margins are drawn with the play field's background picture.
  const auto* margin = harness.Find("VirtualScreenMarginRight")->GetComponent<eng::SpriteRenderer>();
  const auto* background = screen->PlayFieldScript()->BackgroundGO->GetComponent<eng::SpriteRenderer>();
  // Without this check two missing pictures would compare equal and the next line would pass.
  ASSERT_NE(margin->sprite(), nullptr);
  EXPECT_EQ(margin->sprite(), background->sprite());
  EXPECT_FALSE(harness.log().Contains(eng::LogLevel::Error, ""));
}

TEST_F(ShellSceneTest, ANumberSetSwitchLooksOnlyAtCellsHoldingAValue) {
  Start();
  // The starting point of both switches below: from Z to N+0, which must work, and from N+0 to Z3,
  // which must not.
  ASSERT_EQ(AllowedNumbers::ActiveCode(), "Z");
  // Only a cell being typed holds a text, one that is no value yet.
  const CellGrid* grid = screen->PlayFieldScript()->HpArr();
  for (int x = 0; x < grid->GetColumnCount(); ++x) {
    for (int y = 0; y < grid->GetRowCount(x); ++y) grid->GetObj(x, y)->SetText("");
  }
  HexaScript* typed = Cell(0, 0);
  typed->SetText("-");
  // A lone minus is a text but not a number. The switch has to pass over such a cell instead of
  // treating it as a value outside the new set.
  ASSERT_FALSE(typed->GetValue().has_value());
  EXPECT_TRUE(screen->ApplyAllowedNumbers("N+0"));
  EXPECT_EQ(AllowedNumbers::ActiveCode(), "N+0");
  // The switch writes the code into the game as well, so a game saved now would name the set it is
  // played in.
  EXPECT_EQ(CurrentGame().n, "N+0");
  EXPECT_EQ(typed->Text(), "-");
  // A value outside the new set still refuses the switch and changes nothing.
  typed->SetText("9");
  // Z3 has no 9, so a single cell is enough to refuse the switch, and the active set stays the N+0
  // of the switch before.
  EXPECT_FALSE(screen->ApplyAllowedNumbers("Z3"));
  EXPECT_EQ(AllowedNumbers::ActiveCode(), "N+0");
}

TEST_F(ShellSceneTest, StateChangeFlagIsOneShotAndRaisedOnlyByAChange) {
  Start();
  // The game is already InGame after Start, so this call changes nothing and must not raise the
  // flag.
  disp->SetMainState(MainStateType::InGame);
  EXPECT_FALSE(DispatcherScript::IsMainStateChangePending());
  // The main state stays the same and only the mode differs; that counts as a change too.
  disp->SetMainStateGameMode(MainStateType::InGame, GameModeType::Hexcreator);
  EXPECT_TRUE(DispatcherScript::IsMainStateChangePending());
  // One frame uses the flag up. If it lasted longer, the same change would be handled twice.
  harness.Step();
  EXPECT_FALSE(DispatcherScript::IsMainStateChangePending());
  EXPECT_TRUE(DispatcherScript::IsPlayLikeModeValue(GameModeType::Tutorial));
  EXPECT_FALSE(DispatcherScript::IsPlayLikeModeValue(GameModeType::Hexcreator));
}

TEST_F(ShellSceneTest, OpenScreensBlockTapsOnTheBoard) {
  Start();
  // Remembered before the menu opens, to show that closing it gives back the same focus and not a
  // fresh one.
  HexaScript* focused = screen->MyUserEventMachine()->FocusedPfCell();
  disp->ShowOnly(disp->MenuControllerGO);
  // No frame is stepped in this test: showing and hiding a screen must change the blocking at
  // once, or a tap in the same frame would still reach the board.
  EXPECT_TRUE(disp->IsBlockingGameInputForOverlay());
  EXPECT_FALSE(disp->GameControllerGO->activeSelf());
  disp->MenuControllerSCR->BackToGame();
  EXPECT_TRUE(disp->GameControllerGO->activeSelf());
  EXPECT_FALSE(disp->IsBlockingGameInputForOverlay());
  EXPECT_EQ(screen->MyUserEventMachine()->FocusedPfCell(), focused);
}

TEST_F(ShellSceneTest, ATapOnAUiControlOverTheBoardStaysWithTheControl) {
  Start();
  HexaScript* target = Cell(2, 2);
  // If the cell already had the focus, the check after the covered tap would fail for the wrong
  // reason and the one after the free tap would prove nothing.
  ASSERT_NE(screen->MyUserEventMachine()->FocusedPfCell(), target);
  const eng::Vec3 at = eng::Camera::main()->WorldToScreenPoint(eng::Transform::Of(*target->gameObject()).position());
  // A separate canvas with a high sorting order and its own raycaster, so that the control placed
  // on it is what a tap at this point meets first.
  eng::RectTransform* canvas = eng::CreateUiObject("Cover", static_cast<eng::GameObject*>(nullptr));
  canvas->gameObject()->AddComponent<eng::Canvas>()->SetSortingOrder(500);
  canvas->gameObject()->AddComponent<eng::GraphicRaycaster>();
  // Taps reach controls through an event system; one is added only if the scene has none, since a
  // second would compete with it.
  if (!eng::EventSystem::current()) eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
  eng::RectTransform* control = eng::CreateUiObject("Control", canvas);
  // Both anchors sit in the lower left corner, so the anchored position counts from the same
  // origin as the screen point of the cell and the control lands right on it.
  control->SetAnchorMin({0, 0});
  control->SetAnchorMax({0, 0});
  control->SetSizeDelta({30, 30});
  control->SetAnchoredPosition({at.x, at.y});
  control->gameObject()->AddComponent<eng::UiImage>();
  harness.Step();

  Tap(target);
  EXPECT_NE(screen->MyUserEventMachine()->FocusedPfCell(), target);
  // The same tap on the same spot now gets through, which shows that the control held it back and
  // not the position.
  canvas->gameObject()->SetActive(false);
  Tap(target);
  EXPECT_EQ(screen->MyUserEventMachine()->FocusedPfCell(), target);
}

TEST_F(ShellSceneTest, ReconnectingRestoresTheSessionAndAsksAboutOfflineChangesOncePerOfflinePeriod) {
  qm::testing::FakeOnlineServices online;
  // The signed-in user is 7 and the list of users with pending changes holds the same 7. Both are
  // needed for the prompt; with the list empty, further down, only the session is restored.
  online.SignIn(7, false);
  online.pendingUsers = {7};
  Start();
  EXPECT_EQ(online.monitorHost, disp);
  online.Report(true);  // the first event after start-up starts the reconnect routine
  harness.StepFrames(2);
  // Over the whole test the restores go 1, 1, 2, 3 and the prompts 1, 1, 2, 2: a repeated online
  // report adds nothing, an offline spell adds one of each, and a spell with nothing pending adds
  // only the restore.
  EXPECT_EQ(online.restores, 1);
  EXPECT_EQ(online.promptRuns, 1);
  online.Report(true);  // no offline period in between
  harness.StepFrames(2);
  EXPECT_EQ(online.restores, 1);
  // Going offline is what arms the next reconnect. Both reports arrive before a frame runs, and
  // the short gap must still count as an offline period.
  online.Report(false);
  online.Report(true);
  harness.StepFrames(2);
  EXPECT_EQ(online.restores, 2);
  EXPECT_EQ(online.promptRuns, 2);
  EXPECT_EQ(online.promptBuilds, 2);
  online.pendingUsers.clear();
  online.Report(false);
  online.Report(true);
  harness.StepFrames(2);
  EXPECT_EQ(online.restores, 3);
  EXPECT_EQ(online.promptRuns, 2);
  // Counted from here, because earlier probes are not of interest: losing the focus must add none
  // and regaining it exactly one.
  const int probesAtStart = online.probes;  // the start-up probes once
  disp->OnApplicationFocus(false);
  disp->OnApplicationFocus(true);
  EXPECT_EQ(online.probes, probesAtStart + 1);
  // Destruction is completed by the following frame; the dispatcher then has to stop the monitor
  // that it was host to, exactly once.
  eng::Destroy(disp->gameObject());
  harness.Step();
  EXPECT_EQ(online.monitorStops, 1);
}

TEST_F(ShellSceneTest, TheShellReachesTheBarsThroughTheirSeam) {
  // Declared before Start, so that the start-up finds this fake when it asks for the session
  // components, the mailbox and the bars.
  FakeBarsSeam bars;
  Start();
  EXPECT_EQ(bars.ensures, 3);
  EXPECT_EQ(bars.mailboxParent, disp->UiOverlayRoot());
  EXPECT_GT(bars.messageBarModes, 0);
  EXPECT_GT(bars.messageBarFromGame, 0);
  // The ticks are compared as a difference, since the start-up has already produced some: three
  // frames must give exactly three more, one for each frame.
  const int ticks = bars.mailboxTicks;
  harness.StepFrames(3);
  EXPECT_EQ(bars.mailboxTicks, ticks + 3);

  const int modes = bars.targetBarModes, lists = bars.listMessages;
  // One language refresh must reach the target bar and the awards bar once each; exact counts
  // catch a refresh that is wired up twice.
  disp->RefreshLocalizedUi();
  EXPECT_EQ(bars.targetBarModes, modes + 1);
  EXPECT_EQ(bars.listMessages, lists + 1);

  // A committed move refreshes the target bar's widgets.
  const int widgets = bars.representationWidgets;
  const GameEntry first = CurrentGame().sol->front();
  Enter(first[0], first[1], first[2]);
  // Only an increase is asked for, because one committed move may refresh the widgets more than
  // once.
  EXPECT_GT(bars.representationWidgets, widgets);

  // A new game during a competition shows its status line instead of the game's message.
  bars.competition = true;
  disp->MenuControllerSCR->NewGame();
  harness.StepFrames(3);
  EXPECT_EQ(screen->CurrentFieldSessionMode(), FieldSessionMode::CompetitionPlay);
  // The fake returns this fixed line, so finding it here shows that the shell fetched the text
  // from the seam and handed it back to the message bar.
  EXPECT_EQ(bars.competitionStatus, "Cup 1/3");
}

TEST_F(ShellSceneTest, TutorialHooksSwitchModeAndRepresentation) {
  FakeBarsSeam bars;
  Start();
  struct Case {
    const char* mode;
    GameModeType want;
    FieldSessionMode session;
  };
  // The odd spelling "EdIt" shows that the mode's name is matched without regard to case.
  for (const Case& c : {Case{"EdIt", GameModeType::Hexcreator, FieldSessionMode::Edit},
                        Case{"play", GameModeType::Vezuzazuv, FieldSessionMode::OwnPlay}}) {
    // Taken anew for each mode, so that each switch has to refresh the target bar exactly once.
    const int modes = bars.targetBarModes;
    screen->ApplyTutorialMode(c.mode);
    EXPECT_EQ(disp->GameMode(), c.want) << c.mode;
    EXPECT_EQ(disp->MainState(), MainStateType::InGame);
    EXPECT_EQ(screen->CurrentFieldSessionMode(), c.session);
    EXPECT_EQ(bars.targetBarModes, modes + 1);
  }
  // "7" is refused and "2" is accepted; an accepted code becomes the active one and is also
  // written into the game, which then carries its own representation.
  EXPECT_FALSE(screen->ForceTutorialRepresentation("7"));
  ASSERT_TRUE(screen->ForceTutorialRepresentation("2"));
  EXPECT_EQ(NumberRepresentation::Active().Code(), "2");
  EXPECT_EQ(CurrentGame().r, "2");
}

TEST_F(ShellSceneTest, AReceivedGameWithCellsOffTheFieldIsRefusedBeforeSetUp) {
  Start();
  for (const auto& [json, played] :
       {std::pair{R"({"t":[[4,4,2]],"s":[[3,3,1],[4,3,1],[3,4,3]]})", true},
        std::pair{R"({"t":[[2147483647,0,2]],"s":[[3,3,1]]})", false}}) {
    const Game received = Game::FromJson(json);
    // The game to be played is left with the dispatcher first and the NewGame state set second:
    // the play screen picks it up when it acts on that state.
    disp->PendingPresetGame = received;
    disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
    harness.StepFrames(3);
    // A refused game must not leave the screen waiting. Both cases end InGame, the second one
    // without the received sources.
    ASSERT_EQ(disp->MainState(), MainStateType::InGame) << json;
    EXPECT_EQ(CurrentGame().s == received.s, played) << json;
    // The playable game comes first in the list, so the check that the error is missing from the
    // log is made before the other game causes it.
    EXPECT_EQ(harness.log().Contains(eng::LogLevel::Error, "The received game cannot be played: Cell [2147483647, 0] "
                                                           "lies off the 10 x 12 field."),
              !played)
        << json;
  }
}

TEST(ReceivedBoardActionTest, FirstMatchingRuleWins) {
  Game withSolution;
  withSolution.sol = GameEntries{{1, 1, 2}};
  Game withState;
  withState.st = GameEntries{{1, 1, 2}};
  // Holds a solution and a state together, to show which of the two wins when both rules could
  // match.
  Game both = withSolution;
  both.st = withState.st;
  const Game plain;
  struct Case {
    GameModeType mode;
    const Game* game;
    bool preset, showSolution;
    ReceivedBoardAction want;
  };
  // The rows share a few games and vary mode and flags. A preset with solution and state goes on
  // from the state; with only a solution it is shown read-only; the same solution with neither
  // flag does nothing. The creator gets the solution as editable cells, the tutorial ignores it,
  // and a plain game gives None even with both flags set.
  const Case cases[] = {
      {GameModeType::Vezuzazuv, &withSolution, false, true, ReceivedBoardAction::ShowSolutionReadOnly},
      {GameModeType::Vezuzazuv, &both, true, false, ReceivedBoardAction::ApplyState},
      {GameModeType::Vezuzazuv, &withSolution, true, false, ReceivedBoardAction::ShowSolutionReadOnly},
      {GameModeType::Vezuzazuv, &withSolution, false, false, ReceivedBoardAction::None},
      {GameModeType::Hexcreator, &withSolution, true, true, ReceivedBoardAction::ApplySolutionEditable},
      {GameModeType::Tutorial, &withSolution, true, true, ReceivedBoardAction::None},
      {GameModeType::Vezuzazuv, &plain, true, true, ReceivedBoardAction::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuControllerScript::ResolveReceivedBoardAction(c.mode, *c.game, c.preset, c.showSolution), c.want);
  }
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The win at a phone and a full-HD size: the path blinks under a firework that frames the target,
// and the overlay lies over whole keys only, with New game in the keypad's place.
void ShellSceneTest::CheckTheWinAt(int width, int height) {
  {
    // The size is set before the scene is built, so the board and the keypad are laid out for it
    // from the start. At 160 dpi a pixel is a dp.
    harness.SetScreen(width, height, 160);
    SaveSettings([](GameSettings& s) { s.CurrentGameLevel = 3; });
    Start();
    // A copy, because the old target and path are still needed after the new game has replaced the
    // live one.
    const Game game = CurrentGame();
    PlayToTheWin();
    ASSERT_EQ(disp->MainState(), MainStateType::OuterGame);

    // Some cell of the path carries a blink colour; the target itself is framed, not painted.
    const GameCell target = game.getTarget(0);
    bool painted = false;
    // One coloured cell is enough: in a blink not every cell need be lit in the frame that is
    // looked at.
    for (const GameEntry& cell : *game.sol) painted |= Cell(cell[0], cell[1])->Presentation().HasTemporaryColor();
    EXPECT_TRUE(painted);
    eng::GameObject* firework = harness.Find("EndOfGamePositivEffect");
    ASSERT_TRUE(firework->activeInHierarchy());
    const eng::Vec3 at = eng::Transform::Of(*firework).position();
    const eng::Vec3 targetAt = eng::Transform::Of(*Cell(target.x, target.y)->gameObject()).position();
    // Only x and y have to agree; the depth is left out, since the effect may be drawn in front of
    // the cell.
    EXPECT_NEAR(at.x, targetAt.x, 1e-4);
    EXPECT_NEAR(at.y, targetAt.y, 1e-4);
    // At most the target and the gaps around it: less than two cells across.
    const float cell = eng::Transform::Of(*Cell(target.x, target.y)->gameObject()).lossyScale().x;
    EXPECT_LT(eng::Transform::Of(*firework).lossyScale().x, 2 * cell);

    auto* overlay = harness.FindComponent<EndOfGameOverlayController>("EndOfGameOverlay");
    ASSERT_TRUE(overlay && overlay->IsVisible());
    // One more frame lets the overlay lay out its bar, whose rectangle is read next.
    harness.Step();
    const eng::Rect bar = overlay->BottomBar()->worldRect();
    const float ppu = eng::Camera::main()->pixelsPerUnit();
    for (eng::KeyCode code : {KeyCode::Alpha1, KeyCode::Alpha4, KeyCode::Return, KeyCode::Escape}) {
      const HexaScript* key = screen->ChoiceKey(code);
      ASSERT_NE(key, nullptr);
      const eng::Vec3 centre = eng::Camera::main()->WorldToScreenPoint(eng::Transform::Of(*key->gameObject()).position());
      // Turns the key's height from world units into half its height in pixels: a key 0.8 units
      // high at 60 pixels per unit reaches 24 pixels above and below its centre.
      const float half = eng::Transform::Of(*key->gameObject()).lossyScale().y * ppu / 2;
      // Together the two checks say that the bar covers each key from its lower to its upper edge,
      // with half a pixel allowed for rounding. A bar ending inside a key would show a cut key.
      EXPECT_GE(bar.yMax() + 0.5f, centre.y + half) << static_cast<int>(code) << " at " << width;
      EXPECT_LE(bar.yMin() - 0.5f, centre.y - half) << static_cast<int>(code) << " at " << width;
    }
    // The board above stays clear.
    const eng::Vec3 targetOnScreen = eng::Camera::main()->WorldToScreenPoint(targetAt);
    EXPECT_GT(targetOnScreen.y, bar.yMax());

    // Escape stays with the overlay, whose first focus is New game.
    input.script().Press(KeyCode::Escape);
    harness.StepFrames(3);
    EXPECT_TRUE(overlay->IsVisible());
    EXPECT_EQ(disp->MainState(), MainStateType::OuterGame);
    // The overlay must still own the keyboard after the Escape; otherwise the next key would go to
    // the board beneath.
    EXPECT_TRUE(KolvuDialogInputHub::HasActiveScope());

    harness.StepFrames(9);
    // Draws the engine's current draw list into an image without a window. The width in the file
    // name keeps the pictures of the two sizes apart.
    eng::HeadlessBackend backend({width, height, 0});
    EXPECT_TRUE(eng::WritePNG(backend.Capture(harness.engine().drawList()),
                              qm::testing::ScreenshotPath("quelmira_win_" + std::to_string(width) + ".png")));

    // Turned sideways while open, the bar follows the new column, centred on the wider screen.
    EXPECT_NEAR(overlay->BottomBar()->worldRect().xMin(), 0, 0.5f);
    // Width and height trade places while the overlay is open, so 540 x 960 becomes 960 x 540.
    harness.SetScreen(height, width, 160);
    harness.StepFrames(2);
    const eng::Rect sideways = overlay->BottomBar()->worldRect();
    EXPECT_GT(sideways.xMin(), 1);
    // The new screen is as wide as the old one was high. A centred bar has equal margins, so its
    // two edges add up to that width: from 330 to 630 on a screen of 960, for example.
    EXPECT_NEAR(sideways.xMin() + sideways.xMax(), static_cast<float>(height), 1);

    overlay->NewGameButton()->onClick.Emit();
    harness.StepFrames(3);
    EXPECT_EQ(disp->MainState(), MainStateType::InGame);
    EXPECT_FALSE(firework->activeInHierarchy());
    for (const GameEntry& c : *game.sol) {
      // The new board is laid out for the turned screen, so a position of the old path without a
      // cell there is passed over.
      if (HexaScript* left = Cell(c[0], c[1])) {
        // The blink must end with the won game: a colour left on a cell would mark a path in the
        // next game.
        EXPECT_FALSE(left->Presentation().HasTemporaryColor());
      }
    }
  }
}

TEST_F(ShellSceneTest, AWonGameBlinksItsPathAndTheOverlayCutsNoKeyOnAPhone) { CheckTheWinAt(540, 960); }
TEST_F(ShellSceneTest, AWonGameBlinksItsPathAndTheOverlayCutsNoKeyInFullHd) { CheckTheWinAt(1080, 1920); }
// The library panel as the menu sees it: it keeps what the menu hands over and saves into and
// loads from the user's saved-games tree the way the panel's buttons do.
class FakeLibraryPanel final : public RecordsServices {
 public:
  // Takes the place of the real panel for as long as the object lives, and empties the place again
  // in the destructor.
  FakeLibraryPanel() { Install(this); }
  ~FakeLibraryPanel() override { Install(nullptr); }

  bool IsPanelOpen() const override { return open; }
  // The request is moved in whole, because its callbacks are how the fake later saves and loads; a
  // new opening replaces the one before.
  void OpenPanel(DispatcherScript&, UserGamesPanelRequest r) override {
    request = std::move(r);
    open = true;
  }
  // Only the flag goes down. The last request stays readable, so a test can still look at what the
  // menu had offered.
  void ClosePanel() override { open = false; }

  // Asks the menu for the game's text in the wanted kind. No text means that the game cannot be
  // saved in this kind now: nothing is stored and the result is false.
  bool Save(StringStore& store, const std::string& path, GameSaveKind kind) {
    const std::optional<std::string> text = request.saveText(kind, std::nullopt, true);
    if (!text) return false;
    store.Save(path, *text);
    return true;
  }
  // Returns nothing because ASSERT_TRUE may be used only in a void function. The parsed game goes
  // back through the menu's callback, so the loading rules of the menu are run and not bypassed.
  void Load(const StringStore& store, const std::string& path) {
    const std::optional<std::string> text = store.Load(path);
    ASSERT_TRUE(text.has_value());
    request.onGameLoaded(Game::FromJson(*text), path);
  }

  UserGamesPanelRequest request;
  bool open = false;
};

// The fake panel is a member, so it is installed before the test body calls Start and stays in
// place until the test is over.
class MenuSceneTest : public ShellSceneTest {
 protected:
  MenuControllerScript& Menu() const { return *disp->MenuControllerSCR; }
  void OpenMenu() {
    disp->ShowOnly(disp->MenuControllerGO);
    harness.StepFrames(1);
  }
  void PressKey(KeyCode key) {
    input.script().Press(key);
    harness.StepFrames(2);
  }
  // Asks the screen's own switch, which is what ShowOnly sets, so no frame has to pass before the
  // answer is right.
  bool MenuShown() const { return disp->MenuControllerGO->activeSelf(); }
  // Every cell's text and state, row by row.
  std::vector<std::pair<std::string, HexaState>> Board() const {
    std::vector<std::pair<std::string, HexaState>> cells;
    const auto* grid = screen->PlayFieldScript()->HpArr();
    // The cells come in a fixed order, x outside and y inside, so two results can be compared
    // whole to tell whether two boards are alike.
    for (int x = 0; x < grid->GetColumnCount(); ++x) {
      for (int y = 0; y < grid->GetRowCount(x); ++y) cells.emplace_back(Cell(x, y)->Text(), Cell(x, y)->MyState());
    }
    return cells;
  }
  // The first solution cell that is not a source, i.e. one the player can fill.
  GameEntry FirstPlayerCell() const {
    for (const GameEntry& e : *CurrentGame().sol) {
      // Sources can be part of the solution but do not take a typed value, so they are skipped.
      if (Cell(e[0], e[1])->MyState() != HexaState::Source) return e;
    }
    // Reached only if the whole solution consists of sources. The solution must exist and hold at
    // least one entry.
    return CurrentGame().sol->front();
  }

  FakeLibraryPanel panel;
};

TEST_F(MenuSceneTest, NewGameAndBackFromTheButtonsAndTheKeyboard) {
  Start();
  // A copy to compare with: Escape must leave the game equal to it, New game must not.
  const Game first = CurrentGame();
  OpenMenu();
  EXPECT_TRUE(Menu().BackButton()->interactable());
  // Escape goes back to the untouched game.
  PressKey(KeyCode::Escape);
  EXPECT_FALSE(MenuShown());
  EXPECT_TRUE(disp->GameControllerGO->activeSelf());
  EXPECT_EQ(CurrentGame(), first);
  // Return on the first focus, New game, starts another game.
  OpenMenu();
  // No button is tapped or focused first, so Return can only work if the menu puts its focus on
  // New game when it opens.
  PressKey(KeyCode::Return);
  harness.StepFrames(2);
  EXPECT_FALSE(MenuShown());
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  EXPECT_NE(CurrentGame(), first);
}

TEST_F(MenuSceneTest, AfterAWinNeitherBackNorEscapeReturnsToTheFrozenBoard) {
  SaveSettings([](GameSettings& s) { s.CurrentGameLevel = 3; });
  Start();
  Win(CurrentGame());
  ASSERT_EQ(disp->MainState(), MainStateType::OuterGame);
  OpenMenu();
  // Both buttons are switched off: the won board takes no more moves, and its solution is already
  // on it.
  EXPECT_FALSE(Menu().BackButton()->interactable());
  EXPECT_FALSE(Menu().ShowSolutionButton()->interactable());
  PressKey(KeyCode::Escape);
  EXPECT_TRUE(MenuShown());
  // Called directly, past the disabled button, so the method must refuse by itself as well.
  Menu().BackToGame();
  EXPECT_TRUE(MenuShown());
  // The won game is offered to the library with its solution.
  Menu().ManageGames();
  EXPECT_EQ(panel.request.options.defaultKind, GameSaveKind::WithSolution);
  EXPECT_TRUE(GameSaveKindSupport::HasSolution(&CurrentGame()));
  // The state of a won game is not on offer, and the save below is refused too. The two answers
  // have to agree, or the panel would offer a choice that then fails.
  EXPECT_FALSE(panel.request.options.canSelectCurrentGame(GameSaveKind::WithState));
  StringStore& store = disp->MyUserConf->MyUserGames;
  EXPECT_FALSE(panel.Save(store, "won_state", GameSaveKind::WithState));
  ASSERT_TRUE(panel.Save(store, "won", GameSaveKind::WithSolution));
  // Read back from the store and parsed, so the solution must have gone into the saved text and
  // not only stayed in the live game.
  EXPECT_TRUE(Game::FromJson(*store.Load("won")).sol.has_value());
  Menu().NewGameButton()->onClick.Emit();
  harness.StepFrames(3);
  EXPECT_FALSE(MenuShown());
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  // Loaded again, a solved game opens read-only with its solution shown.
  Menu().ManageGames();
  panel.Load(store, "won");
  harness.StepFrames(3);
  EXPECT_TRUE(Logic().IsShowSolutionMode());
}

TEST_F(MenuSceneTest, ShowsTheSolutionReadOnlyAndANewGameHidesItAgain) {
  Start();
  const GameEntry cell = FirstPlayerCell();
  // One more than the right value, so the cell holds a wrong number that showing the solution has
  // to overwrite.
  Enter(cell[0], cell[1], cell[2] + 1);
  OpenMenu();
  ASSERT_TRUE(Menu().ShowSolutionButton()->interactable());
  Menu().ShowSolutionButton()->onClick.Emit();
  harness.StepFrames(2);
  EXPECT_FALSE(MenuShown());
  EXPECT_TRUE(Logic().IsShowSolutionMode());
  // The expected text goes through the active representation, because the cells show formatted
  // values and not the plain numbers.
  for (const GameEntry& e : *CurrentGame().sol) {
    EXPECT_EQ(Cell(e[0], e[1])->Text(), NumberRepresentation::Active().Format(e[2]));
  }
  // Read-only: a typed value does not land.
  Enter(cell[0], cell[1], cell[2] + 1);
  EXPECT_EQ(Cell(cell[0], cell[1])->Text(), NumberRepresentation::Active().Format(cell[2]));
  OpenMenu();
  // With the solution on the board there is nothing more to show; the button comes back with the
  // next new game.
  EXPECT_FALSE(Menu().ShowSolutionButton()->interactable());
  Menu().NewGame();
  harness.StepFrames(3);
  EXPECT_FALSE(Logic().IsShowSolutionMode());
  OpenMenu();
  EXPECT_TRUE(Menu().ShowSolutionButton()->interactable());
}

TEST_F(MenuSceneTest, TheLibraryOpensForTheCurrentGameAndEveryReturnToTheGameClosesIt) {
  Start();
  Menu().ManageGames();
  EXPECT_TRUE(panel.IsPanelOpen());
  EXPECT_EQ(panel.request.defaultName.size(), 15u);  // yyyyMMdd_HHmmss
  // A running game without a solution of its own and without a move offers only the task: the
  // solution is not reached yet and there is no state to keep.
  EXPECT_EQ(panel.request.options.defaultKind, GameSaveKind::TaskOnly);
  EXPECT_TRUE(panel.request.canSaveCurrentGame());
  EXPECT_TRUE(panel.request.options.canSelectCurrentGame(GameSaveKind::TaskOnly));
  EXPECT_FALSE(panel.request.options.canSelectCurrentGame(GameSaveKind::WithSolution));
  EXPECT_FALSE(panel.request.options.canSelectCurrentGame(GameSaveKind::WithState));
  OpenMenu();
  Menu().BackToGame();
  // A panel left open over the board would go on offering to save a game that is already being
  // played again; NewGame below must close it as well.
  EXPECT_FALSE(panel.IsPanelOpen());
  Menu().ManageGames();
  Menu().NewGame();
  EXPECT_FALSE(panel.IsPanelOpen());
}

TEST_F(MenuSceneTest, AHalfPlayedGameSavedIntoTheTreeComesBackCellForCell) {
  Start();
  const GameEntry cell = FirstPlayerCell();
  // One right value makes the board differ from the bare task, so there is a state to save but
  // still no finished solution.
  Enter(cell[0], cell[1], cell[2]);
  const auto board = Board();
  const Game played = CurrentGame();
  StringStore& store = disp->MyUserConf->MyUserGames;
  Menu().ManageGames();
  EXPECT_FALSE(panel.Save(store, "Tavrimel/mine/done", GameSaveKind::WithSolution));  // not solved yet
  ASSERT_TRUE(panel.Save(store, "Tavrimel/mine/half", GameSaveKind::WithState));

  Menu().NewGame();
  harness.StepFrames(3);
  // If the new game happened to look the same, the comparison after the loading would prove
  // nothing.
  ASSERT_NE(Board(), board);

  Menu().ManageGames();
  panel.Load(store, "Tavrimel/mine/half");
  harness.StepFrames(3);
  EXPECT_FALSE(panel.IsPanelOpen());
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  EXPECT_EQ(CurrentGame().s, played.s);
  // Texts and cell states both have to match, so a source that came back as an ordinary cell would
  // be noticed.
  EXPECT_EQ(Board(), board);
  EXPECT_FALSE(Logic().IsShowSolutionMode());
}

TEST_F(MenuSceneTest, ACreatorGameIsBuiltSavedAndPlayedBackAsAPlayer) {
  Start();
  OpenMenu();
  // The button names the mode it leads to, not the one in use: "to creator" for the player, "to
  // player" once the creator is open.
  EXPECT_EQ(Menu().CreatorPlayerButton()->GetComponentInChildren<eng::UiText>()->text(),
            HexLocalization::Get("menu.to_creator"));
  Menu().CreatorPlayerButton()->onClick.Emit();
  harness.StepFrames(3);
  ASSERT_EQ(disp->GameMode(), GameModeType::Hexcreator);
  EXPECT_FALSE(MenuShown());
  EXPECT_EQ(screen->CurrentFieldSessionMode(), FieldSessionMode::Edit);
  for (const auto& [text, state] : Board()) EXPECT_TRUE(text.empty()) << text;

  // Sources 2 and 3 side by side, their sum 5 as the target next to them.
  const auto mark = [&](int x, int y, int value, KeyCode key) {
    // Three steps for each cell: the value is typed and committed, the cell is tapped again to get
    // the focus back, then S or T changes its kind and Return confirms. The second tap is needed
    // because committing has ended the input at the cell.
    Enter(x, y, value);
    Tap(Cell(x, y));
    TapKey(key);
    TapKey(KeyCode::Return);
  };
  mark(0, 0, 2, KeyCode::S);
  mark(1, 0, 3, KeyCode::S);
  mark(2, 0, 5, KeyCode::T);
  EXPECT_EQ(Cell(0, 0)->MyState(), HexaState::Source);
  EXPECT_EQ(Cell(2, 0)->MyState(), HexaState::Target);

  StringStore& store = disp->MyUserConf->MyUserGames;
  Menu().ManageGames();
  ASSERT_TRUE(panel.Save(store, "Tavrimel/made", GameSaveKind::TaskOnly));
  const Game saved = Game::FromJson(*store.Load("Tavrimel/made"));
  EXPECT_EQ(saved.s.size(), 2u);
  EXPECT_EQ(saved.t.size(), 1u);
  // Saving also leaves the built game as the selected one of the working list, with the same
  // sources as the stored text.
  EXPECT_EQ(disp->GameListWorking.GetSelected()->s, saved.s);

  OpenMenu();
  // A game being built has no solution to reveal, so the button is off in the creator.
  EXPECT_FALSE(Menu().ShowSolutionButton()->interactable());
  EXPECT_EQ(Menu().CreatorPlayerButton()->GetComponentInChildren<eng::UiText>()->text(),
            HexLocalization::Get("menu.to_player"));
  Menu().ToCreatorPlayer();
  harness.StepFrames(3);
  ASSERT_EQ(disp->GameMode(), GameModeType::Vezuzazuv);

  Menu().ManageGames();
  panel.Load(store, "Tavrimel/made");
  harness.StepFrames(3);
  ASSERT_EQ(disp->MainState(), MainStateType::InGame);
  // The mode is left as it was: a game loaded by the player stays a player's game, although the
  // creator made it.
  EXPECT_EQ(disp->GameMode(), GameModeType::Vezuzazuv);
  EXPECT_EQ(Cell(0, 0)->MyState(), HexaState::Source);
  EXPECT_EQ(Cell(0, 0)->Text(), "2");
  // The player reaches the target the creator set.
  Enter(2, 0, 5);
  // The 5 at (2, 0) is the sum of the sources 2 at (0, 0) and 3 at (1, 0), so this single entry
  // reaches the only target and wins.
  EXPECT_EQ(disp->MainState(), MainStateType::OuterGame);
}

TEST_F(MenuSceneTest, OutOfTheTutorialNewGameIsAPlayerGameAndTheSwitchGoesToTheCreator) {
  Start();
  OpenMenu();
  Menu().TutorialButton()->onClick.Emit();
  harness.StepFrames(3);
  ASSERT_EQ(disp->GameMode(), GameModeType::Tutorial);
  EXPECT_FALSE(MenuShown());
  // The tutorial's board is not the player's own game, so it can neither be saved nor have its
  // solution shown.
  EXPECT_FALSE(Menu().CanSaveCurrentGame());
  EXPECT_FALSE(Menu().EvaluateCanShowSolution());
  Menu().NewGame();
  harness.StepFrames(3);
  // New game must not start the tutorial over again; the player's mode comes back with it.
  EXPECT_EQ(disp->GameMode(), GameModeType::Vezuzazuv);
  Menu().OnTutorialClicked();
  harness.StepFrames(3);
  Menu().ToCreatorPlayer();
  harness.StepFrames(3);
  // From the tutorial the switch leads to the creator, as it does from the player's mode; it does
  // not fall back to the player first.
  EXPECT_EQ(disp->GameMode(), GameModeType::Hexcreator);
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
}

// Pictures of the open menu for review by eye, in both themes and in a portrait and a landscape
// window.
TEST_F(MenuSceneTest, MenuScreenshots) {
  Start();
  for (const char* theme : {"classic", "dark"}) {
    KolvuUiStyleProvider::ApplyStyleCode(theme);
    // The code alone sets the style; this call brings it to the screens that already exist, since
    // the scene is not built again for each theme.
    KolvuUiStyleProvider::ApplyAndRefresh();
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1600, 900}}) {
      // Set anew for each picture, density included, because capturing with a backend of density 0
      // leaves the harness without one.
      harness.SetScreen(w, h, 160);
      OpenMenu();
      harness.StepFrames(30);  // colour fades settle
      eng::HeadlessBackend backend({w, h, 0});
      const eng::Image shot = backend.Capture(harness.engine().drawList());
      const std::string name = "quelmira_menu_" + std::string(theme) + "_" + std::to_string(w) + "x" +
                               std::to_string(h) + ".png";
      ASSERT_TRUE(eng::WritePNG(shot, qm::testing::ScreenshotPath(name)));
      // The first button is lit: the menu really is drawn over the whole window.
      EXPECT_TRUE(Menu().NewGameButton()->IsActive());
    }
  }
  // The style is held outside the fixture, so the default is put back for the tests that run after
  // this one.
  KolvuUiStyleProvider::ApplyStyleCode("classic");
}

TEST(MenuRulesTest, ShowSolutionSavesAndLoadsFollowTheModeAndState) {
  using M = MenuControllerScript;
  // The one combination that allows it: a player's generated game, still running, with a solution
  // that is not shown yet. Each row below changes a single part of it, and that part alone must
  // turn the answer to false.
  EXPECT_TRUE(M::CanShowSolution(GameModeType::Vezuzazuv, FieldSessionMode::GeneratedPlay, MainStateType::InGame, true,
                                 false));
  for (auto [mode, session, state, has, shown] :
       {std::tuple{GameModeType::Hexcreator, FieldSessionMode::GeneratedPlay, MainStateType::InGame, true, false},
        {GameModeType::Tutorial, FieldSessionMode::GeneratedPlay, MainStateType::InGame, true, false},
        {GameModeType::Vezuzazuv, FieldSessionMode::OwnPlay, MainStateType::InGame, true, false},
        {GameModeType::Vezuzazuv, FieldSessionMode::CompetitionPlay, MainStateType::InGame, true, false},
        {GameModeType::Vezuzazuv, FieldSessionMode::GeneratedPlay, MainStateType::OuterGame, true, false},
        {GameModeType::Vezuzazuv, FieldSessionMode::GeneratedPlay, MainStateType::InGame, false, false},
        {GameModeType::Vezuzazuv, FieldSessionMode::GeneratedPlay, MainStateType::InGame, true, true}}) {
    EXPECT_FALSE(M::CanShowSolution(mode, session, state, has, shown));
  }
  // Either a won game or a true second argument gives WithSolution; only when both are absent is
  // the task alone proposed.
  EXPECT_EQ(M::DefaultSaveKind(MainStateType::OuterGame, false), GameSaveKind::WithSolution);
  EXPECT_EQ(M::DefaultSaveKind(MainStateType::InGame, true), GameSaveKind::WithSolution);
  EXPECT_EQ(M::DefaultSaveKind(MainStateType::InGame, false), GameSaveKind::TaskOnly);
  // The tutorial cannot take a loaded game, so the game opens in the player's mode; the creator
  // keeps its own.
  EXPECT_EQ(M::ResolveLoadGameMode(GameModeType::Tutorial), GameModeType::Vezuzazuv);
  EXPECT_EQ(M::ResolveLoadGameMode(GameModeType::Hexcreator), GameModeType::Hexcreator);

  // A loaded game with a solution and state loses the solution and goes on from the state.
  Game both;
  both.sol = GameEntries{{1, 1, 4}};
  both.st = GameEntries{{1, 1, 4}};
  EXPECT_FALSE(M::ShouldEnterShowSolutionAfterLoad(GameModeType::Vezuzazuv, both));
  M::ApplyLoadedGameForPlayMode(GameModeType::Vezuzazuv, both);
  // The solution has to go before play begins, otherwise a half-played game would open with its
  // answer showing. A game with a solution and no state, just below, keeps it and opens read-only.
  EXPECT_FALSE(both.sol.has_value());
  Game solved;
  solved.sol = GameEntries{{1, 1, 4}};
  EXPECT_TRUE(M::ShouldEnterShowSolutionAfterLoad(GameModeType::Vezuzazuv, solved));
  M::ApplyLoadedGameForPlayMode(GameModeType::Vezuzazuv, solved);
  EXPECT_TRUE(solved.sol.has_value());
  // The same game in the creator is not shown read-only, because there its cells are meant to be
  // edited.
  EXPECT_FALSE(M::ShouldEnterShowSolutionAfterLoad(GameModeType::Hexcreator, solved));
}


// Two views of the settings matter here. Live is what the controls change at once; Stored is
// parsed from the saved text and changes only through Save. The tests compare the two to tell an
// applied change from a kept one.
class SettingsSceneTest : public ShellSceneTest {
 protected:
  using Field = SettingsControllerScript::ValueField;

  SettingsControllerScript& Settings() const { return *disp->SettingsControllerSCR; }
  GameSettings& Live() const { return *disp->MyUserConf->MyGameSettings; }
  bool SettingsShown() const { return disp->SettingsControllerGO->activeSelf(); }
  void OpenSettings() {
    disp->ShowOnly(disp->SettingsControllerGO);
    harness.StepFrames(2);
  }
  static std::string StoredText() { return eng::PlayerPrefs::GetString(UserConf::GAME_SETTINGS_KEY); }
  // Parsed afresh at each call, so the result is what the store holds now and not a remembered
  // copy.
  static GameSettingsPlayerPrefs Stored() { return GameSettingsPlayerPrefs::FromJson(StoredText()); }
  static int32_t SettingOfField(const GameSettingsPlayerPrefs& p, Field field) {
    // The enum value is used as the index, so this list must keep the order of ValueField: minimum
    // and maximum source, then minimum and maximum target.
    const int32_t values[] = {p.MinSourceValue, p.MaxSourceValue, p.MinTargetValue, p.MaxTargetValue};
    return values[field];
  }
  // Typed into a bound's field and left, as the player does.
  void Type(Field field, const std::string& text) {
    eng::InputField* input = Settings().ValueInput(field);
    input->SetText(text);
    // Setting the text alone is not enough: the bound is checked and taken over when the field is
    // left, which this signal stands for.
    input->onEndEdit.Emit(text);
    harness.StepFrames(1);
  }
  void Press(KeyCode key) {
    input.script().Press(key);
    harness.StepFrames(2);
  }
  static std::string ButtonText(const eng::Button* button) {
    return button->GetComponentInChildren<eng::UiText>(true)->text();
  }
  // Picks a set in the number-set dialog: the kind, then the parameters' option indices.
  void PickNumberSet(int kindIndex, std::initializer_list<int> params) {
    Settings().NumberSetButton()->onClick.Emit();
    NumberSetConfiguratorPresenter* dialog = Settings().NumberSetConfigurator();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsShown());
    // The kind is chosen first, because it decides which parameter lists are in use; the indices
    // are set afterwards.
    dialog->KindDropdown()->SetValue(kindIndex);
    int which = 1;
    // Parameter lists are counted from 1. For a cyclic group the index is the modulus less 2, so
    // index 5 gives Z7 and the indices 0, 1, 3 give Z2+Z3+Z5.
    for (int index : params) dialog->ParamDropdown(which++)->SetValue(index);
    dialog->ApplyButton()->onClick.Emit();
    harness.StepFrames(1);
  }
  // A first start, up to the language list.
  eng::GameObject* StartUntilTheLanguageIsAsked() {
    // Removes the mark that a language has been chosen, so the start-up treats this as a first
    // run.
    eng::PlayerPrefs::DeleteKey(FirstRunLanguageService::SelectedKey);
    disp = BuildShellScene();
    eng::GameObject* list = nullptr;
    // Stops as soon as the list is visible. At the frame limit the result may be null or still
    // hidden, so callers check both.
    for (int i = 0; i < kStartupFrameLimit && !(list && list->activeInHierarchy()); ++i) {
      harness.Step();
      list = harness.Find("LanguageSelectionRoot");
    }
    return list;
  }
  void Shot(const std::string& name, int width, int height) {
    // Gives fades and layout time to settle before the picture is taken.
    harness.StepFrames(30);
    {
      eng::HeadlessBackend backend({width, height, 0});
      ASSERT_TRUE(eng::WritePNG(backend.Capture(harness.engine().drawList()), qm::testing::ScreenshotPath(name)));
    }
    // The backend leaves the density unknown; the next pictures keep the one they were laid out at.
    harness.SetScreen(width, height, 160);
  }
};

TEST_F(SettingsSceneTest, EverySettingIsSavedAppliedAtTheNextNewGameAndKeptForTheNextStart) {
  Start();
  OpenSettings();
  SettingsControllerScript& s = Settings();
  // Nothing has been changed yet, so there is nothing to save.
  EXPECT_FALSE(s.SaveButton()->IsInteractable());
  s.LanguageDropdown()->SetValue(1);
  // The new language relabels every screen at once.
  EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "de");
  EXPECT_EQ(ButtonText(s.SaveButton()), HexLocalization::Get("settings.save_changes"));
  EXPECT_EQ(ButtonText(disp->MenuControllerSCR->NewGameButton()), HexLocalization::Get("menu.new_game"));
  EXPECT_NE(ButtonText(s.SaveButton()), "Save");
  s.BackgroundMusicVolumeSlider()->SetValue(42);
  s.SoundEffectsVolumeSlider()->SetValue(7);
  // Lists are counted from 0 while levels start at 1, so index 4 is stored as level 5. The other
  // lists are checked in the same way: the index is set here, and the value it stands for is read
  // back from the store.
  s.GameLevelDropdown()->SetValue(4);
  s.NumberRepresentationDropdown()->SetValue(1);
  s.HighlightDisabledCellsDropdown()->SetValue(1);
  s.RequireTargetNumberDropdown()->SetValue(2);
  s.BaselessCellsDropdown()->SetValue(2);
  s.ContradictingCellsDropdown()->SetValue(0);
  s.ShareFormatDropdown()->SetValue(1);
  Type(Field::MinSource, "1");
  // The blanks around the 9 are meant: they must be ignored, and 9 is what is stored.
  Type(Field::MaxSource, " 9 ");
  Type(Field::MinTarget, "2");
  Type(Field::MaxTarget, "60");
  // An empty field keeps the value it had and is no error.
  Type(Field::MaxTarget, "");
  EXPECT_EQ(Live().MaxTargetValue, 60);
  EXPECT_EQ(s.ValueFieldMessage(Field::MaxTarget), "");
  // The volume is heard while the slider moves, so the live value follows before Save is pressed.
  EXPECT_EQ(Live().BackgroundMusicVolumePercent, 42);
  ASSERT_TRUE(s.SaveButton()->IsInteractable());
  s.SaveButton()->onClick.Emit();
  harness.StepFrames(2);
  EXPECT_FALSE(SettingsShown());
  EXPECT_TRUE(disp->GameControllerGO->activeSelf());

  // What the next start reads.
  GameSettings restarted;
  // Put into a fresh settings object, as a new start would do, so that no value can come from the
  // live settings by accident.
  Stored().ApplyTo(restarted);
  EXPECT_EQ(restarted.LanguageCode, "de");
  EXPECT_EQ(restarted.BackgroundMusicVolumePercent, 42);
  EXPECT_EQ(restarted.SoundEffectsVolumePercent, 7);
  EXPECT_EQ(restarted.CurrentGameLevel, 5);
  EXPECT_EQ(restarted.NumberRepresentation, NumberRepresentationPreference::Base2);
  EXPECT_FALSE(restarted.HighlightDisabledCells);
  EXPECT_EQ(restarted.TargetingMode, TargetingMode::ValueOnly);
  EXPECT_EQ(restarted.BaselessCellTreatment, BaselessCellTreatment::Error);
  EXPECT_EQ(restarted.ContradictingCellTreatment, ContradictingCellTreatment::Disable);
  EXPECT_EQ(restarted.ShareFormat, GameShareFormat::Base64Url);
  EXPECT_EQ(std::tie(restarted.MinSourceValue, restarted.MaxSourceValue, restarted.MinTargetValue, restarted.MaxTargetValue),
            std::make_tuple(1, 9, 2, 60));

  // The running game is untouched; the next one is built with the new settings.
  disp->MenuControllerSCR->NewGame();
  harness.StepFrames(3);
  ASSERT_EQ(disp->MainState(), MainStateType::InGame);
  // The representation changed in the form takes effect only now, with the new game, and then the
  // whole game is played in binary.
  EXPECT_EQ(NumberRepresentation::Active().Code(), "2");
  for (const GameEntry& source : CurrentGame().s) {
    EXPECT_GE(source[2], 1);
    EXPECT_LE(source[2], 9);
  }
  EXPECT_EQ(screen->ChoiceKey(KeyCode::Alpha1)->Text(), "1");
  // Winning shows that typing, checking and the keypad all follow the new representation, not only
  // the display.
  PlayToTheWin();
  EXPECT_EQ(disp->MainState(), MainStateType::OuterGame);
}

// A bound the game could not use as typed keeps Save from storing anything and says why under its
// field, in the language in use; once corrected, Save goes through.
TEST_F(SettingsSceneTest, BoundsOutsideTheirRangeOrAMinimumAboveItsMaximumAreRefusedWithAMessage) {
  using Format = std::function<std::string()>;
  // Gives back a function and not a text, because the message has to be composed in the language
  // in use at the moment of comparison, and each case switches the language halfway. The limits
  // are captured by value, as the lambda outlives the call.
  const auto range = [](int lo, int hi) -> Format {
    return [=] { return HexLocalization::Format("settings.error.out_of_range", {"min", std::to_string(lo), "max", std::to_string(hi)}); };
  };
  const auto aboveMax = [](int max) -> Format {
    return [=] { return HexLocalization::Format("settings.error.min_above_max", {"max", std::to_string(max)}); };
  };
  struct Case {
    int integerIndex;      // "Z", "N", "N+0" in the number-set dialog
    int representation;    // index in the representation dropdown
    Field field;
    const char* text;
    Format message;
    const char* fixed;
  };
  // The rows depend on their order, since each one saves its corrected value. The last row expects
  // a maximum of 31 because the row before stored 31 as the maximum target; 500 is within the
  // number range but above that 31.
  const Case cases[] = {
      // In N both minimums must be at least 1; the source one is raised first.
      {1, 0, Field::MinTarget, "0", range(1, 999999), "1"},
      {2, 0, Field::MinTarget, "-1", range(0, 999999), "0"},
      {0, 0, Field::MaxSource, "0", range(1, 999999), "5"},
      {0, 0, Field::MaxTarget, "99999999999", range(-99999, 999999), "99"},
      {0, 0, Field::MinSource, "-100000", range(-99999, 999999), "-3"},
      {0, 2, Field::MaxTarget, "40", range(-32, 31), "31"},
      {0, 0, Field::MinTarget, "500", aboveMax(31), "5"},
  };
  Start();
  for (const Case& c : cases) {
    // Taken before the form opens, so the refused Save can be shown to have left the stored text
    // exactly as it was.
    const std::string storedBefore = StoredText();
    OpenSettings();
    SettingsControllerScript& s = Settings();
    PickNumberSet(0, {c.integerIndex});
    s.NumberRepresentationDropdown()->SetValue(c.representation);
    if (c.integerIndex == 1) {
      // Switching to N is enough to refuse the minimum source the form already had, with nothing
      // typed. It is raised to 1 first, or it would go on blocking Save after the field under test
      // has been corrected.
      EXPECT_EQ(s.ValueFieldMessage(Field::MinSource), range(1, 999999)());
      Type(Field::MinSource, "1");
    }
    Type(c.field, c.text);
    EXPECT_EQ(s.ValueFieldMessage(c.field), c.message()) << c.text;
    // The click is sent straight to the handler, so the refusal must come from the saving itself
    // and not just from a greyed button.
    s.SaveButton()->onClick.Emit();
    harness.StepFrames(1);
    EXPECT_TRUE(SettingsShown()) << c.text;
    EXPECT_EQ(StoredText(), storedBefore) << c.text;
    // The message follows a language switch.
    const std::string before = s.ValueFieldMessage(c.field);
    // Picks German when Russian is in use and Russian otherwise, so the language really changes in
    // each round; the saved choice carries over into the next one.
    s.LanguageDropdown()->SetValue(HexLocalization::CurrentLanguageCode() == "ru" ? 1 : 3);
    EXPECT_EQ(s.ValueFieldMessage(c.field), c.message()) << c.text;
    // Matching the new wording is not enough: the text must also differ from the old one, or an
    // unchanged message could pass.
    EXPECT_NE(s.ValueFieldMessage(c.field), before) << c.text;
    Type(c.field, c.fixed);
    EXPECT_EQ(s.ValueFieldMessage(c.field), "") << c.fixed;
    s.SaveButton()->onClick.Emit();
    harness.StepFrames(1);
    EXPECT_FALSE(SettingsShown()) << c.fixed;
    // Read from the store, so the corrected value must have been saved and not only accepted by
    // the form.
    EXPECT_EQ(SettingOfField(Stored(), c.field), std::stoi(c.fixed));
  }
  // Every refused range still made a game: the last settings build one.
  disp->MenuControllerSCR->NewGame();
  harness.StepFrames(3);
  EXPECT_EQ(disp->MainState(), MainStateType::InGame);
  EXPECT_TRUE(screen->LastGenerationFailure().empty());
}

TEST_F(SettingsSceneTest, AScreenTurnedWhileTheSettingsAreOpenSpacesTheRowsForTheNewSize) {
  Start();
  harness.SetScreen(540, 960, 160);
  OpenSettings();
  // Read anew at each call, because the value is expected to change while the same form stays
  // open.
  const auto spacing = [&] { return Settings().ScrollContent()->GetComponent<eng::VerticalLayoutGroup>()->spacing(); };
  const float before = spacing();
  harness.SetScreen(1600, 900, 160);
  harness.StepFrames(2);
  EXPECT_NE(spacing(), before);
  // Beyond being different, the spacing must be the one the layout rules give for the current
  // proportions of the screen.
  EXPECT_FLOAT_EQ(spacing(), DialogLayoutMetrics::Compute(MinimalYXRatioPercentOf(disp)).Spacing);
}

TEST_F(SettingsSceneTest, CancelEscapeAndLeavingThroughTheUpperMenuPutTheOpeningValuesBack) {
  Start();
  const std::string storedBefore = StoredText();
  // A snapshot by value of the settings as the form finds them. The live object itself would
  // change along with the form and could not serve for comparison.
  const GameSettingsPlayerPrefs opening = GameSettingsPlayerPrefs::FromGameSettings(Live());
  const auto changeEverything = [&] {
    SettingsControllerScript& s = Settings();
    s.LanguageDropdown()->SetValue(3);
    s.BackgroundMusicVolumeSlider()->SetValue(10);
    s.GameLevelDropdown()->SetValue(6);
    PickNumberSet(1, {5});
    Type(Field::MinSource, "3");
    // These checks show that the changes really were live before they are taken back; otherwise
    // the comparison with the opening values would pass without any restoring.
    EXPECT_EQ(Live().NumberSetCode, "Z7");
    EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "ru");
    EXPECT_TRUE(s.SaveButton()->IsInteractable());
  };
  const auto expectOpening = [&](const char* how) {
    EXPECT_FALSE(SettingsShown()) << how;
    const GameSettingsPlayerPrefs now = GameSettingsPlayerPrefs::FromGameSettings(Live());
    EXPECT_TRUE(now.Matches(&opening)) << how << " " << now.ToJson();
    EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "en") << how;
    EXPECT_EQ(ButtonText(disp->MenuControllerSCR->NewGameButton()), "New game") << how;
    // The stored text must be identical as well: restoring may not write anything.
    EXPECT_EQ(StoredText(), storedBefore) << how;
  };

  OpenSettings();
  changeEverything();
  Settings().CancelButton()->onClick.Emit();
  harness.StepFrames(2);
  expectOpening("cancel");

  // A reset is not stored either.
  OpenSettings();
  changeEverything();
  Settings().ResetButton()->onClick.Emit();
  // The reset shows in the live settings at once, but it is a change like the others, and leaving
  // without Save takes it back too.
  EXPECT_EQ(Live().NumberSetCode, "Z");
  Press(KeyCode::Escape);
  expectOpening("reset, then escape");

  // The number-set dialog has no keys of its own: Escape leaves the settings below it.
  OpenSettings();
  changeEverything();
  Settings().NumberSetButton()->onClick.Emit();
  ASSERT_TRUE(Settings().NumberSetConfigurator()->IsShown());
  Press(KeyCode::Escape);
  // One Escape closes both: the dialog disappears together with the settings it lies over.
  EXPECT_FALSE(Settings().NumberSetConfigurator()->IsShown());
  expectOpening("escape over the dialog");

  OpenSettings();
  changeEverything();
  // Nobody presses Cancel here. The form is merely hidden by another screen, and that has to
  // restore the opening values just the same.
  disp->ShowOnly(disp->MenuControllerGO);
  harness.StepFrames(1);
  expectOpening("another screen");

  // A change undone by hand leaves nothing to save.
  OpenSettings();
  Settings().GameLevelDropdown()->SetValue(6);
  EXPECT_TRUE(Settings().SaveButton()->IsInteractable());
  // The index is the level less 1. With the level it had at the opening the form equals the stored
  // settings again, so Save goes off.
  Settings().GameLevelDropdown()->SetValue(opening.CurrentGameLevel - 1);
  EXPECT_FALSE(Settings().SaveButton()->IsInteractable());
}

// Z7, Z2+Z3 and a sum of three cyclic groups, each chosen in the dialog, saved, and a game in it won.
TEST_F(SettingsSceneTest, TheNumberSetDialogPicksFiniteSetsAndAGameInEachIsPlayedToTheWin) {
  struct Case {
    int kind;
    std::initializer_list<int> params;
    const char* code;
  };
  // The kind says how many cyclic groups are added up, and each parameter is a modulus less 2: {5}
  // is Z7, {0, 1} is Z2+Z3, {0, 1, 3} is Z2+Z3+Z5.
  const Case cases[] = {{1, {5}, "Z7"}, {2, {0, 1}, "Z2+Z3"}, {3, {0, 1, 3}, "Z2+Z3+Z5"}};
  Start();
  for (const Case& c : cases) {
    OpenSettings();
    SettingsControllerScript& s = Settings();
    s.NumberSetButton()->onClick.Emit();
    NumberSetConfiguratorPresenter* dialog = s.NumberSetConfigurator();
    dialog->KindDropdown()->SetValue(c.kind);
    int which = 1;
    for (int index : c.params) dialog->ParamDropdown(which++)->SetValue(index);
    EXPECT_EQ(dialog->BuildCode(), c.code);
    EXPECT_EQ(dialog->PreviewLabel()->text(),
              std::string(c.code) + " \u2014 " + AllowedNumbers::FormatDisplayName(c.code));
    dialog->ApplyButton()->onClick.Emit();
    // Apply closes the dialog and puts the code on the button of the form; only the form's own
    // Save stores it.
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(ButtonText(s.NumberSetButton()), c.code);
    // A finite set ignores the bounds and is shown in decimal only.
    EXPECT_FALSE(s.NumberRepresentationDropdown()->IsInteractable());
    EXPECT_EQ(s.NumberRepresentationDropdown()->options().size(), 1u);
    EXPECT_FALSE(s.ValueInput(Field::MaxTarget)->IsInteractable());
    s.SaveButton()->onClick.Emit();
    harness.StepFrames(1);
    ASSERT_FALSE(SettingsShown()) << c.code;
    EXPECT_EQ(Stored().NumberSetCode, c.code);

    disp->MenuControllerSCR->NewGame();
    harness.StepFrames(3);
    ASSERT_EQ(disp->MainState(), MainStateType::InGame) << c.code;
    // The set chosen in the form becomes the active one with the new game, so it is checked only
    // after that game has been built.
    EXPECT_EQ(AllowedNumbers::ActiveCode(), c.code);
    PlayToTheWin();
    EXPECT_EQ(disp->MainState(), MainStateType::OuterGame) << c.code;
  }
  // The dialog opens on the code it was given, and Close changes nothing.
  OpenSettings();
  Settings().NumberSetButton()->onClick.Emit();
  NumberSetConfiguratorPresenter* dialog = Settings().NumberSetConfigurator();
  // The last round saved Z2+Z3+Z5, so the dialog opens with three groups and index 3, which is Z5,
  // in the third list.
  EXPECT_EQ(dialog->KindDropdown()->value(), 3);
  EXPECT_EQ(dialog->ParamDropdown(3)->value(), 3);
  dialog->KindDropdown()->SetValue(1);
  EXPECT_EQ(dialog->BuildCode(), "Z2");  // the first modulus stays
  dialog->CloseButton()->onClick.Emit();
  // What was picked in the dialog is given up with Close: the live code is the saved one and the
  // form sees no change.
  EXPECT_EQ(Live().NumberSetCode, "Z2+Z3+Z5");
  EXPECT_FALSE(Settings().SaveButton()->IsInteractable());
}

TEST(NumberSetDialogSeeding, ShowsTheKindAndModuliOfTheCodeItIsGiven) {
  // The dialog is tested alone, so the test sets up for itself what the scene would bring: a
  // harness, the interface system, the number rules and a parent to hang the dialog on.
  qm::testing::Harness harness{{.width = 540, .height = 960, .dpi = 160}};
  eng::UiSystem::Install();
  // Needed before the dialog opens, since the rules are what make sense of the codes.
  InstallPuzzleNumberRules();
  eng::RectTransform* parent = eng::CreateUiObject("Parent", static_cast<eng::GameObject*>(nullptr));
  NumberSetConfiguratorPresenter dialog(nullptr);
  struct Case {
    const char* code;
    int kind;
    int first;
    const char* built;
  };
  // Codes the dialog has no kind for fall back to Z, shown as kind 0 with index 0. A lower-case
  // z11 is still understood: 11 less 2 gives index 9, and the built code has the capital letter.
  for (const Case& c : {Case{"N+0", 0, 2, "N+0"}, Case{"Z2+Z3+Z5", 3, 0, "Z2+Z3+Z5"}, Case{"P4", 0, 0, "Z"},
                        Case{"junk", 0, 0, "Z"}, Case{"z11", 1, 9, "Z11"}}) {
    dialog.Show(c.code, nullptr, parent);
    EXPECT_EQ(dialog.KindDropdown()->value(), c.kind) << c.code;
    EXPECT_EQ(dialog.ParamDropdown(1)->value(), c.first) << c.code;
    EXPECT_EQ(dialog.BuildCode(), c.built) << c.code;
    // The second list shows from two groups on and the third only for three; the integer kind and
    // a single group use just the first.
    EXPECT_EQ(dialog.ParamDropdown(2)->gameObject()->activeSelf(), c.kind >= 2) << c.code;
    EXPECT_EQ(dialog.ParamDropdown(3)->gameObject()->activeSelf(), c.kind == 3) << c.code;
  }
  // A fresh cyclic choice proposes Z5 ... unless a modulus was chosen before.
  NumberSetConfiguratorPresenter fresh(nullptr);
  fresh.Show("Z", nullptr, parent);
  fresh.KindDropdown()->SetValue(1);
  // Z5 is only a proposal. Once index 5 has been picked below, Z7 stays as the first group, and
  // the proposal moves to the newly added second one, giving Z7+Z5.
  EXPECT_EQ(fresh.BuildCode(), "Z5");
  fresh.ParamDropdown(1)->SetValue(5);
  fresh.KindDropdown()->SetValue(2);
  EXPECT_EQ(fresh.BuildCode(), "Z7+Z5");
  std::string applied;
  // The callback receives the code the dialog was opened with, as nothing was changed in between.
  fresh.Show("Z3", [&](const std::string& code) { applied = code; }, parent);
  fresh.ApplyButton()->onClick.Emit();
  EXPECT_EQ(applied, "Z3");
  // Templates and the active number set outlive the test, so they are cleared for whatever runs
  // next in the same process.
  eng::SceneTemplates::Clear();
  AllowedNumbers::ResetForTests();
}

// Every label, field and option of the settings fits its line in all six languages, on a phone
// and a wide window and at the largest text scale.
TEST_F(SettingsSceneTest, EveryTextOfTheSettingsFitsItsLineInEveryLanguage) {
  Start();
  for (const float dpi : {160.0f, 0.0f}) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1600, 900}}) {
      harness.SetScreen(w, h, dpi);
      for (std::string_view language : GameSettings::SupportedLanguageCodes) {
        disp->ApplyLanguage(language, false);
        OpenSettings();
        Type(Field::MinTarget, "500");  // a message line as well
        harness.StepFrames(2);
        std::vector<eng::UiText*> texts = Settings().ScrollContent()->gameObject()->GetComponentsInChildren<eng::UiText>(false);
        // A lower limit on the number of texts, so that an empty or half-built form cannot pass by
        // having nothing to measure.
        ASSERT_GT(texts.size(), 30u);
        // The number-set dialog, with each kind's name in its caption.
        Settings().NumberSetButton()->onClick.Emit();
        NumberSetConfiguratorPresenter* dialog = Settings().NumberSetConfigurator();
        for (int kind = 0; kind < 4; ++kind) {
          dialog->KindDropdown()->SetValue(kind);
          harness.StepFrames(1);
          const eng::UiText* caption = dialog->KindDropdown()->captionText();
          // Each kind's caption is measured within the loop, because only the chosen one is on
          // show. One pixel is allowed for rounding.
          EXPECT_LE(caption->preferredWidth(), caption->rectTransform()->rect().width + 1) << caption->text();
        }
        // Gathered after the loop, when three groups are chosen and all the parameter lists are
        // showing.
        for (eng::UiText* text : dialog->Root()->GetComponentsInChildren<eng::UiText>(false)) texts.push_back(text);
        for (eng::UiText* text : texts) {
          const float width = text->rectTransform()->rect().width;
          // A message may take more lines, as long as its box is tall enough for them.
          const auto* layout = text->GetComponent<eng::LayoutElement>();
          // A wrapping text whose layout takes up spare height is a message box. There the height
          // at the given width decides, not the length of a single line.
          if (text->wordWrap() && layout && layout->flexibleHeight() == 1) {
            EXPECT_LE(text->GetPreferredHeight(width), text->rectTransform()->rect().height + 1) << text->text();
            continue;
          }
          EXPECT_LE(text->preferredWidth(), width + 1)
              << language << " " << w << "x" << h << " dpi " << dpi << ": " << text->text() << " " << width;
        }
        // Cancel throws away the 500 typed above, so the next language starts from valid bounds
        // again.
        Settings().CancelButton()->onClick.Emit();
        harness.StepFrames(1);
      }
    }
  }
}

TEST_F(SettingsSceneTest, AboutShowsTheVersionBuildAndLinksAndOpensOnlyWebAndMailAddresses) {
  Start();
  disp->ShowOnly(disp->MenuControllerGO);
  harness.StepFrames(1);
  disp->MenuControllerSCR->OnAboutClicked();
  harness.StepFrames(2);
  AboutOverlayController* about = disp->MenuControllerSCR->AboutOverlay();
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(about->IsShown());
  EXPECT_TRUE(KolvuDialogInputHub::HasActiveScope());
  EXPECT_EQ(about->TitleLabel()->text(), "About QUELMIRA");
  const std::string body = about->BodyLabel()->text();
  // Only the presence of each part in the body is asked for, not its place or wording, so the text
  // around them can change freely.
  for (const std::string& part : {std::string(BuildInfoData::StampedBranch), BuildInfo::BuildLabel(),
                                  ApplicationSettings::GetEulaUrl("en"), ApplicationSettings::GetPrivacyPolicyUrl("en"),
                                  ApplicationSettings::GameWebsiteUrl(), ApplicationSettings::HelpGuideUrl()}) {
    EXPECT_NE(body.find(part), std::string::npos) << part;
  }
  EXPECT_NE(BuildInfoData::StampedCommit, "");

  // Every link on the screen opens its address when tapped.
  const auto linkPoints = [&] { return test_support::LinkPoints(about->BodyLabel()); };
  const auto links = linkPoints();
  ASSERT_GE(links.size(), 3u);
  // A drag that starts on the text scrolls the body, and opens nothing.
  {
    auto* scroll = about->BodyLabel()->GetComponentInParent<eng::ScrollRect>(true);
    ASSERT_NE(scroll, nullptr);
    // Long enough to scroll on any screen.
    about->BodyLabel()->SetText(body + "\n" + body + "\n" + body);
    // Replacing the text alone does not fit the scroll area to it; this call does, and only then
    // is there something to scroll.
    KolvuOverlayWidgets::RefreshScrollableBody(about->BodyLabel(), true);
    harness.StepFrames(2);
    const size_t opened = eng::Application::openedURLs().size();
    const eng::Vec2 from = links.front().first;
    // Drags 200 pixels upwards in 8 steps, and the frames that follow let it finish. Position 1 is
    // the top, so a value below 0.99 means that the text has moved.
    input.script().Drag(from, {from.x, from.y + 200}, 8);
    harness.StepFrames(12);
    EXPECT_LT(scroll->verticalNormalizedPosition(), 0.99f);
    EXPECT_EQ(eng::Application::openedURLs().size(), opened);
    // Composes the usual body again in place of the tripled one and returns to the top, so the
    // link points measured at the beginning fit the screen again for the taps below.
    about->RefreshLocalizedLabels();
    harness.StepFrames(2);
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 1);  // a recomposed body starts at the top
  }
  // The legal documents open shipped with the app, above the box; the rest with the platform.
  int legal = 0;
  for (const auto& [point, url] : links) {
    // Counted anew for each link, so that a legal page must add no opened address and any other
    // link exactly one.
    const size_t opened = eng::Application::openedURLs().size();
    input.script().Tap(point, 1);
    harness.StepFrames(3);
    LegalDocumentViewer* viewer = LegalDocumentViewer::EnsureFor(disp->gameObject());
    if (url == ApplicationSettings::GetEulaUrl("en") || url == ApplicationSettings::GetPrivacyPolicyUrl("en")) {
      ++legal;
      EXPECT_EQ(eng::Application::openedURLs().size(), opened) << url;
      ASSERT_TRUE(viewer->IsShown()) << url;
      EXPECT_EQ(viewer->ShownUrl(), url);
      EXPECT_EQ(viewer->TitleLabel()->text(), LegalDocumentPage::Load(url).Document->Title);
      // Closed before the next round, because the viewer lies above the box and would catch the
      // following tap.
      viewer->CloseButton()->onClick.Emit();
      harness.StepFrames(2);
      EXPECT_FALSE(viewer->IsShown());
      EXPECT_TRUE(about->IsShown());
      continue;
    }
    EXPECT_FALSE(viewer->IsShown()) << url;
    ASSERT_EQ(eng::Application::openedURLs().size(), opened + 1) << url;
    EXPECT_EQ(eng::Application::openedURLs().back(), url);
  }
  // Both documents must have been met among the links; without the count, a body that lacked them
  // would skip the branch unnoticed.
  EXPECT_EQ(legal, 2);
  // Any other scheme is refused.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "mailto:team@quelmira.net"}) {
    // The long run of letters gives the link a wide area to tap, and the body holds nothing else,
    // so exactly one link is found.
    about->BodyLabel()->SetText(std::string("<link=\"") + url + "\">x x x x x x x x x x x x x x x x</link>");
    KolvuOverlayWidgets::RefreshScrollableBody(about->BodyLabel(), true);
    harness.StepFrames(2);
    const auto shown = linkPoints();
    ASSERT_EQ(shown.size(), 1u) << url;
    const size_t opened = eng::Application::openedURLs().size();
    input.script().Tap(shown.front().first, 1);
    harness.StepFrames(3);
    // Only the mail address may be handed on. For the other two the number of opened addresses has
    // to stay the same.
    EXPECT_EQ(eng::Application::openedURLs().size(), opened + (std::string(url).starts_with("mailto:") ? 1 : 0)) << url;
  }

  // In German the legal links point to the German documents.
  disp->ApplyLanguage("de", false);
  EXPECT_NE(about->BodyLabel()->text().find(ApplicationSettings::GetEulaUrl("de")), std::string::npos);
  EXPECT_EQ(about->TitleLabel()->text(), HexLocalization::Format("about.title", {"name", "QUELMIRA"}));
  Press(KeyCode::Escape);
  EXPECT_FALSE(about->IsShown());
  EXPECT_TRUE(disp->MenuControllerGO->activeSelf());
}

TEST_F(SettingsSceneTest, TheLegalViewerShowsTheLinksPageAboveTheAboutBoxAndScrollsByKeys) {
  Start();
  disp->ApplyLanguage("de", false);
  disp->ShowOnly(disp->MenuControllerGO);
  harness.StepFrames(1);
  disp->MenuControllerSCR->OnAboutClicked();
  harness.StepFrames(2);
  AboutOverlayController* about = disp->MenuControllerSCR->AboutOverlay();
  // The German box links the German pages; a tap opens the one tapped.
  const std::string privacy = ApplicationSettings::GetPrivacyPolicyUrl("de");
  bool tapped = false;
  for (const auto& [point, url] : test_support::LinkPoints(about->BodyLabel())) {
    // The other links are passed over, so the page that opens must belong to the link tapped and
    // not simply to the first in the box.
    if (url != privacy) continue;
    input.script().Tap(point, 1);
    harness.StepFrames(3);
    tapped = true;
  }
  // Without this flag, a box that lacked the link would run through the loop without a tap, and
  // the cause would be hard to see in the checks below.
  ASSERT_TRUE(tapped);
  LegalDocumentViewer* viewer = LegalDocumentViewer::EnsureFor(disp->gameObject());
  ASSERT_TRUE(viewer->IsShown());
  EXPECT_EQ(viewer->TitleLabel()->text(), "QUELMIRA Datenschutzhinweis");
  EXPECT_NE(viewer->BodyLabel()->text().find("Konto löschen"), std::string::npos);
  EXPECT_GT(viewer->GetComponent<eng::Canvas>()->sortingOrder(), AboutOverlayController::CanvasSortingOrder);
  // The last scope on the stack is the one that gets the keys. It must be the viewer's, or the
  // page keys and Escape would act on the About box beneath.
  EXPECT_EQ(KolvuDialogInputHub::instance()->scopeStack().back().get(), viewer->InputScope());
  Shot("legal_viewer_privacy_de_540x960.png", 540, 960);

  // Page keys, Home and End, a drag.
  auto* scroll = viewer->BodyLabel()->GetComponentInParent<eng::ScrollRect>(true);
  ASSERT_NE(scroll, nullptr);
  // Scroll positions run from 1 at the top to 0 at the end, so paging down lowers the value.
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 1);
  Press(KeyCode::PageDown);
  const float paged = scroll->verticalNormalizedPosition();
  EXPECT_LT(paged, 1);
  EXPECT_GT(paged, 0);
  Press(KeyCode::End);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
  Press(KeyCode::PageUp);
  EXPECT_GT(scroll->verticalNormalizedPosition(), 0);
  Press(KeyCode::Home);
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 1);
  const eng::Rect text = viewer->BodyLabel()->rectTransform()->worldRect();
  // Starts 40 pixels below the upper edge of the text and moves up by 200, far enough to be taken
  // as a drag and not as a tap on a link.
  input.script().Drag({text.x + text.width / 2, text.yMax() - 40}, {text.x + text.width / 2, text.yMax() + 160}, 8);
  harness.StepFrames(12);
  EXPECT_LT(scroll->verticalNormalizedPosition(), 0.99f);

  // A link in the page to the other document opens it in the same viewer; mail goes to the platform.
  Press(KeyCode::End);
  harness.StepFrames(2);
  std::vector<std::string> seen;
  // Only the addresses are gathered here, as the order and place of the links do not matter for
  // the two searches that follow.
  for (const auto& [point, url] : test_support::LinkPoints(viewer->BodyLabel())) seen.push_back(url);
  const std::string eula = ApplicationSettings::GetEulaUrl("de");
  EXPECT_NE(std::find(seen.begin(), seen.end(), eula), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "mailto:privacy@quelmira.net"), seen.end());
  for (const auto& [point, url] : test_support::LinkPoints(viewer->BodyLabel())) {
    if (url != eula) continue;
    input.script().Tap(point, 1);
    harness.StepFrames(3);
  }
  EXPECT_EQ(viewer->ShownUrl(), eula);
  EXPECT_EQ(viewer->TitleLabel()->text(), "QUELMIRA Lizenzvereinbarung");
  // The second document opens in the viewer already on screen, which had been scrolled to its end;
  // it must begin at the top again.
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 1);

  // Escape closes the viewer only, then the box.
  Press(KeyCode::Escape);
  // One Escape closes one layer: the viewer gives the keys back to the box, and only the second
  // press closes that.
  EXPECT_FALSE(viewer->IsShown());
  EXPECT_TRUE(about->IsShown());
  Press(KeyCode::Escape);
  EXPECT_FALSE(about->IsShown());

  // A page the app does not have says so in its place.
  eng::Log::SetQuiet(true);
  // The page is asked for in the legal documents' own place, so it goes to the viewer and not to
  // the platform, and fails there. The log is silenced around the call because the failure is
  // expected.
  LegalDocumentViewer::OpenLink(disp->gameObject(), ApplicationSettings::LegalDocumentsBaseUrl() + "cookies_de.html");
  eng::Log::SetQuiet(false);
  harness.StepFrames(2);
  EXPECT_TRUE(viewer->IsShown());
  EXPECT_EQ(viewer->TitleLabel()->text(), HexLocalization::Get("legal_viewer.unavailable_title"));
  // The label holds marked-up text, so the markup is taken out before it is compared with the
  // plain translation.
  EXPECT_EQ(eng::VisibleText(eng::ParseRichText(viewer->BodyLabel()->text())), HexLocalization::Get("legal_viewer.unavailable_body"));
  viewer->CloseButton()->onClick.Emit();

  for (const auto& [language, w, h] : {std::tuple{"en", 540, 960}, std::tuple{"en", 1600, 900}, std::tuple{"de", 1600, 900}}) {
    harness.SetScreen(w, h, 160);
    disp->ApplyLanguage(language, false);
    LegalDocumentViewer::OpenLink(disp->gameObject(), ApplicationSettings::GetEulaUrl(language));
    Shot(std::string("legal_viewer_eula_") + language + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h);
    // Hidden after each picture, so the next language and size start from a fresh opening.
    viewer->Hide();
  }
}

TEST_F(SettingsSceneTest, TheFirstStartAsksForTheLanguageBeforeAnythingElseAndEscapeDoesNotLeave) {
  eng::GameObject* list = StartUntilTheLanguageIsAsked();
  ASSERT_TRUE(list && list->activeInHierarchy());
  EXPECT_TRUE(disp->IsStartupBlockingGameInput());
  // The log shows how far the start-up has got: the agreement step may not begin while the
  // language is still open, or its text would appear in a language nobody chose.
  EXPECT_FALSE(harness.log().Contains(eng::LogLevel::Info, "Startup: device agreement"));
  Press(KeyCode::Escape);
  // Plenty of frames after the Escape, so that a late reaction would show as well.
  harness.StepFrames(30);
  EXPECT_TRUE(list->activeInHierarchy());
  EXPECT_FALSE(disp->IsStartupComplete());
  // The buttons carry the languages' own names.
  for (const auto& [code, name] : LanguageSelectionOverlayPresenter::LanguageOptions) {
    // The buttons are named after the language's own name and not its code, which is how a test
    // finds and taps them.
    auto* button = harness.FindComponent<eng::Button>("Lang_" + std::string(name));
    ASSERT_NE(button, nullptr) << code;
    EXPECT_EQ(ButtonText(button), name);
  }
  harness.FindComponent<eng::Button>("Lang_Русский")->onClick.Emit();
  // The choice lets the remaining steps of the start-up run; the frame limit keeps a stuck
  // start-up from looping for ever.
  for (int i = 0; i < kStartupFrameLimit && !disp->IsStartupComplete(); ++i) harness.Step();
  ASSERT_TRUE(disp->IsStartupComplete());
  EXPECT_FALSE(list->activeInHierarchy());
  EXPECT_EQ(HexLocalization::CurrentLanguageCode(), "ru");
  EXPECT_EQ(ButtonText(disp->MenuControllerSCR->NewGameButton()), HexLocalization::Get("menu.new_game"));
  EXPECT_EQ(Stored().LanguageCode, "ru");
  // The choice itself is remembered, apart from the language code in the settings, so that the
  // next start does not ask again.
  EXPECT_FALSE(FirstRunLanguageService::NeedsSelection());
}

// Pictures for review by eye: the settings (top and bottom of the form, with a refused bound),
// the number-set dialog, the About box and the language list, in English and Russian, portrait
// and landscape.
TEST_F(SettingsSceneTest, Screenshots) {
  Start();
  for (const char* language : {"en", "ru"}) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1600, 900}}) {
      const std::string suffix = std::string(language) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
      harness.SetScreen(w, h, 160);
      disp->ApplyLanguage(language, false);
      OpenSettings();
      Shot("quelmira_settings_top_" + suffix, w, h);
      // 500 is above the maximum target, so the picture of the lower part also shows a message
      // under its field.
      Type(Field::MinTarget, "500");
      Settings().ScrollContent()->GetComponentInParent<eng::ScrollRect>(true)->SetVerticalNormalizedPosition(0);
      Shot("quelmira_settings_bottom_" + suffix, w, h);
      Settings().NumberSetButton()->onClick.Emit();
      Settings().NumberSetConfigurator()->KindDropdown()->SetValue(3);
      Shot("quelmira_number_set_" + suffix, w, h);
      // Cancels the form beneath the open dialog, which also drops the 500 before the next picture
      // is set up.
      Settings().CancelButton()->onClick.Emit();
      disp->ShowOnly(disp->MenuControllerGO);
      disp->MenuControllerSCR->OnAboutClicked();
      Shot("quelmira_about_" + suffix, w, h);
      disp->MenuControllerSCR->AboutOverlay()->Hide();
      // Goes back to the game, so each round opens the settings from the same starting screen.
      disp->ShowOnly(disp->GameControllerGO);
      harness.StepFrames(2);
    }
  }
}

TEST_F(SettingsSceneTest, LanguageListScreenshots) {
  // The start-up stays at the list as long as nobody answers, so both pictures can be taken of the
  // same waiting screen.
  eng::GameObject* list = StartUntilTheLanguageIsAsked();
  ASSERT_TRUE(list && list->activeInHierarchy());
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1600, 900}}) {
    harness.SetScreen(w, h, 160);
    Shot("quelmira_language_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h);
  }
}

}  // namespace
}  // namespace qm
