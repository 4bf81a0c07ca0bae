/*
 * Plays whole lists in the real shell scene and checks what reaches the board, the message bar and
 * the saved-games library. Start builds the scene and has to run first, since disp is null until
 * then. MakeList then generates games, keeps their solved forms in solved and returns a list
 * without solutions, so the driver can win a game by typing its stored solution. Pauses pass by
 * stepping frames, and the tests look at the session both during and after them.
 */
#include "src/bars/game_list_session_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/world/world_renderer.h"
#include "engine/ui/dropdown.h"
#include "src/bars/bars_runtime.h"
#include "src/bars/game_message_bar_controller.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/string_store.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_save_kind_support.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/end_of_game.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/shell_scene.h"
#include "testing/shell/play_screen_driver_testing.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

// The real bars subsystem, remembering what reached the message bar.
class RecordingBars final : public BarsRuntime {
 public:
  // Installs itself as the current bars for its lifetime, so the session's BarsServices calls
  // arrive here.
  RecordingBars() { Install(this); }
  ~RecordingBars() override { Install(nullptr); }
  void GameMessageBarSetGameListProgress(std::optional<std::string> text) override {
    // Copied before the text is moved on to the real implementation, which still updates the bar.
    progress = text;
    BarsRuntime::GameMessageBarSetGameListProgress(std::move(text));
  }
  std::optional<std::string> progress;
};

class GameListSessionTest : public test_support::ShellSceneState {
 protected:
  void Start() {
    GameSettings& settings = UserConf::Instance().LoadGameSettings();
    settings.CurrentGameLevel = 1;
    UserConf::Instance().SaveGameSettings();
    // The level is saved first and the instance then dropped, so the scene built next starts from
    // a fresh UserConf instead of the one edited here.
    UserConf::ResetInstance();
    GameSettings::Standard() = GameSettings();
    disp = BuildShellScene();
    ASSERT_TRUE(driver.StepPastStartup(*disp));
  }

  // `count` freshly generated games as a list without their solutions, which stay in `solved` for
  // the driver to type.
  GameList MakeList(int count) {
    solved.clear();
    // Notes the game on the board, then asks for another and gives it three frames to arrive. For
    // a count of 3 the third pass also requests a fourth game, which stays on the board but not in
    // the list.
    while (static_cast<int>(solved.size()) < count) {
      solved.push_back(driver.CurrentGame());
      disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
      harness.StepFrames(3);
    }
    GameList list;
    // Taken by value, so stripping the solution leaves the one in solved for the driver.
    for (Game g : solved) {
      g.StripSolution();
      list.Append(g);
    }
    list.msg = "Five of the best";
    return list;
  }
  std::vector<Game> solved;

  GameListSessionController& Session() const { return *disp->gameObject()->GetComponent<GameListSessionController>(); }
  void Begin(const GameList& list, std::optional<std::string> path = std::nullopt) {
    bars.GameListBegin(*disp, list, path);
    harness.StepFrames(3);
  }
  bool OverlayOpen() const { return EndOfGameOverlayController::IsOpenUnder(disp->gameObject()); }
  // The sources of the game on the board, which tell the games of a list apart.
  GameEntries BoardTask() const { return driver.CurrentGame().s; }
  // Wins whichever game the session is on, so solved must still be in list order. The 30 frames
  // are half a second at 60 frames a second, longer than the 0.35 s pause after a solve.
  void WinAndWaitForTheNext() {
    driver.Win(solved[static_cast<size_t>(Session().CurrentIndex())]);
    harness.StepFrames(30);
  }

  // Declared before the other members, so it is installed before they are built and removed only
  // after they are destroyed. The driver follows the input system it refers to for the same
  // reason.
  RecordingBars bars;
  eng::WorldRenderer world{harness.engine()};
  eng::InputSystem input{harness.engine()};
  test_support::PlayScreenDriver driver{harness, input};
  DispatcherScript* disp = nullptr;
};

// Follows a list from first to last game: a solve in the middle gives a short pause without the
// overlay, and the last one gives the overlay.
TEST_F(GameListSessionTest, ThreeGamesArePlayedInTurnAndOnlyTheLastGetsTheOverlay) {
  Start();
  Begin(MakeList(3));
  ASSERT_TRUE(Session().IsActive());
  EXPECT_EQ(BoardTask(), solved[0].s);
  EXPECT_EQ(bars.progress, "1/3");

  driver.Win(solved[0]);
  // Looked at before the pause has passed, while the solved game is still the current slot.
  EXPECT_TRUE(Session().IsAdvancing());
  EXPECT_FALSE(OverlayOpen());
  EXPECT_FALSE(Session().SelectGame(2)) << "a pick during the pause is refused";
  harness.StepFrames(30);
  EXPECT_FALSE(Session().IsAdvancing());
  EXPECT_EQ(BoardTask(), solved[1].s);
  EXPECT_EQ(bars.progress, "2/3");
  EXPECT_TRUE(GameSaveKindSupport::HasSolution(&Session().List()->games[0]));

  driver.Win(solved[1]);
  harness.StepFrames(30);
  EXPECT_EQ(BoardTask(), solved[2].s);
  driver.Win(solved[2]);
  EXPECT_TRUE(OverlayOpen()) << "the solve that completes the list has the overlay";
  // That is 430 frames: the 7 s of the default fanfare at 60 frames a second, with ten to spare.
  harness.StepFrames(7 * 60 + 10);
  EXPECT_FALSE(OverlayOpen());
  EXPECT_TRUE(Session().List()->IsSolved());
  EXPECT_TRUE(Session().IsActive()) << "a finished list stays the session";
  // The index stays on the last slot once all are solved, so index 2 of 3 still reads as the third
  // game.
  EXPECT_EQ(bars.progress, "3/3");
  EXPECT_EQ(Session().ListMessageForDisplay(), "Five of the best");

  // New game from the menu ends it.
  disp->MenuControllerSCR->NewGame();
  harness.StepFrames(3);
  EXPECT_FALSE(Session().IsActive());
  EXPECT_EQ(bars.progress, std::nullopt);
}

// Solving slot 3 of five leaves 0, 1, 2 and 4 open, and the session returns to 0 rather than going
// on to 4.
TEST_F(GameListSessionTest, AfterAJumpAheadTheEarliestUnsolvedGameComesNext) {
  Start();
  GameList list = MakeList(5);
  Begin(list);
  ASSERT_TRUE(Session().SelectGame(3));
  harness.StepFrames(3);
  EXPECT_EQ(BoardTask(), solved[3].s);
  EXPECT_TRUE(Session().SelectGame(3)) << "the current game is accepted as it is";
  // The values just outside the valid range of 0 to 4.
  for (int refused : {-1, 5}) EXPECT_FALSE(Session().SelectGame(refused)) << refused;
  WinAndWaitForTheNext();
  EXPECT_EQ(Session().CurrentIndex(), 0);
  EXPECT_EQ(BoardTask(), solved[0].s);
}

// Goes back and forth between two games to show that leaving a slot stores what was typed, and
// that leaving an untouched one stores nothing.
TEST_F(GameListSessionTest, EntriesLeftBehindComeBackAndAnEmptyFieldKeepsTheEarlierState) {
  Start();
  GameList list = MakeList(2);
  Begin(list);
  const GameEntry* entry = nullptr;
  // Picks the first solution entry whose cell is not a source. The pointer refers into solved, so
  // MakeList must not run again while it is in use.
  for (const GameEntry& e : *solved[0].sol) {
    if (driver.Cell(e[0], e[1])->MyState() != HexaState::Source) {
      entry = &e;
      break;
    }
  }
  ASSERT_NE(entry, nullptr);
  driver.Enter((*entry)[0], (*entry)[1], (*entry)[2]);
  // Read back from the cell, so the later comparison does not depend on how a value is displayed.
  const std::string typed = driver.Cell((*entry)[0], (*entry)[1])->Text();
  ASSERT_TRUE(Session().SelectGame(1));
  harness.StepFrames(3);
  ASSERT_TRUE(Session().List()->games[0].st.has_value());
  // Leaving the untouched second game keeps the first game's state.
  ASSERT_TRUE(Session().SelectGame(0));
  harness.StepFrames(3);
  // The second field was empty when it was left, so no state was written for it.
  EXPECT_FALSE(Session().List()->games[1].st.has_value());
  EXPECT_EQ(driver.Cell((*entry)[0], (*entry)[1])->Text(), typed);
  ASSERT_TRUE(Session().SelectGame(1));
  harness.StepFrames(3);
  // The restored entry was on the field again when the slot was left, so the state survives a
  // second round.
  EXPECT_TRUE(Session().List()->games[0].st.has_value());
}

TEST_F(GameListSessionTest, AFullySolvedListIsShownWithItsSolutionsAndCapturesNothing) {
  Start();
  GameList list = MakeList(2);
  // Solves both slots before Begin, which is what makes the session open for viewing instead of
  // play.
  for (int i = 0; i < 2; ++i) list.MarkSolved(i, solved[static_cast<size_t>(i)].sol);
  Begin(list);
  EXPECT_TRUE(Session().IsViewingSolutions());
  EXPECT_EQ(Session().CurrentIndex(), 0);
  EXPECT_TRUE(driver.Logic().IsShowSolutionMode());
  ASSERT_TRUE(Session().SelectGame(1));
  harness.StepFrames(3);
  EXPECT_TRUE(driver.Logic().IsShowSolutionMode());
  // Switching games while viewing writes nothing back: the slot left behind keeps its solution and
  // gains no state.
  EXPECT_EQ(Session().List()->games[0].sol, solved[0].sol);
  EXPECT_FALSE(Session().List()->games[0].st.has_value());
  // Saving with state makes no sense for a solved list; with its solution it does.
  EXPECT_FALSE(Session().CaptureListForSave(&driver.Logic(), GameSaveKind::WithState, std::nullopt));
  const std::optional<GameList> withSolution =
      Session().CaptureListForSave(&driver.Logic(), GameSaveKind::WithSolution, std::string("  renamed  "));
  ASSERT_TRUE(withSolution);
  EXPECT_TRUE(withSolution->IsSolved());
  // The given message replaces the list's own, without its surrounding spaces.
  EXPECT_EQ(withSolution->msg, "renamed");
}

// Walks the three save kinds through an untouched list, a game just won and a partly solved list.
TEST_F(GameListSessionTest, SavesFollowTheKindAndTheProgressOnTheField) {
  Start();
  GameList list = MakeList(2);
  Begin(list);
  GameLogic* gl = &driver.Logic();
  EXPECT_FALSE(Session().CaptureListForSave(gl, GameSaveKind::WithSolution, std::nullopt)) << "not solved yet";
  EXPECT_FALSE(Session().CaptureListForSave(gl, GameSaveKind::WithState, std::nullopt)) << "no progress yet";
  const std::optional<GameList> task = Session().CaptureListForSave(gl, GameSaveKind::TaskOnly, std::nullopt);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->Count(), 2);
  // The untouched game has neither entries nor a solution to save, so only the bare task can be
  // captured.
  EXPECT_FALSE(Session().CaptureCurrentGameForSave(gl, GameSaveKind::WithState, std::nullopt));
  EXPECT_FALSE(Session().CaptureCurrentGameForSave(gl, GameSaveKind::WithSolution, std::nullopt));
  ASSERT_TRUE(Session().CaptureCurrentGameForSave(gl, GameSaveKind::TaskOnly, std::nullopt));

  driver.Win(solved[0]);
  // Won on the field: the current game saves with its solution.
  const std::optional<Game> won = Session().CaptureCurrentGameForSave(gl, GameSaveKind::WithSolution, std::nullopt);
  ASSERT_TRUE(won);
  EXPECT_TRUE(GameSaveKindSupport::HasSolution(&*won));
  harness.StepFrames(30);
  // One game of two is solved by now, which counts as progress without completing the list.
  EXPECT_TRUE(Session().CaptureListForSave(&driver.Logic(), GameSaveKind::WithState, std::nullopt));

  // The menu's save of the whole played list goes through the session.
  disp->MenuControllerSCR->ManageGames();
  const std::optional<std::string> text =
      disp->MenuControllerSCR->SerializeGameForSave(GameSaveKind::TaskOnly, &driver.Logic(), std::nullopt, false);
  ASSERT_TRUE(text);
  std::optional<GameList> read;
  std::string error;
  // Parsed back to show that the menu saved the list of two and not just the game on the board.
  ASSERT_TRUE(GameList::TryParse(*text, read, error)) << error;
  EXPECT_EQ(read->Count(), 2);
}

// Covers the three outcomes of an autosave: the entry is rewritten, left alone because its text
// changed, or not attempted for lack of a path.
TEST_F(GameListSessionTest, OnlyAListFromTheLibraryIsWrittenBackAndOnlyWhileItsEntryStillHoldsIt) {
  Start();
  GameList list = MakeList(3);
  StringStore& store = disp->MyUserConf->MyUserGames;
  const std::string path = "Tavrimel/lists/best";
  // Stored before Begin, which remembers this text and later writes only while the entry still
  // holds it.
  store.Save(path, list.ToJson());
  ASSERT_TRUE(disp->MyUserConf->SaveUserGames());

  Begin(list, path);
  WinAndWaitForTheNext();
  std::optional<GameList> stored;
  std::string error;
  ASSERT_TRUE(GameList::TryParse(*store.Load(path), stored, error)) << error;
  EXPECT_TRUE(GameSaveKindSupport::HasSolution(&stored->games[0])) << "rewritten after the solve";

  // The entry is replaced by something else meanwhile: the next solve leaves it alone.
  store.Save(path, "{\"replaced\":true}");
  // Opened just before the second win, so the warning it finds comes from that solve.
  eng::LogCapture log;
  WinAndWaitForTheNext();
  EXPECT_EQ(*store.Load(path), "{\"replaced\":true}");
  EXPECT_TRUE(GameSaveKindSupport::HasSolution(&Session().List()->games[1])) << "kept in memory";
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "GameList autosave"));

  // A list pasted from the clipboard, or from a link, is never written.
  const std::string before = disp->MyUserConf->GetUserGamesJson();
  // The list is still unsolved, because the earlier session played a copy, so this run starts at
  // the first game again.
  Begin(list, std::string("clipboard"));
  EXPECT_FALSE(Session().SourcePath());
  WinAndWaitForTheNext();
  // Compares the whole library, so a write under some other path would show as well.
  EXPECT_EQ(disp->MyUserConf->GetUserGamesJson(), before);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Drives the session through the message bar's dropdown, whose values are zero-based like the
// session's index: value 2 picks the third game.
TEST_F(GameListSessionTest, TheProgressDropdownPicksAGameAndGoesBackWhenRefused) {
  Start();
  Begin(MakeList(3));
  auto* bar = harness.FindComponent<GameMessageBarController>("GameMessageBar");
  ASSERT_TRUE(bar && bar->ProgressDropdown());
  eng::Dropdown& dropdown = *bar->ProgressDropdown();
  EXPECT_EQ(dropdown.value(), 0);
  dropdown.SetValue(2);
  harness.StepFrames(3);
  EXPECT_EQ(Session().CurrentIndex(), 2);
  EXPECT_EQ(BoardTask(), solved[2].s);
  EXPECT_EQ(dropdown.value(), 2);

  // During the pause after a solve a pick is refused and the dropdown shows the game played.
  driver.Win(solved[2]);
  ASSERT_TRUE(Session().IsAdvancing());
  dropdown.SetValue(1);
  // No frames are stepped after the refused pick, so the dropdown has to return to the current
  // game at once.
  EXPECT_EQ(dropdown.value(), 2);
  EXPECT_EQ(Session().CurrentIndex(), 2);
}

}  // namespace
}  // namespace qm
