// The command machine on a real field of cells and a rules engine, as a tutorial runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "src/tutorial/tutorial_command_machine.h"
#include "src/tutorial/tutorial_program_parser.h"
#include "testing/puzzle/game_logic_testing.h"
#include "testing/tutorial/field_tutorial_play_field_testing.h"

namespace qm {
namespace {

using State = TutorialMachineState;

// A state without a name here prints as its integer, so an unexpected one still shows in a failed
// comparison instead of passing for another.
std::string StateName(HexaState state) {
  switch (state) {
    case HexaState::None: return "none";
    case HexaState::Set: return "set";
    case HexaState::Source: return "source";
    case HexaState::TargetMutable: return "target";
    case HexaState::Disabled: return "disabled";
    default: return std::to_string(static_cast<int>(state));
  }
}

// Joins a real field of cells to the command machine. A test runs a JSON program through
// `machine`, which acts on `board`, and then reads the result back from the cells themselves,
// mostly as one string built by Show.
class TutorialFieldRunTest : public test_support::GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // The session freezes the rules engine while a tutorial runs.
    services.freeze = true;
  }

  // Start itself carries out the commands up to the first wait or the end, which is why tests
  // check the state right after Run without a tick.
  void Run(std::string_view json) { machine.Start(TutorialProgramParser::Parse(json)); }

  // "x,y text state", with " #RRGGBB" for a temporary colour and " hidden"; cells separated by "; ".
  std::string Show(const std::vector<std::pair<int, int>>& cells) {
    std::string out;
    for (const auto& [x, y] : cells) {
      const HexaScript& cell = Cell(x, y);
      // A cell at 1,1 holding "3" as a source becomes "1,1 '3' source"; the separator goes in
      // front of each cell but the first, so the order of `cells` is the order of the expected
      // text.
      out += (out.empty() ? "" : "; ") + std::to_string(x) + "," + std::to_string(y) + " '" + cell.Text() + "' " +
             StateName(cell.MyState());
      if (cell.Presentation().HasTemporaryColor()) {
        const eng::Color c = cell.Presentation().TemporaryColor();
        // Rounds instead of truncating, so a channel that began as a whole byte comes back as that
        // byte even if the float product lands just below it, such as 127.99999 for 128.
        const auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
        char hex[16];
        std::snprintf(hex, sizeof hex, " #%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
        out += hex;
      }
      // A cell counts as hidden when either its own visibility or its game object is off, so both
      // must be on again before the word disappears.
      if (!cell.IsVisible() || !cell.gameObject()->activeSelf()) out += " hidden";
    }
    return out;
  }

  // A move the player commits on the board, handed to the machine as the play screen does.
  void PlayerCommits(int x, int y, std::string_view text) {
    Commit(x, y, text);
    // Passes on the text read back from the cell, not the `text` argument, so the machine judges
    // what the board really holds after the commit.
    machine.OnCellTextCommitted(x, y, Cell(x, y).Text());
  }

  // Advances only the machine's clock, at 1/60 s a tick: 6 frames make 100 ms and 20 make about
  // 333 ms.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) machine.Tick(1.0f / 60);
  }

  // Declared ahead of `machine`, which is constructed from it; members are destroyed in reverse
  // order, so the board outlives the machine.
  testing::FieldTutorialPlayField board{host};
  TutorialCommandMachine machine{board};
};

// One program and the cells to look at afterwards. Only the listed cells are compared, so a case
// that must leave others untouched has to list one of those as well, as 4,5 is in the case that
// disables the board.
struct BoardCase {
  const char* program;
  std::vector<std::pair<int, int>> cells;
  const char* expected;
};

// Every cell shown, plain, empty and in its own colours again.
constexpr const char* kResetBoard = R"([["VISALL"],["ENAALL"],["RSTALA"],["CLRALL"],["RSTALC"]])";

TEST_F(TutorialFieldRunTest, ProgramsShapeTheRealCells) {
  // Order inside a program matters: a value put into a source keeps it a source, while the same
  // command on a plain cell gives "set". In the macro case {{1}} receives the address [2,3] and
  // {{2}} the triple [2,3,"6"]. In the loop case `n` goes 1, 2, 3, the loop is left at 3, and the
  // check after it writes "ok".
  const std::vector<BoardCase> cases = {
      {R"([["SETSRC",[1,1],[2,1]],["PUTLST",[1,1,"3"],[2,1,"4"],[5,5,"9"]],["SETTRG",[3,1]]])",
       {{1, 1}, {2, 1}, {3, 1}, {5, 5}},
       "1,1 '3' source; 2,1 '4' source; 3,1 '' target; 5,5 '9' set"},
      // Disabling takes the attribute; enabling gives a plain cell back by its text.
      {R"([["SETSRC",[1,1]],["PUTLST",[1,1,"3"]],["SETTRG",[2,2]],["DISALL"]])", {{1, 1}, {2, 2}, {0, 0}},
       "1,1 '3' disabled; 2,2 '' disabled; 0,0 '' disabled"},
      {R"([["SETSRC",[1,1]],["PUTLST",[1,1,"3"]],["SETTRG",[2,2]],["DISALL"],["ENAALL"]])", {{1, 1}, {2, 2}},
       "1,1 '3' set; 2,2 '' none"},
      {R"([["SETSRC",[1,1]],["SETTRG",[2,2]],["PUTLST",[1,1,"3"],[2,2,"7"],[3,3,"1"]],["CLRALL"]])",
       {{1, 1}, {2, 2}, {3, 3}}, "1,1 '' source; 2,2 '' target; 3,3 '' none"},
      {R"([["DISALL"],["SETTRG",[4,4]]])", {{4, 4}, {4, 5}}, "4,4 '' target; 4,5 '' disabled"},
      {R"([["SETSRC",[1,1],[2,2]],["PUTLST",[1,1,"5"]],["RSTATT",[1,1]],["USETAT",[2,2]]])", {{1, 1}, {2, 2}},
       "1,1 '5' set; 2,2 '' none"},
      {R"([["SETSRC",[1,1]],["SETTRG",[2,2]],["RSTALA"]])", {{1, 1}, {2, 2}}, "1,1 '' none; 2,2 '' none"},
      {R"([["PUTLST",[1,1,"2"],[2,2,"3"]],["CLRLST",[1,1]],["DISLST",[2,2]],["ENALST",[2,2]]])", {{1, 1}, {2, 2}},
       "1,1 '' none; 2,2 '3' set"},
      {R"([["SETCOL","#ff0000",[1,1],[2,2]],["SETCOL","#00ff00",[3,3]],["RSTCOL",[2,2]]])",
       {{1, 1}, {2, 2}, {3, 3}}, "1,1 '' none #FF0000; 2,2 '' none; 3,3 '' none #00FF00"},
      {R"([["SETCOL","#0000ff",[1,1],[2,2]],["RSTALC"]])", {{1, 1}, {2, 2}}, "1,1 '' none; 2,2 '' none"},
      {R"([["INVLST",[1,1],[2,2]],["VISLST",[2,2]]])", {{1, 1}, {2, 2}}, "1,1 '' none hidden; 2,2 '' none"},
      {R"([["INVALL"]])", {{0, 0}, {9, 11}}, "0,0 '' none hidden; 9,11 '' none hidden"},
      {R"([["INVALL"],["VISALL"]])", {{0, 0}, {9, 11}}, "0,0 '' none; 9,11 '' none"},
      // A hidden or disabled cell that gets a value is shown and enabled.
      {R"([["INVALL"],["DISALL"],["PUTLST",[3,3,"8"]]])", {{3, 3}, {3, 4}},
       "3,3 '8' set; 3,4 '' disabled hidden"},
      // Addresses off the board are skipped.
      {R"([["SETSRC",[-1,0],[10,0],[0,12],[0,0]],["PUTLST",[99,99,"1"],[0,0,"1"]]])", {{0, 0}}, "0,0 '1' source"},
      {R"([["FOREACH",[[1,1],[2,2],[3,3]],"c",[["SETSRC","{{c}}"],["SETCOL","#ffffff","{{c}}"]]]])",
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, "1,1 '' source #FFFFFF; 2,2 '' source #FFFFFF; 3,3 '' source #FFFFFF; 4,4 '' none"},
      {R"([{"SRC":[["SETSRC","{{1}}"],["PUTLST","{{2}}"]]},["EXEMCR","SRC",[2,3],[2,3,"6"]],["EXEMCR","SRC",[4,3],[4,3,"2"]]])",
       {{2, 3}, {3, 3}, {4, 3}}, "2,3 '6' source; 3,3 '' none; 4,3 '2' source"},
      {R"([["SETVAR","n",0],["STRLOO",[["ADDVAR","n",1],["CHKVAR","n",">=",3,[["EXILOO"]],[]]]],
           ["CHKVAR","n","=",3,[["PUTLST",[0,0,"ok"]]],[["PUTLST",[0,0,"bad"]]]]])",
       {{0, 0}}, "0,0 'ok' set"},
  };
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.program);
    // The cases share one machine and one board, so without this reset the colours, attributes and
    // hidden cells of one case would leak into the next.
    Run(kResetBoard);
    Run(c.program);
    // None of these programs contains a wait, so each must be finished without a single tick.
    EXPECT_EQ(machine.State(), State::Finished);
    EXPECT_EQ(Show(c.cells), c.expected);
  }
}

TEST_F(TutorialFieldRunTest, TextBarsModeKeypadAndMusic) {
  Run(R"([["WRITXT","Hello"],["WRITXB","below"],["HIDTXB"],["SWCFLD","16"],["SWMODE","edit"],
          ["BEGMUS","BACKGROUND",true],["BEGMUS","FANFARE",false],["ENDMUS","FANFARE"]])");
  EXPECT_EQ(board.topText, "Hello");
  EXPECT_TRUE(board.topVisible);
  // Hiding the bottom bar keeps its text, so text and visibility are checked separately.
  EXPECT_EQ(board.bottomText, "below");
  EXPECT_FALSE(board.bottomVisible);
  EXPECT_EQ(board.representation, "16");
  EXPECT_EQ(board.mode, "edit");
  // Ending FANFARE by name leaves BACKGROUND in place; ENDMUS without a name, in the next program,
  // clears it.
  EXPECT_EQ(board.music, "BACKGROUND");
  // An empty text empties the bar without hiding it.
  Run(R"([["WRITXT",""],["ENDMUS"]])");
  EXPECT_EQ(board.topText, "");
  EXPECT_TRUE(board.topVisible);
  EXPECT_EQ(board.music, "");
}

TEST_F(TutorialFieldRunTest, AnExpectedInputWaitsForTheRightCommittedMove) {
  Start(kSmallGame);
  // Nothing ticks the machine in this test, so the 60000 ms limit can't run out and only the
  // player's moves can end the wait.
  Run(R"([["DISALL"],["RECVAL",[6,6,"5"],60000],["IFELSE",[["PUTLST",[0,0,"won"]]],[["PUTLST",[0,0,"lost"]]]]])");
  ASSERT_EQ(machine.State(), State::WaitingRecVal);
  // The whole board was disabled first, so the plain state of 6,6 shows that the wait itself
  // opened the expected cell, while its neighbour stays closed.
  EXPECT_EQ(Show({{6, 6}, {6, 7}}), "6,6 '' none; 6,7 '' disabled");
  EXPECT_EQ(board.focus, std::make_pair(6, 6));
  EXPECT_TRUE(board.lensVisible);
  EXPECT_TRUE(machine.AllowsEditingCell(6, 6));
  EXPECT_FALSE(machine.AllowsEditingCell(6, 7));

  // A move elsewhere changes nothing; a wrong value is taken back off the board.
  PlayerCommits(6, 7, "5");
  EXPECT_EQ(machine.State(), State::WaitingRecVal);
  PlayerCommits(6, 6, "4");
  EXPECT_EQ(machine.State(), State::WaitingRecVal);
  EXPECT_EQ(Show({{6, 6}}), "6,6 '' none");

  PlayerCommits(6, 6, "5");
  // The matching move resumes the program inside the commit call, and IFELSE takes its first
  // branch because the player gave the answer.
  EXPECT_EQ(machine.State(), State::Finished);
  EXPECT_EQ(Cell(6, 6).Text(), "5");
  EXPECT_EQ(Cell(0, 0).Text(), "won");
  // The frozen rules engine kept the game's sources as they were placed.
  EXPECT_EQ(Show({{3, 3}, {4, 4}}), "3,3 '1' disabled; 4,4 '' disabled");
}

TEST_F(TutorialFieldRunTest, AnExpectedInputThatTimesOutIsAnsweredForThePlayer) {
  Start(kSmallGame);
  Run(R"([["RECVAL",[6,6,"5"],500],["IFELSE",[["PUTLST",[0,0,"won"]]],[["PUTLST",[0,0,"lost"]]]]])");
  // The limit is 500 ms: 20 frames reach about 333 ms and the wait still holds, 40 reach about 667
  // ms and it has ended.
  Frames(20);
  EXPECT_EQ(machine.State(), State::WaitingRecVal);
  Frames(20);
  EXPECT_EQ(machine.State(), State::Finished);
  // The expected "5" is filled in on timeout, yet IFELSE takes its second branch, so a filled-in
  // answer doesn't count as the player's.
  EXPECT_EQ(Show({{6, 6}, {0, 0}}), "6,6 '5' set; 0,0 'lost' set");
}

TEST_F(TutorialFieldRunTest, WaitsAndChaptersStepThroughTheBoard) {
  // The two BLKSEP commands divide the program into blocks 0, 1 and 2, and each one stops the
  // machine until a chapter call moves it on.
  Run(R"([["PUTLST",[1,1,"1"]],["WAIMSE",100],["PUTLST",[1,1,"2"]],["BLKSEP"],
          ["PUTLST",[2,2,"3"]],["BLKSEP"],["PUTLST",[3,3,"4"]]])");
  EXPECT_EQ(machine.State(), State::WaitingMs);
  EXPECT_EQ(Cell(1, 1).Text(), "1");
  // Six frames add up to the 100 ms wait; the program then writes "2" and stops at the first
  // separator.
  Frames(6);
  EXPECT_EQ(machine.State(), State::WaitingForBlockNav);
  EXPECT_EQ(Cell(1, 1).Text(), "2");
  machine.NextChapter();
  EXPECT_EQ(Show({{1, 1}, {2, 2}, {3, 3}}), "1,1 '2' set; 2,2 '3' set; 3,3 '' none");
  EXPECT_EQ(machine.BlockIndex(), 1);
  // Going back runs block 0 again from its beginning, so the machine halts at the 100 ms wait once
  // more.
  machine.PreviousChapter();
  EXPECT_EQ(machine.BlockIndex(), 0);
  EXPECT_EQ(machine.State(), State::WaitingMs);
  // The first call leaves block 0 while its wait is still running, and the second goes from block
  // 1 to block 2, whose end finishes the program.
  machine.NextChapter();
  machine.NextChapter();
  EXPECT_EQ(machine.State(), State::Finished);
  EXPECT_EQ(Cell(3, 3).Text(), "4");
}

TEST_F(TutorialFieldRunTest, TheServedStartProgramsRunOnTheBoard) {
  const std::filesystem::path folder = std::filesystem::path(QM_SOURCE_DIR) / "server/content/tutorials/START";
  for (const char* lang : {"en", "de", "it", "ru", "fr", "es"}) {
    SCOPED_TRACE(lang);
    std::ifstream in(folder / (std::string(lang) + ".json"));
    // A failed ASSERT returns from the whole test, so one missing file also skips the languages
    // after it.
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    Start(kSmallGame);
    int finished = 0;
    // Connected before Start, so a program that ended inside Start would be counted too.
    eng::Subscription onFinished = machine.Finished.Connect([&finished] { ++finished; });
    machine.Start(TutorialProgramParser::Parse(text.str()));
    // A player who never answers: each expected value is filled in when its time runs out, so the
    // machine is ticked a second at a time.
    for (int frame = 0; frame < 600 && machine.State() != State::Finished; ++frame) {
      harness.Step();
      machine.Tick(1.0f);
      // No amount of ticking passes a chapter separator, so the loop has to move on itself.
      if (machine.State() == State::WaitingForBlockNav) machine.NextChapter();
    }
    EXPECT_EQ(machine.State(), State::Finished);
    EXPECT_EQ(finished, 1);
  }
}

}  // namespace
}  // namespace qm
