/*
 * Checks how the parser turns macros, FOREACH loops and dictionary texts into a flat list of
 * commands, and where it gives up. Most cases pair a JSON program with a one-line description of
 * the result, commands joined by semicolons or a text starting with "error: ". The last tests call
 * the substitution directly and push the expansion against its limits on commands, bytes and
 * nesting.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/tutorial/tutorial_placeholder_subst.h"
#include "src/tutorial/tutorial_program_parser.h"
#include "testing/tutorial/tutorial_program_testing.h"

namespace qm {
namespace {

using testing::DescribeParse;
using testing::ExpectParses;

// A chain of `n` macros M1 -> M2 -> ... -> Mn, the last writing "end", called once.
std::string MacroChain(int n) {
  // For n = 2 the result is [{"M1":[["EXEMCR","M2"]],"M2":[["WRITXT","end"]]},["EXEMCR","M1"]].
  std::string table;
  for (int i = 1; i <= n; ++i) {
    table += (i > 1 ? "," : "") + std::string("\"M") + std::to_string(i) + "\":[";
    table += i < n ? "[\"EXEMCR\",\"M" + std::to_string(i + 1) + "\"]]" : "[\"WRITXT\",\"end\"]]";
  }
  return "[{" + table + "},[\"EXEMCR\",\"M1\"]]";
}

// A string that is nothing but a placeholder takes over the argument with its kind, so [3,4] stays
// a coordinate pair; inside longer text the argument is written out, arrays as JSON and null as
// nothing. {{2...}} gathers the arguments from the second on and may be empty. A call without
// arguments leaves {{1}} as it stands, but once there is at least one, a number beyond the last is
// an error.
TEST(TutorialExpansion, MacroParametersKeepTheirKindOrBecomeText) {
  ExpectParses({
      {R"([{"M":[["WRITXT","{{1}}"]]},["EXEMCR","M",5]])", "WRITXT '5'"},
      {R"([{"M":[["WRITXT","{{1}}"]]},["EXEMCR","M"]])", "WRITXT '{{1}}'"},
      {R"([{"M":[["WRITXT","n={{1}}, b={{2}}, l={{3}}, z={{4}}"]]},["EXEMCR","M",2.5,true,[1,{"a":null}],null]])",
       "WRITXT 'n=2.5, b=true, l=[1,{\"a\":null}], z='"},
      {R"([{"M":[["ENALST","{{1}}"]]},["EXEMCR","M",[3,4]]])", "ENALST 3,4"},
      {R"([{"M":[["ENALST","{{2...}}"]]},["EXEMCR","M",[1,1],[2,2],[3,3]]])", "ENALST 2,2 3,3"},
      {R"([{"M":[["ENALST","{{2...}}"]]},["EXEMCR","M",[1,1]]])", "ENALST"},
      {R"([{"M":[["ENALST","{{0...}}"]]},["EXEMCR","M",[1,1]]])", "error: Macro rest parameter {{0}} is out of range."},
      {R"([{"M":[["WRITXT","a{{3}}b"]]},["EXEMCR","M",1,2]])", "error: Macro parameter {{3}} is out of range (have 2 args)."},
      {R"([{"M":[["WRITXT","{{0}}"]]},["EXEMCR","M",1]])", "error: Macro parameter {{0}} is out of range (have 1 args)."},
      {R"([{"M":[["WRITXT","{{{1}}}"]]},["EXEMCR","M","x"]])", "WRITXT '{x}'"},
      // Inserted text is not scanned again.
      {R"([{"M":[["WRITXT","{{1}}{{2}}"]]},["EXEMCR","M","{{2}}","z"]])", "WRITXT '{{2}}z'"},
      // Substitution comes before recognition: arguments may name the macro or the opcode.
      {R"([{"A":[["EXEMCR","{{1}}"]],"B":[["WRITXT","{{1}}"]]},["EXEMCR","A","B"]])", "WRITXT '{{1}}'"},
      {R"([{"A":[["EXEMCR","B","{{1}}"]],"B":[["{{1}}"]]},["EXEMCR","A","HIDTXT"]])", "HIDTXT"},
  });
}

// Names are case-sensitive, so 'm' does not find M. The macro table is checked even when nothing
// calls it, as the cases without EXEMCR show. Entries count from 0 and comment strings count too,
// which makes the 7 after "c" and HIDTXT entry 2.
TEST(TutorialExpansion, MacroCallsFailOnBadNamesCyclesAndDepth) {
  ExpectParses({
      {R"([{"M":[]},["EXEMCR",5]])", "error: EXEMCR at index 1 requires a macro name string."},
      {R"([{"M":[["IFELSE",[["WAIMSE",1],["EXEMCR",null]],[]]]},["EXEMCR","M"]])",
       "error: EXEMCR at index 1 requires a macro name string."},
      {R"([["EXEMCR","M"]])", "error: Unknown tutorial macro 'M'."},
      {R"([{"M":[]},["EXEMCR","m"]])", "error: Unknown tutorial macro 'm'."},
      {R"([{"A":[["EXEMCR","B"]],"B":[["EXEMCR","A"]]},["EXEMCR","A"]])",
       "error: Macro expansion cycle detected: A -> B -> A."},
      {R"([{"":[]}])", "error: Macro name must be a non-empty string."},
      {R"([{"FOREACH":[]}])", "error: Macro name 'FOREACH' collides with a command opcode."},
      {R"([{"M":{}}])", "error: Macro 'M' body must be an array of commands."},
      {R"([{"M":["c",["HIDTXT"],7]}])", "error: Macro 'M' entry 2 must be a command array."},
      {R"([{"M":[null]},["EXEMCR","M"]])", "error: Macro 'M' entry 0 must be a command array."},
  });
  // The depth limit is inclusive: a chain of 32 calls passes and one more fails.
  EXPECT_EQ(DescribeParse(MacroChain(32)), "WRITXT 'end'");
  EXPECT_EQ(DescribeParse(MacroChain(33)), "error: Macro expansion exceeded max depth (32).");
}

// Comment strings in the body produce nothing. A plain {{2}} as the collection is a single
// element, so the argument [5,6] gives one round with the pair 5,6, not two rounds. {{1...}}
// inside an array is spliced in: arguments 7 and 8 followed by 9 give three rounds. The outer
// binder is filled in before the inner loop reads its collection, so ["{{v}}",0] becomes 1,0 and
// then 2,0.
TEST(TutorialExpansion, ForeachRepeatsItsBodyPerElement) {
  ExpectParses({
      {R"([["FOREACH",[[1,2],[3,4]],"c",["comment",["ENALST","{{c}}"],["WRITXT","at {{c}}"]]]])",
       "ENALST 1,2; WRITXT 'at [1,2]'; ENALST 3,4; WRITXT 'at [3,4]'"},
      {R"([["FOREACH",[],"c",[["ENALST","{{c}}"]]]])", ""},
      {R"([["FOREACH","{{1...}}","c",[["ENALST","{{c}}"]]]])", ""},
      {R"([{"M":[["FOREACH","{{2...}}","v",[["WRITXT","{{v}}"]]]]},["EXEMCR","M","a","b","c"]])",
       "WRITXT 'b'; WRITXT 'c'"},
      {R"([{"M":[["FOREACH","{{0...}}","v",[["WRITXT","{{v}}"]]]]},["EXEMCR","M","a"]])", "WRITXT 'a'"},
      {R"([{"M":[["FOREACH","{{2}}","v",[["ENALST","{{v}}"]]]]},["EXEMCR","M","a",[5,6]]])", "ENALST 5,6"},
      {R"([{"M":[["FOREACH","{{3}}","v",[]]]},["EXEMCR","M","a"]])",
       "error: FOREACH collection macro parameter {{3}} is out of range."},
      {R"([{"M":[["FOREACH",["{{1...}}",9],"v",[["WRITXT","{{v}}"]]]]},["EXEMCR","M",7,8]])",
       "WRITXT '7'; WRITXT '8'; WRITXT '9'"},
      {R"([["FOREACH",[1,2],"v",[["FOREACH",[["{{v}}",0]],"w",[["ENALST","{{w}}"]]]]]])", "ENALST 1,0; ENALST 2,0"},
      {R"([["FOREACH",[1,2],"v",[["IFELSE",[["WRITXT","{{v}}"]],[]]]]])",
       "IFELSE [WRITXT '1'] []; IFELSE [WRITXT '2'] []"},
      {R"([["FOREACH",[1],"v"]])", "error: FOREACH requires [\"FOREACH\", collection, binderName, [body...]]."},
      {R"([["FOREACH",[1],"",[]]])", "error: FOREACH binder name must be a non-empty string."},
      {R"([["FOREACH",[1],7,[]]])", "error: FOREACH binder name must be a non-empty string."},
      {R"([["FOREACH",[1],"1x",[]]])", "error: FOREACH binder name must not start with a digit (reserved for {{N}})."},
      {R"([["FOREACH",[1],"v",{}]])", "error: FOREACH body must be an array of commands."},
      {R"([["FOREACH","all","v",[]]])", "error: FOREACH collection string must be {{N}}, {{N...}}, or use a JSON array."},
      {R"([["FOREACH",null,"v",[]]])",
       "error: FOREACH collection must be a JSON array or a macro placeholder {{N}} / {{N...}}."},
  });
}

// Only the exact form with a known key is replaced; an unknown key, a space inside the braces or
// missing braces leave the text alone. Texts in macro bodies, branches and FOREACH collections are
// reached as well.
TEST(TutorialExpansion, DictionaryFillsEveryStringOfEveryCommand) {
  const TutorialDictionary dictionary{{"name", "Ada"}, {"loop", "${name}"}};
  ExpectParses(
      {
          {R"([["WRITXT","Hi ${name}, ${other} ${ name} $name"]])", "WRITXT 'Hi Ada, ${other} ${ name} $name'"},
          {R"([{"M":[["WRITXT","${name}{{1}}"]]},["EXEMCR","M","!"]])", "WRITXT 'Ada!'"},
          {R"([["IFELSE",[["WRITXT","${name}"],"a comment"],[]]])", "IFELSE [WRITXT 'Ada'] []"},
          {R"([["FOREACH",["${name}"],"v",[["WRITXT","{{v}}"]]]])", "WRITXT 'Ada'"},
          // A replacement is not scanned again within one pass.
          {R"([["SWMODE","${loop}"]])", "SWMODE ${name}"},
      },
      &dictionary);
  // An empty dictionary is still passed as a pointer and changes nothing.
  const TutorialDictionary none;
  EXPECT_EQ(DescribeParse(R"([["WRITXT","${name}"]])", &none), "WRITXT '${name}'");
}

// The template must survive because a macro body can be called, and a loop body repeated, many
// times. The first pass leaves {{c}} for the second. The argument 7 turns into text within the
// longer string but stays a number as the value of "k".
TEST(TutorialExpansion, SubstitutionLeavesItsInputUntouched) {
  TutorialExpansionBudget budget;
  const JsonValue templ = JsonValue::parse(R"(["WRITXT","{{1}} {{c}}",{"k":"{{1}}"}])");
  const JsonValue args[] = {JsonValue(7)};
  const JsonValue withArgs = TutorialPlaceholderSubst::ApplyMacroParams(templ, args, budget);
  EXPECT_EQ(withArgs.dump(), R"(["WRITXT","7 {{c}}",{"k":7}])");
  EXPECT_EQ(TutorialPlaceholderSubst::ApplyNamedBinder(withArgs, "c", JsonValue("x"), budget).dump(),
            R"(["WRITXT","7 x",{"k":7}])");
  EXPECT_EQ(templ.dump(), R"(["WRITXT","{{1}} {{c}}",{"k":"{{1}}"}])");
}

// Downloaded programs cannot make the parser run away: output, nesting and command counts are bounded.
TEST(TutorialExpansion, BudgetsEndRunawayExpansionWithTheElementNamed) {
  // Each macro calls the next one ten times: 10^8 commands unless stopped.
  std::string table;
  // Eight levels stay well below the depth limit of 32, so the number of commands is what stops
  // this program.
  for (int i = 1; i <= 8; ++i) {
    table += (i > 1 ? "," : "") + std::string("\"M") + std::to_string(i) + "\":[";
    for (int k = 0; k < 10; ++k) table += (k ? "," : "") + std::string(i < 8 ? "[\"EXEMCR\",\"M" + std::to_string(i + 1) + "\"]" : "[\"HIDTXT\"]");
    table += "]";
  }
  // The comment string between the table and the call counts as an element, hence element 2.
  EXPECT_EQ(DescribeParse("[{" + table + "},\"c\",[\"EXEMCR\",\"M1\"]]"),
            "error: Tutorial program exceeds 50000 commands at program element 2.");

  // A text doubling at every call level.
  std::string doubling = R"({"D0":[["WRITXT","{{1}}"]])";
  // The calls nest 31 deep, just within the limit. The 8 characters grow to 8 * 2^21 = 16777216 by
  // the 21st doubling, so the byte budget runs out long before the innermost macro is reached.
  for (int i = 1; i <= 30; ++i) {
    doubling += ",\"D" + std::to_string(i) + "\":[[\"EXEMCR\",\"D" + std::to_string(i - 1) + "\",\"{{1}}{{1}}\"]]";
  }
  EXPECT_EQ(DescribeParse("[" + doubling + R"(},["HIDTXT"],["EXEMCR","D30","xxxxxxxx"]])"),
            "error: Tutorial expansion of program element 2 exceeds the output budget of 16777216 bytes.");

  // A dictionary text repeated by a long loop.
  const TutorialDictionary big{{"t", std::string(100000, 'w')}};
  std::string many = R"([["FOREACH",[)";
  // One copy of 100000 bytes is harmless, but 400 rounds would need 40000000, and the budget is
  // gone at about the 168th.
  for (int i = 0; i < 400; ++i) many += (i ? "," : "") + std::to_string(i);
  many += R"(],"v",[["WRITXT","${t}"]]]])";
  EXPECT_EQ(DescribeParse(many, &big), "error: Tutorial expansion of program element 0 exceeds the output budget of 16777216 bytes.");

  // An argument wrapped one level deeper at every call.
  std::string wrapping = R"({"W0":[["WRITXT","{{1}}"]])";
  // Each of the 30 wrapping calls adds six array levels, 180 in all against the 128 allowed, while
  // the text stays tiny and the calls remain within the depth limit.
  for (int i = 1; i <= 30; ++i) {
    wrapping += ",\"W" + std::to_string(i) + "\":[[\"EXEMCR\",\"W" + std::to_string(i - 1) + "\",[[[[[[\"{{1}}\"]]]]]]]]";
  }
  EXPECT_EQ(DescribeParse("[" + wrapping + R"(},["EXEMCR","W30",1]])"),
            "error: Tutorial expansion of program element 1 nests deeper than 128 levels.");
}

}  // namespace
}  // namespace qm
