/*
 * Pins down what program text is accepted, what it turns into and which message refuses it. Three
 * of the tests hand tables of JSON text and expected description to ExpectParses, where commands
 * are joined by "; ", nested bodies stand in square brackets and a refusal reads "error: " plus
 * the message. The rest call the parser directly: opcode lookup, the formatting of a syntax error
 * with its index and surrounding text, and the non-throwing entry point with its log entries. The
 * last test also changes the log's quiet flag and switches it back at its end.
 */
#include "src/tutorial/tutorial_program_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "testing/tutorial/tutorial_program_testing.h"

namespace qm {
namespace {

using testing::DescribeParse;
using testing::ExpectParses;

// The rows fix how loosely arguments are read. Numbers may come as strings, with spaces around
// them (" 4 " is 4), or in exponent form (1e3 is 1000), and a surplus element such as "extra" is
// ignored. A missing WRITXT argument gives empty text while null gives none, so the two must stay
// distinct; ENDMUS likewise keeps "" apart from null. Colours come out with eight digits: a
// missing alpha becomes FF, and the short #0f08 doubles each digit to #00FF0088. SWMODE lets
// "anything" through.
TEST(TutorialProgramParser, ReadsEveryArgumentForm) {
  ExpectParses({
      {R"([["DISALL"],["ENAALL"],["VISALL"],["INVALL"],["CLRALL"],["SHOTXT"],["HIDTXT"],["SHOTXB"],["HIDTXB"],)"
       R"(["RSTALA"],["RSTALC"],["EXILOO"],["BLKSEP"]])",
       "DISALL; ENAALL; VISALL; INVALL; CLRALL; SHOTXT; HIDTXT; SHOTXB; HIDTXB; RSTALA; RSTALC; EXILOO; BLKSEP"},
      {R"([["DISLST",[0,1]],["ENALST",[1,2],["3"," 4 "]],["VISLST"],["INVLST",[5,6,"extra"]],["CLRLST",[7,8]]])",
       "DISLST 0,1; ENALST 1,2 3,4; VISLST; INVLST 5,6; CLRLST 7,8"},
      {R"([["SETSRC",[1,1]],["SETTRG",[2,2]],["RSTATT",[3,3]],["USETAT",[4,4]],["RSTCOL",[5,5]]])",
       "SETSRC 1,1; SETTRG 2,2; RSTATT 3,3; USETAT 4,4; RSTCOL 5,5"},
      {R"([["WRITXT"],["WRITXT",null],["WRITXT","hi"],["WRITXT",2.5],["WRITXT",7],["WRITXT",true],["WRITXB","b"]])",
       "WRITXT ''; WRITXT (none); WRITXT 'hi'; WRITXT '2.5'; WRITXT '7'; WRITXT 'true'; WRITXB 'b'"},
      {R"([["PUTLST",[1,2,"a"],[3,4,5],[5,6,null]],["PUTLST"]])", "PUTLST 1,2=a 3,4=5 5,6=; PUTLST"},
      {R"([["WAIMSE",500],["WAIMSE","-20"],["WAIMSE",1e3]])", "WAIMSE 500; WAIMSE -20; WAIMSE 1000"},
      {R"([["RECVAL",[2,3,"a"],1500],["RECVAL",[0,0,12],"100"]])", "RECVAL 2,3=a 1500; RECVAL 0,0=12 100"},
      {R"([["SWCFLD","16"],["SWMODE","edit"],["SWMODE","anything"]])", "SWCFLD 16; SWMODE edit; SWMODE anything"},
      {R"([["BEGMUS","fanfare",true],["BEGMUS","BACKGROUND",false]])", "BEGMUS fanfare cyclic; BEGMUS BACKGROUND once"},
      {R"([["ENDMUS"],["ENDMUS",null],["ENDMUS",""],["ENDMUS","Fanfare"]])", "ENDMUS; ENDMUS; ENDMUS ; ENDMUS Fanfare"},
      {R"([["SETVAR","n",3],["ADDVAR","n","-1"]])", "SETVAR n 3; ADDVAR n -1"},
      {R"([["CHKVAR","n",">=",2,[["WRITXT","big"]],[]]])", "CHKVAR n >= 2 [WRITXT 'big'] []"},
      {R"([["IFELSE",[["WAIMSE",1]],[["IFELSE",[],[["BLKSEP"]]]]]])", "IFELSE [WAIMSE 1] [IFELSE [] [BLKSEP]]"},
      {R"([["STRLOO",[["WAIMSE",10],["EXILOO"]]]])", "STRLOO [WAIMSE 10; EXILOO]"},
      {R"([["SETCOL","#ff0000",[1,2]],["SETCOL","ff0000"],["SETCOL"," red ",[0,0]],["SETCOL","#0f08"]])",
       "SETCOL #FF0000FF 1,2; SETCOL #FF0000FF; SETCOL #FF0000FF 0,0; SETCOL #00FF0088"},
      // 64-bit values narrow to 32 bits by wrapping.
      {R"([["ENALST",[4294967297,-1]]])", "ENALST 1,-1"},
  });
}

// Once a command or the table has been read, a further object is a fault, so both the table after
// BLKSEP and the second table are refused, while a string such as "c3" may still stand between
// commands. The index in the message counts elements of the whole array, comments and table
// included: with "c", then M's table, then N's, the fault is at 2. Empty and whitespace-only text
// get their own message instead of a syntax error.
TEST(TutorialProgramParser, ReadsCommentsAndTheMacroTableOnlyAtTheHead) {
  ExpectParses({
      {"[]", ""},
      {R"(["a comment","another"])", ""},
      {R"(["c1","c2",{"M":["inside",["WRITXT","m"]]},["EXEMCR","M"],"c3",["BLKSEP"]])", "WRITXT 'm'; BLKSEP"},
      {R"([["BLKSEP"],{"M":[]}])", "error: Program element at index 1 must be a command array."},
      {R"(["c",{"M":[]},{"N":[]}])", "error: Program element at index 2 must be a command array."},
      {R"([null])", "error: Program element at index 0 must be a command array."},
      {R"([[["BLKSEP"]]])", "error: Program element at index 0 looks like a nested chapter; use a flat command list with BLKSEP."},
      {R"({"not":"array"})", "error: Tutorial JSON must be a flat array of commands."},
      {"  \n ", "error: Tutorial JSON is empty."},
      {"", "error: Tutorial JSON is empty."},
  });
}

// The messages are compared in full, so rewording one in the parser means changing its row here.
// An index counts within the array being read: the stray 7 in the IFELSE body is element 1 of that
// body, not of the program. 99999999999999999999 is refused because it does not fit 64 bits,
// whereas 4294967297 in the test above fits and wraps to 1. WRITXB reports its faults under
// WRITXT's name.
TEST(TutorialProgramParser, RefusesFaultyCommandsWithTheirMessages) {
  ExpectParses({
      {R"(["c",[]])", "error: Command at index 1 must be a non-empty array."},
      {R"([[5]])", "error: Command code at index 0 must be a string."},
      {R"([["EXEMCR"]])", "error: EXEMCR must be expanded before ParseCommand."},
      {R"([["IFELSE",[["FOREACH"]],[]]])", "error: FOREACH requires [\"FOREACH\", collection, binderName, [body...]]."},
      {R"([["disall"]])", "error: Unknown tutorial command code 'disall'."},
      {R"([["NOPE"]])", "error: Unknown tutorial command code 'NOPE'."},
      {R"([["ENALST",[1]]])", "error: ENALST entries must be [x, y]."},
      {R"([["SETSRC",5]])", "error: SETSRC entries must be [x, y]."},
      {R"([["DISLST",["a",1]]])", "error: DISLST x must be a number."},
      {R"([["DISLST",[1,2.5]]])", "error: DISLST y must be a number."},
      {R"([["DISLST",[1,"+-2"]]])", "error: DISLST y must be a number."},
      {R"([["DISLST",[1,"99999999999999999999"]]])", "error: DISLST y must be a number."},
      {R"([["PUTLST",[1,2]]])", "error: PUTLST entries must be [x, y, value]."},
      {R"([["PUTLST",[1,2,[3]]]])", "error: Cell value must be a string, number, or empty."},
      {R"([["PUTLST",[true,2,3]]])", "error: PUTLST x must be a number."},
      {R"([["WRITXT",{}]])", "error: WRITXT argument must be a string, number, boolean, or null."},
      {R"([["WRITXB",[1]]])", "error: WRITXT argument must be a string, number, boolean, or null."},
      {R"([["WAIMSE"]])", "error: WAIMSE requires a milliseconds argument."},
      {R"([["WAIMSE",null]])", "error: WAIMSE timeout must be a number."},
      {R"([["RECVAL",[1,2,"a"]]])", "error: RECVAL requires [x,y,value] and timeoutMs."},
      {R"([["RECVAL",[1,2],100]])", "error: RECVAL cell must be [x, y, value]."},
      {R"([["RECVAL",[1,"y",3],100]])", "error: RECVAL y must be a number."},
      {R"([["RECVAL",[1,2,3],"soon"]])", "error: RECVAL timeout must be a number."},
      {R"([["SWCFLD",16]])", "error: SWCFLD requires a representation code string."},
      {R"([["SWMODE"]])", "error: SWMODE requires 'play' or 'edit'."},
      {R"([["BEGMUS","FANFARE"]])", "error: BEGMUS requires kind string and cyclic boolean."},
      {R"([["BEGMUS",1,true]])", "error: BEGMUS kind must be a string."},
      {R"([["BEGMUS","DRUMS",true]])", "error: BEGMUS kind must be FANFARE or BACKGROUND."},
      {R"([["BEGMUS","FANFARE",0]])", "error: BEGMUS cyclic flag must be a boolean."},
      {R"([["ENDMUS","DRUMS"]])", "error: ENDMUS kind must be FANFARE or BACKGROUND."},
      {R"([["ENDMUS",1]])", "error: ENDMUS kind must be a string."},
      {R"([["IFELSE",[]]])", "error: IFELSE requires then and else command arrays."},
      {R"([["IFELSE",[],"no"]])", "error: IFELSE else must be an array of commands."},
      {R"([["IFELSE",[["WAIMSE",1],["BOGUS"]],[]]])", "error: Unknown tutorial command code 'BOGUS'."},
      {R"([["IFELSE",[["WAIMSE",1],7],[]]])", "error: Macro command at index 1 must be a command array."},
      {R"([["SETVAR","n"]])", "error: SETVAR requires a variable name and a numeric value."},
      {R"([["ADDVAR","",1]])", "error: ADDVAR variable name must be a non-empty string."},
      {R"([["ADDVAR","n",true]])", "error: ADDVAR value must be a number."},
      {R"([["CHKVAR","n","=",1,[]]])", "error: CHKVAR requires name, operator, value, then[], else[]."},
      {R"([["CHKVAR",3,"=",1,[],[]]])", "error: CHKVAR variable name must be a non-empty string."},
      {R"([["CHKVAR","n",1,1,[],[]]])", "error: CHKVAR operator must be a string."},
      {R"([["CHKVAR","n","!=",1,[],[]]])", "error: CHKVAR operator must be one of < <= = >= >."},
      {R"([["CHKVAR","n","<","x",[],[]]])", "error: CHKVAR value must be a number."},
      {R"([["CHKVAR","n","<",1,{},[]]])", "error: CHKVAR then must be an array of commands."},
      {R"([["STRLOO"]])", "error: STRLOO requires a command-array body."},
      {R"([["STRLOO","body"]])", "error: STRLOO body must be an array of commands."},
      {R"([["SETCOL"]])", "error: SETCOL requires a color string."},
      {R"([["SETCOL","  "]])", "error: SETCOL color must be a non-empty string such as '#ff0000'."},
      {R"([["SETCOL",1]])", "error: SETCOL color must be a non-empty string such as '#ff0000'."},
      {R"([["SETCOL"," reddish "]])", "error: SETCOL color ' reddish ' is not a valid HTML color."},
      {R"([["SETCOL","red",[1]]])", "error: SETCOL entries must be [x, y]."},
  });
}

TEST(TutorialProgramParser, KnowsExactlyTheFortyOpcodes) {
  // FOREACH and EXEMCR count as known codes although they are expanded during parsing.
  for (const char* code : {"DISALL", "FOREACH", "EXEMCR", "USETAT", "EXILOO", "BLKSEP"}) {
    EXPECT_TRUE(TutorialCommandCodes::IsKnown(code)) << code;
  }
  // Lookup is by exact spelling, so a change of case or a trailing space is enough to miss.
  for (const char* code : {"", "disall", "FOREACH ", "MACRO", "Blksep"}) {
    EXPECT_FALSE(TutorialCommandCodes::IsKnown(code)) << code;
  }
}

TEST(TutorialProgramParser, SyntaxErrorsShowTheirIndexAndTheTextAround) {
  // Formats what Parse throws, giving the checks below the finished text. An exception that the
  // catch does not match leaves the lambda and fails the test.
  const auto error = [](std::string_view json) {
    try {
      TutorialProgramParser::Parse(json);
    } catch (const TutorialJsonSyntaxError& e) {
      return TutorialProgramParser::FormatParseError(json, e);
    }
    // Reached when the text parses. It contains no " at index", so the searches below fail instead
    // of matching by accident.
    return std::string("no syntax error");
  };
  // The reader's own wording before " at index" is cut off and the rest compared exactly. Were
  // that part absent, substr would get npos and throw.
  EXPECT_EQ(error("x").substr(error("x").find(" at index")), " at index 0 (char 'x' U+0078). Near: \u2026x\u2026");
  const std::string atEnd = error("[1,");
  // Index 3 is one past the last character, so '?' stands in and the code is -1 printed as 32
  // bits. A real question mark shows U+003F, as in the long text below.
  EXPECT_NE(atEnd.find(" at index 3 (char '?' U+FFFFFFFF). Near: \u2026[1,\u2026"), std::string::npos) << atEnd;
  // The index counts UTF-16 units; line breaks and tabs in the window are shown escaped.
  const std::string wide = error("[\"\xC3\xA9\xF0\x9F\x98\x80\",\n\t@]");
  // The units are bracket 0, quote 1, the accented letter 2, the emoji 3 and 4 as a surrogate
  // pair, quote 5, comma 6, line break 7 and tab 8, which puts @ at 9. Counted in UTF-8 bytes it
  // would be 12.
  EXPECT_NE(wide.find(" at index 9 (char '@' U+0040). Near: \u2026[\"\xC3\xA9\xF0\x9F\x98\x80\",\\n\\t@]\u2026"),
            std::string::npos)
      << wide;
  // The window starts 40 units before the index and is at most 80 long.
  const std::string longText = "[" + std::string(100, ' ') + "?" + std::string(100, ' ') + "]";
  const std::string windowed = error(longText);
  // The question mark sits at 101, after the bracket and 100 spaces. The window covers 61 to 140:
  // 40 spaces, the mark and 39 spaces make 80.
  EXPECT_NE(windowed.find("at index 101 (char '?' U+003F). Near: \u2026" + std::string(40, ' ') + "?" +
                          std::string(39, ' ') + "\u2026"),
            std::string::npos)
      << windowed;
}

TEST(TutorialProgramParser, TryParseReportsAndLogsWithoutThrowing) {
  eng::LogCapture log;
  // Entries must still reach the capture while the log is quiet; the Contains checks below depend
  // on it.
  eng::Log::SetQuiet(true);
  std::optional<TutorialProgram> program;
  std::string error;
  EXPECT_TRUE(TutorialProgramParser::TryParse(R"([["WAIMSE",1]])", nullptr, program, error));
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(program.has_value());
  EXPECT_EQ(program->Commands.size(), 1u);
  EXPECT_TRUE(error.empty());

  // The optional still holds the program of the successful call, so a failure has to clear it as
  // well as return false.
  EXPECT_FALSE(TutorialProgramParser::TryParse(R"([["NOPE"]])", nullptr, program, error));
  EXPECT_FALSE(program.has_value());
  // The caller gets the bare message; the class name in front of it belongs to the log entry.
  EXPECT_EQ(error, "Unknown tutorial command code 'NOPE'.");
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "TutorialProgramParser: Unknown tutorial command code 'NOPE'."));

  EXPECT_FALSE(TutorialProgramParser::TryParse("[1,", nullptr, program, error));
  // A syntax error reaches the caller already formatted with its index and character.
  EXPECT_NE(error.find(" at index 3 (char '?' U+FFFFFFFF)"), std::string::npos) << error;
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "TutorialProgramParser: "));

  // Downloaded text over the reader's limits fails the same way, naming where.
  EXPECT_FALSE(TutorialProgramParser::TryParse(std::string(70, '['), nullptr, program, error));
  // The brackets at 0 to 63 open the 64 permitted levels and the one at 64 is refused, so the
  // missing closing brackets never come into it.
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error,
                           "TutorialProgramParser: nesting deeper than 64 levels at index 64 (char '[' U+005B)"));
  // The flag is not tied to a local object, so it would stay set for tests that run later in this
  // process.
  eng::Log::SetQuiet(false);
}

}  // namespace
}  // namespace qm
