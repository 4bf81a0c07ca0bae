/*
 * Drives the command machine with small JSON programs and checks the calls that reach a recording
 * fake field, the machine's state and how often Finished was raised. The fixture parses and starts
 * a program in one step. Taking the field's calls empties the record, so an expectation on them
 * covers what happened since the last take. Time passes through Tick and input arrives through
 * OnCellTextCommitted. Several programs close with a long pause, which keeps the calls made at the
 * end of a program out of the lists compared.
 */
#include "src/tutorial/tutorial_command_machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "src/tutorial/tutorial_program_parser.h"
#include "testing/tutorial/fake_tutorial_play_field_testing.h"

namespace qm {
namespace {

using ::testing::ElementsAre;
using State = TutorialMachineState;

class TutorialCommandMachineTest : public ::testing::Test {
 protected:
  void Start(std::string_view json) { machine.Start(TutorialProgramParser::Parse(json)); }

  // The order of these members matters: the machine keeps a reference to the field, so the field
  // comes first and is destroyed last. The subscription comes last and goes first, before the
  // counter its handler writes to.
  testing::FakeTutorialPlayField field;
  TutorialCommandMachine machine{field};
  int finished = 0;
  eng::Subscription onFinished = machine.Finished.Connect([this] { ++finished; });
};

// No command here waits, so a single Start runs the list to its end.
constexpr const char* kBoardCommands = R"([
  ["DISALL"],["ENAALL"],["VISALL"],["INVALL"],["CLRALL"],
  ["DISLST",[1,2],[3,4]],["ENALST",[1,2]],["VISLST",[5,6]],["INVLST",[5,6]],["CLRLST",[7,8]],
  ["WRITXT","top"],["WRITXT",""],["WRITXT",null],["SHOTXT"],["HIDTXT"],
  ["WRITXB","bottom"],["WRITXB"],["SHOTXB"],["HIDTXB"],
  ["PUTLST",[0,0,"1"],[1,0,"2"]],["SWCFLD","16"],["SWMODE","edit"],
  ["BEGMUS","FANFARE",true],["ENDMUS"],["ENDMUS","BACKGROUND"],
  ["SETSRC",[0,0]],["SETTRG",[4,4]],["RSTATT",[4,4]],["USETAT",[0,0]],
  ["SETCOL","#ff0000",[2,2]],["RSTCOL",[2,2]],["RSTALA"],["RSTALC"]])";

// The first and last ClearPlayFieldFocus come from starting and ending, not from a command. An
// empty or null WRITXT clears the top text, while WRITXB without an argument writes an empty
// string. The colour "#ff0000" reaches the field as the components 1,0,0,1.
TEST_F(TutorialCommandMachineTest, DrivesTheFieldCommandByCommandUntilTheEnd) {
  Start(kBoardCommands);
  EXPECT_THAT(field.Take(),
              ElementsAre("ClearPlayFieldFocus", "DisableAllCells", "EnableAllCells", "SetAllCellsVisible true",
                          "SetAllCellsVisible false", "ClearAllCellValues", "DisableCells 1,2 3,4", "EnableCells 1,2",
                          "SetCellsVisible 5,6 true", "SetCellsVisible 5,6 false", "ClearCellValues 7,8",
                          "WriteTutorialText top", "ClearTutorialText", "ClearTutorialText", "ShowTopText",
                          "HideTopText", "WriteBottomText bottom", "WriteBottomText ", "ShowBottomText",
                          "HideBottomText", "PutCells 0,0=1 1,0=2", "SwitchChoiceField 16", "SwitchMode edit",
                          "BeginMusic FANFARE true", "EndMusic (none)", "EndMusic BACKGROUND", "SetSourceCells 0,0",
                          "SetTargetCells 4,4", "UnsetAttributeCells 4,4", "UnsetAttributeCells 0,0",
                          "SetCellColors 2,2 1,0,0,1", "ResetCellColors 2,2", "UnsetAllAttributeCells",
                          "ResetAllCellColors", "ClearPlayFieldFocus"));
  EXPECT_EQ(machine.State(), State::Finished);
  EXPECT_EQ(finished, 1);
}

// Finished is raised inside Start here, and is counted because the fixture subscribed before the
// program began.
TEST_F(TutorialCommandMachineTest, EmptyProgramFinishesFromStart) {
  Start("[]");
  EXPECT_EQ(machine.State(), State::Finished);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(machine.ChapterCount(), 0);
}

TEST_F(TutorialCommandMachineTest, ASeparatorWaitsForNavigationUnlessItIsLast) {
  Start(R"([["WRITXT","a"],["BLKSEP"]])");
  EXPECT_EQ(machine.State(), State::Finished);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(machine.ChapterCount(), 1);

  // Starting again on a finished machine is allowed. The count stays at 1 because this program
  // stops at its separator, with a second chapter still to come.
  Start(R"([["WRITXT","a"],["BLKSEP"],["WRITXT","b"]])");
  EXPECT_EQ(machine.State(), State::WaitingForBlockNav);
  EXPECT_EQ(machine.ChapterCount(), 2);
  EXPECT_EQ(finished, 1);
  // A separator inside a branch is no chapter boundary, but ends the program when last there.
  Start(R"([["IFELSE",[["WRITXT","x"],["BLKSEP"]],[]],["WRITXT","never"]])");
  EXPECT_EQ(machine.State(), State::Finished);
  EXPECT_EQ(machine.ChapterCount(), 1);
  // The third Start replaced a program that was still waiting at its separator. That raised
  // nothing, so the count rises by one, for the third program's own end.
  EXPECT_EQ(finished, 2);
}

// The variable n shows which chapters ran: 1 after chapter 0, 11 after chapter 1, 12 once chapter
// 0 is restarted and 22 after chapter 1 again. The check for 22 in chapter 2 would fail if going
// back reset the variables or skipped a chapter.
TEST_F(TutorialCommandMachineTest, ChaptersNavigateForwardsAndBackwards) {
  Start(R"([["ADDVAR","n",1],["WRITXT","c0"],["BLKSEP"],
            ["ADDVAR","n",10],["WRITXT","c1"],["BLKSEP"],
            ["CHKVAR","n","=",22,[["WRITXT","kept"]],[["WRITXT","lost"]]],["WAIMSE",1000],["WRITXT","c2"]])");
  EXPECT_EQ(machine.ChapterCount(), 3);
  EXPECT_EQ(machine.State(), State::WaitingForBlockNav);
  EXPECT_EQ(machine.BlockIndex(), 0);

  machine.NextChapter();  // into chapter 1, which ends at its separator
  EXPECT_EQ(machine.BlockIndex(), 1);
  EXPECT_EQ(machine.State(), State::WaitingForBlockNav);

  machine.PreviousChapter();  // restarts chapter 0
  EXPECT_EQ(machine.BlockIndex(), 0);
  EXPECT_EQ(machine.State(), State::WaitingForBlockNav);
  machine.NextChapter();
  // Drops the calls of the earlier chapters, so the list below holds those of chapter 2 alone.
  field.Take();
  machine.NextChapter();  // variables survive: chapters 0 and 1 each ran twice
  EXPECT_EQ(machine.BlockIndex(), 2);
  EXPECT_EQ(machine.State(), State::WaitingMs);
  EXPECT_THAT(field.Take(), ElementsAre("WriteTutorialText kept"));

  machine.NextChapter();  // while chapter 2 runs: the program ends
  EXPECT_EQ(machine.State(), State::Finished);
  EXPECT_EQ(finished, 1);
}

// A pause of 0 still hands control back and needs a tick, even one of length 0. The pause of 500
// outlasts two ticks of 200 ms (400 in all) and ends on the third, at 600.
TEST_F(TutorialCommandMachineTest, PausesEndOnTheTickThatUsesThemUp) {
  Start(R"([["WAIMSE",0],["WRITXT","after zero"],["WAIMSE",500],["WRITXT","after 500"],["WAIMSE",100000]])");
  EXPECT_EQ(machine.State(), State::WaitingMs);
  field.Take();
  machine.Tick(0);
  EXPECT_THAT(field.Take(), ElementsAre("WriteTutorialText after zero"));
  machine.Tick(0.2f);
  machine.Tick(0.2f);
  EXPECT_TRUE(field.Take().empty());
  machine.Tick(0.2f);
  EXPECT_THAT(field.Take(), ElementsAre("WriteTutorialText after 500"));
  EXPECT_EQ(machine.State(), State::WaitingMs);
}

// Both waits expect the same cell and value, but the first is answered by the player and the
// second runs out. The IFELSE after each shows the result: true after the right answer, false
// after the timeout.
TEST_F(TutorialCommandMachineTest, ExpectedInputAcceptsTheValueInAnyCaseAndTimesOut) {
  Start(R"([["DISLST",[2,3]],
            ["RECVAL",[2,3,"a"],1000],["IFELSE",[["WRITXT","right"]],[["WRITXT","given"]]],
            ["RECVAL",[2,3,"a"],1000],["IFELSE",[["WRITXT","right"]],[["WRITXT","given"]]],["WAIMSE",5000]])");
  // The disabled state is undone before the focus moves there.
  EXPECT_THAT(field.Take(), ElementsAre("ClearPlayFieldFocus", "DisableCells 2,3", "ActivateCell 2,3", "FocusCell 2,3",
                                        "SetFocusLensVisible true"));
  int x = -1, y = -1;
  EXPECT_TRUE(machine.TryGetRecValTarget(x, y));
  // One number checks both coordinates: 2 * 10 + 3 = 23.
  EXPECT_EQ(x * 10 + y, 23);
  EXPECT_TRUE(machine.AllowsEditingCell(2, 3));
  EXPECT_FALSE(machine.AllowsEditingCell(2, 4));

  machine.OnCellTextCommitted(2, 4, "a");  // another cell: ignored
  machine.OnCellTextCommitted(2, 3, "b");  // wrong: emptied, still waiting
  EXPECT_THAT(field.Take(), ElementsAre("ClearCellText 2,3"));
  EXPECT_EQ(machine.State(), State::WaitingRecVal);

  machine.OnCellTextCommitted(2, 3, "A");
  // The accepted answer runs the program on within the same call, through the branch and into the
  // second RECVAL, so the list already holds the focus calls for the next wait.
  EXPECT_THAT(field.Take(), ElementsAre("ClearPlayFieldFocus", "ClearPlayFieldFocus", "WriteTutorialText right",
                                        "ActivateCell 2,3", "FocusCell 2,3", "SetFocusLensVisible true"));

  machine.Tick(0.5f);
  EXPECT_EQ(machine.State(), State::WaitingRecVal);
  // The two halves add up to exactly the 1000 ms allowed, and reaching the limit is enough to end
  // the wait.
  machine.Tick(0.5f);  // time is up: the machine answers itself
  EXPECT_THAT(field.Take(), ElementsAre("ActivateCell 2,3", "SetCellText 2,3 a", "ClearPlayFieldFocus",
                                        "ClearPlayFieldFocus", "WriteTutorialText given"));
  EXPECT_EQ(machine.State(), State::WaitingMs);
  EXPECT_FALSE(machine.AllowsEditingCell(2, 3));
  EXPECT_FALSE(machine.TryGetRecValTarget(x, y));
  // Without a pending input the outputs are overwritten with zeros, so the 2 and 3 from the
  // earlier call do not linger.
  EXPECT_EQ(x + y, 0);
}

// IFELSE looks at the result left by the command just before it. The timeout leaves false, but the
// WRITXT in between succeeds and sets it to true again, so the first branch runs.
TEST_F(TutorialCommandMachineTest, BranchesTestTheResultOfTheCommandBefore) {
  Start(R"([["RECVAL",[0,0,"1"],10],["WRITXT","between"],["IFELSE",[["WRITXT","then"]],[["WRITXT","else"]]]])");
  machine.Tick(1);
  EXPECT_THAT(field.calls, ::testing::Contains("WriteTutorialText then"));
  EXPECT_THAT(field.calls, ::testing::Not(::testing::Contains("WriteTutorialText else")));

  // An unset variable counts as 0, both for adding (0 + 3 = 3) and for comparing (0 >= 0). Inside
  // the branches of CHKVAR the comparison is still the last result: 5 < 5 is false, so the inner
  // IFELSE takes its second list. Once a branch has completed the result is true, whichever side
  // was taken.
  Start(R"([["SETVAR","big",5],["ADDVAR","fresh",3],
            ["CHKVAR","fresh","=",3,[["WRITXT","added to 0"]],[]],
            ["CHKVAR","never",">=",0,[["IFELSE",[["WRITXT","unset is 0"]],[]]],[]],
            ["CHKVAR","big","<",5,[],[["IFELSE",[],[["WRITXT","else sees false"]]]]],
            ["IFELSE",[["WRITXT","a branch ends true"]],[]]])");
  EXPECT_THAT(field.Take(), ::testing::IsSupersetOf({"WriteTutorialText added to 0", "WriteTutorialText unset is 0",
                                                      "WriteTutorialText else sees false",
                                                      "WriteTutorialText a branch ends true"}));
  // The pairs 1, 2 and 2, 2 separate the strict operators from those that accept equality. The
  // unknown operator "!" yields false for both.
  for (const char* op : {"<", "<=", "=", ">=", ">", "!"}) {
    const std::string o = op;
    EXPECT_EQ(TutorialCommandMachine::CompareVar(1, op, 2), o == "<" || o == "<=") << op;
    EXPECT_EQ(TutorialCommandMachine::CompareVar(2, op, 2), o == "<=" || o == "=" || o == ">=") << op;
  }
}

TEST_F(TutorialCommandMachineTest, LoopsRunUntilTheyWaitExitOrOverflow) {
  eng::LogCapture log;
  // Quiet mode is set through a static call and would outlast this test, so the last line turns it
  // off. EXPECT failures do not return early, so that line is still reached.
  eng::Log::SetQuiet(true);
  Start(R"([["STRLOO",[["ADDVAR","i",1],["CHKVAR","i","=",3,[["IFELSE",[["EXILOO"]],[]]],[]],["WAIMSE",1]]],
            ["WRITXT","out"],["WAIMSE",1]])");
  // The start runs pass one (i = 1) up to its pause, and the ticks run passes two and three. At i
  // = 3 EXILOO sits two branches deep and must unwind both before it leaves the loop.
  machine.Tick(0.001f);
  machine.Tick(0.001f);
  EXPECT_EQ(field.calls.back(), "WriteTutorialText out");
  EXPECT_EQ(machine.State(), State::WaitingMs);

  // An empty body and a body without a wait both reach the limit of 10000 iterations. With at most
  // one command and one restart per pass that is about 20000 steps, well below the budget of
  // 100000, so it is the loop limit that acts.
  for (const char* json : {R"([["STRLOO",[]],["WRITXT","never"]])", R"([["STRLOO",[["SETVAR","v",1]]]])"}) {
    finished = 0;
    Start(json);
    EXPECT_EQ(machine.State(), State::Finished) << json;
    EXPECT_EQ(finished, 1) << json;
  }
  // One error for each of the two programs; the loop that paused in each pass logged none.
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "TutorialCommandMachine: STRLOO exceeded max iterations (10000); exiting loop."));

  // Only a program built by hand can hold an unknown code; both are logged and skipped.
  TutorialProgram program = TutorialProgramParser::Parse(R"([["EXILOO"],["WRITXT","goes on"]])");
  TutorialCommand bogus;
  bogus.Code = "BOGUS";
  // Placed between EXILOO and WRITXT, so the text written afterwards proves that the machine went
  // on past both.
  program.Commands.insert(program.Commands.begin() + 1, bogus);
  field.Take();
  machine.Start(std::move(program));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "TutorialCommandMachine: EXILOO with no active STRLOO."));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "TutorialCommandMachine: unhandled command code 'BOGUS'."));
  EXPECT_THAT(field.Take(), ElementsAre("ClearPlayFieldFocus", "WriteTutorialText goes on", "ClearPlayFieldFocus"));
  EXPECT_EQ(machine.State(), State::Finished);
  eng::Log::SetQuiet(false);
}

// A downloaded program cannot keep a frame busy: loops inside loops stop at the step budget.
TEST_F(TutorialCommandMachineTest, StepsWithoutAWaitAreBounded) {
  eng::LogCapture log;
  eng::Log::SetQuiet(true);
  // Neither loop reaches its own limit. The inner one leaves after 5 passes, and a round of the
  // outer one costs about 18 steps, so the budget of 100000 is spent after some 5500 rounds, short
  // of 10000. The leading pause moves the overrun into Tick, and Finished is still raised there.
  Start(R"([["WAIMSE",1],
            ["STRLOO",[["SETVAR","i",0],["STRLOO",[["ADDVAR","i",1],["CHKVAR","i","=",5,[["EXILOO"]],[]]]]]],
            ["WRITXT","never"]])");
  EXPECT_EQ(machine.State(), State::WaitingMs);
  machine.Tick(1);
  EXPECT_EQ(machine.State(), State::Finished);
  EXPECT_EQ(finished, 1);
  // The text stops before the command index, which the test leaves open.
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error,
                           "TutorialCommandMachine: more than 100000 commands ran without a wait (chapter 0, command"));
  eng::Log::SetQuiet(false);
}

TEST_F(TutorialCommandMachineTest, StopForgetsTheProgramWithoutFinishing) {
  Start(R"([["SETVAR","n",1],["RECVAL",[1,1,"2"],1000],["WRITXT","never"]])");
  machine.Stop();
  EXPECT_EQ(machine.State(), State::Idle);
  EXPECT_FALSE(machine.AllowsEditingCell(1, 1));
  // Five seconds exceed the timeout of 1000 ms, and the text committed next is the right answer.
  // Neither may revive the stopped program.
  machine.Tick(5);
  machine.OnCellTextCommitted(1, 1, "2");
  EXPECT_EQ(finished, 0);
  EXPECT_NE(field.calls.back(), "WriteTutorialText never");

  // Stopped from inside one of its own field calls, it runs nothing more.
  field.onCall = [this](const std::string& call) {
    if (call == "HideTopText") machine.Stop();
  };
  Start(R"([["HIDTXT"],["WRITXT","never"]])");
  EXPECT_EQ(machine.State(), State::Idle);
  // Stop itself clears the focus, so that call follows HideTopText as the last one.
  EXPECT_EQ(field.calls.back(), "ClearPlayFieldFocus");
  EXPECT_EQ(finished, 0);
}

// The finish handler runs inside the machine's call and may drop the machine there.
TEST(TutorialCommandMachine, FinishHandlerMayDestroyTheMachine) {
  testing::FakeTutorialPlayField field;
  // The number picks the call that ends the program: 0 for Start, 1 for Tick, 2 for a committed
  // text and 3 for NextChapter. After raising Finished, none of these paths may touch a member
  // again.
  for (const auto& [json, act] : std::vector<std::pair<const char*, int>>{
           {"[]", 0}, {R"([["WAIMSE",1]])", 1}, {R"([["RECVAL",[0,0,"x"],1]])", 2}, {R"([["WRITXT","a"],["BLKSEP"],["HIDTXT"]])", 3}}) {
    auto machine = std::make_unique<TutorialCommandMachine>(field);
    // The handler destroys the signal while it is being raised, and the subscription outlives it
    // until the end of the loop body.
    eng::Subscription drop = machine->Finished.Connect([&] { machine.reset(); });
    machine->Start(TutorialProgramParser::Parse(json));
    if (act == 1) machine->Tick(1);
    if (act == 2) machine->OnCellTextCommitted(0, 0, "X");
    if (act == 3) machine->NextChapter();
    EXPECT_EQ(machine, nullptr) << json;
  }
}

}  // namespace
}  // namespace qm
