// The triple rule on a real 5 x 5 field: pairs, implied values, equation checks and cell status.
// The cell under test stands in the centre (2, 2), so all sixteen neighbours exist.

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "testing/puzzle/cell_field_testing.h"
#include "src/puzzle/cells/hexa_pair.h"
#include "src/puzzle/cells/play_field_presentation.h"

namespace qm {
namespace {

using S = HexaState;
using L = LinkValueType;
constexpr int kX = 2, kY = 2;

// A step from the centre cell; positive dy is up, as the Up link is {0, 1}. On this field both
// parts must stay within -2 to 2.
struct Offset {
  int dx, dy;
};

// Fixture that places cells relative to the centre. The field, the controller, the settings and
// the number set come from the base class, and the tests drive the rule through HexaScript,
// HexaPair and HexaScriptHelper instead of bare model indices.
class TripleRule : public test_support::CellFieldTest {
 protected:
  HexaScript& Centre() { return Cell(kX, kY); }
  // The default state Set makes a filled neighbour count as a triple base, so tests name a state
  // only when it matters.
  HexaScript& PutAt(Offset o, std::string_view text, S state = S::Set) {
    return Put(kX + o.dx, kY + o.dy, text, state);
  }
  CellRef RefAt(Offset o) { return Ref(kX + o.dx, kY + o.dy); }
  // Recomputes the centre's state for the given text. The state is put back to None first, because
  // CheckMyStatus leaves fixed states alone and treats an old TargetMutable as an open target; the
  // result then depends on text, neighbours and targets only.
  S StatusOf(std::string_view text) {
    Centre().SetText(text);
    Centre().SetMyState(S::None);
    Centre().CheckMyStatus();
    return Centre().MyState();
  }
};

// Fills one of the twelve pairs at a time and checks the same triple from three sides: the implied
// value, the equation test and the status of the centre. For the first row 9 stands two above and
// 4 one above, so the centre must be 9 - 4 = 5.
TEST_F(TripleRule, TwelvePairKindsImplyTheValueOfTheThirdCellAndCheckIt) {
  struct Row {
    const char* kind;
    Offset a;
    const char* aText;
    Offset b;
    const char* bText;
    int implied;
  };
  // a is as1 and b as2 of the pair the centre forms with them.
  const std::vector<Row> rows = {
      {"bottom of (Up2, Up)", {0, 2}, "9", {0, 1}, "4", 5},
      {"middle of (Up, Down)", {0, 1}, "9", {0, -1}, "4", 5},
      {"top of (Down2, Down)", {0, -2}, "4", {0, -1}, "5", 9},
      {"lower end of (UpRight2, UpRight)", {2, 2}, "12", {1, 1}, "3", 4},
      {"middle of (UpRight, DownLeft)", {1, 1}, "12", {-1, -1}, "3", 4},
      {"upper end of (DownLeft2, DownLeft)", {-2, -2}, "3", {-1, -1}, "4", 12},
      {"lower end of (UpLeft2, UpLeft)", {-2, 2}, "12", {-1, 1}, "3", 4},
      {"middle of (UpLeft, DownRight)", {-1, 1}, "12", {1, -1}, "3", 4},
      {"upper end of (DownRight2, DownRight)", {2, -2}, "3", {1, -1}, "4", 12},
      {"left end of (Right2, Right)", {2, 0}, "9", {1, 0}, "4", 5},
      {"middle of (Right, Left)", {1, 0}, "9", {-1, 0}, "4", 5},
      {"right end of (Left2, Left)", {-2, 0}, "4", {-1, 0}, "5", 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    // Neighbours left from the row before would form further pairs, and the size check for one
    // pair would fail.
    field->ResetHexas();
    PutAt(row.a, row.aText);
    PutAt(row.b, row.bText);
    const std::vector<HexaPair> pairs = Centre().GetAssociatedPairList();
    ASSERT_EQ(pairs.size(), 1u);
    // The order within the pair matters, since it sets the direction of the link and with it the
    // operation.
    EXPECT_EQ(pairs[0].as1, RefAt(row.a));
    EXPECT_EQ(pairs[0].as2, RefAt(row.b));
    EXPECT_EQ(pairs[0].GetAssociatedValue(), row.implied);
    EXPECT_TRUE(pairs[0].AssociatedEquationHolds(row.implied));
    // One more than the implied value must fail: in the first row 6 + 4 is 10, not 9, and in the
    // first diagonal row 5 x 3 is 15, not 12.
    EXPECT_FALSE(pairs[0].AssociatedEquationHolds(row.implied + 1));
    const std::vector<CellRef> third = pairs[0].GetConnectedCells();
    // Only membership is asked for, as two adjacent cells can have a third cell on either side.
    EXPECT_NE(std::find(third.begin(), third.end(), Ref(kX, kY)), third.end());

    // One implied value alone is no conflict, so the empty centre stays None.
    EXPECT_EQ(StatusOf(""), S::None);
    EXPECT_EQ(StatusOf(std::to_string(row.implied)), S::Set);
    EXPECT_EQ(StatusOf(std::to_string(row.implied + 1)), S::Error);
  }
}

// Turns the pair around the centre through all sixteen links. With 6 in the centre and 2 next to
// it, Up adds to 8, Down subtracts to 4, UpRight multiplies to 12 and DownLeft divides to 3.
TEST_F(TripleRule, PairOrientationDecidesTheOperationAndTheThirdCells) {
  struct Row {
    L link;
    Offset to;
    const char* p;  // as1, in the centre
    const char* q;  // as2
    std::optional<int> value;
    // For neighbouring cells the cell beyond as2 comes first, and it is the one the value belongs
    // to; the cell beyond as1 follows. At distance 2 only the middle is left.
    std::vector<Offset> third;
  };
  const std::vector<Row> rows = {
      {L::Up, {0, 1}, "6", "2", 8, {{0, 2}, {0, -1}}},
      {L::Down, {0, -1}, "6", "2", 4, {{0, -2}, {0, 1}}},
      {L::Right, {1, 0}, "6", "2", 8, {{2, 0}, {-1, 0}}},
      {L::Left, {-1, 0}, "6", "2", 4, {{-2, 0}, {1, 0}}},
      {L::UpRight, {1, 1}, "6", "2", 12, {{2, 2}, {-1, -1}}},
      {L::UpLeft, {-1, 1}, "6", "2", 12, {{-2, 2}, {1, -1}}},
      {L::DownLeft, {-1, -1}, "6", "2", 3, {{-2, -2}, {1, 1}}},
      {L::DownRight, {1, -1}, "6", "2", 3, {{2, -2}, {-1, 1}}},
      // Distance 2: the upper (or right) end comes first, the value is the middle's.
      {L::Up2, {0, 2}, "6", "2", -4, {{0, 1}}},
      {L::Down2, {0, -2}, "6", "2", 4, {{0, -1}}},
      {L::Right2, {2, 0}, "6", "2", -4, {{1, 0}}},
      {L::Left2, {-2, 0}, "6", "2", 4, {{-1, 0}}},
      {L::UpRight2, {2, 2}, "3", "12", 4, {{1, 1}}},
      {L::UpLeft2, {-2, 2}, "3", "12", 4, {{-1, 1}}},
      {L::DownLeft2, {-2, -2}, "12", "3", 4, {{-1, -1}}},
      {L::DownRight2, {2, -2}, "12", "3", 4, {{1, -1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.link));
    field->ResetHexas();
    PutAt({0, 0}, row.p);
    PutAt(row.to, row.q);
    const HexaPair pair(RefAt({0, 0}), RefAt(row.to));
    EXPECT_EQ(pair.Link(), row.link);
    EXPECT_TRUE(pair.IsConnected());
    EXPECT_EQ(pair.GetAssociatedValue(), row.value);
    // Each row has a value, so the optional can be dereferenced here.
    EXPECT_TRUE(pair.AssociatedEquationHolds(*row.value));
    EXPECT_FALSE(pair.AssociatedEquationHolds(*row.value + 1));
    std::vector<CellRef> expected;
    for (const Offset& o : row.third) expected.push_back(RefAt(o));
    // The vectors are compared whole, so the order of the third cells is checked as well as their
    // positions.
    EXPECT_EQ(pair.GetConnectedCells(), expected);
  }
}

// Covers the two ways a pair can give nothing: its cells are not on one line, or one of them is
// empty. The knight pair has both values and fails by position; the other pair is on a line and
// fails by value.
TEST_F(TripleRule, PairsWithoutValuesOrLineGiveNothing) {
  PutAt({0, 0}, "6");
  PutAt({1, 2}, "2");  // a knight's step
  const HexaPair knight(RefAt({0, 0}), RefAt({1, 2}));
  EXPECT_FALSE(knight.IsConnected());
  EXPECT_EQ(knight.GetAssociatedValue(), std::nullopt);
  // Asking for 0 makes sure that a missing value is not taken for a zero.
  EXPECT_FALSE(knight.AssociatedEquationHolds(0));
  EXPECT_TRUE(knight.GetConnectedCells().empty());
  // A cell has no link to itself, so it is not connected with itself.
  EXPECT_FALSE(HexaScriptHelper::TwoCellsAreConnected(RefAt({0, 0}), RefAt({0, 0})));

  const HexaPair emptyEnd(RefAt({0, 0}), RefAt({0, 1}));
  // Being connected depends on the positions alone; the value and the third cells also need both
  // numbers.
  EXPECT_TRUE(emptyEnd.IsConnected());
  EXPECT_EQ(emptyEnd.GetAssociatedValue(), std::nullopt);
  EXPECT_TRUE(emptyEnd.GetConnectedCells().empty());
  EXPECT_EQ(HexaPair(RefAt({0, 0}), CellRef()).Link(), L::None);
  EXPECT_EQ(knight.ToString(), "HP:[HexaScript(2,2, 6), HexaScript(3,4, 2)]");
}

// Puts a pair without a result beside one that implies 7, to show that the first is ignored for an
// empty centre but still counts against a filled one.
TEST_F(TripleRule, NaturalNumbersImplyNothingOutsideTheSet) {
  AllowedNumbers::SetActive("N");
  PutAt({0, 2}, "3");  // Up2
  PutAt({0, 1}, "5");  // Up: 3 - 5 is no natural number
  PutAt({2, 0}, "9");  // Right2
  PutAt({1, 0}, "2");  // Right: implies 7
  const std::vector<HexaPair> pairs = Centre().GetAssociatedPairList();
  // Both pairs are listed, because the list asks only whether the neighbours count as bases, not
  // whether they imply a value.
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].GetAssociatedValue(), std::nullopt);
  EXPECT_TRUE(pairs[0].GetConnectedCells().empty());
  EXPECT_EQ(pairs[1].GetAssociatedValue(), 7);
  // The vertical pair neither constrains the empty cell nor enters its implied value ...
  EXPECT_EQ(StatusOf(""), S::None);
  // ... but a filled cell fails its equation.
  EXPECT_EQ(StatusOf("7"), S::Error);
}

// In Z6 the middle between 2 below and 4 above has two solutions, as 2 x 2 = 4 and 2 x 5 = 10,
// which is 4 modulo 6. This is why the equation test checks the product on diagonals instead of
// comparing with a quotient.
TEST_F(TripleRule, CyclicGroupDiagonalWithTwoMiddleSolutions) {
  AllowedNumbers::SetActive("Z6");
  PutAt({-1, -1}, "2");  // lower end
  PutAt({1, 1}, "4");    // upper end
  const std::vector<HexaPair> pairs = Centre().GetAssociatedPairList();
  ASSERT_EQ(pairs.size(), 1u);
  // x * 2 = 4 in Z6 holds for 2 and 5: no unique quotient.
  EXPECT_EQ(pairs[0].GetAssociatedValue(), std::nullopt);
  // The third cell is found although it has no unique value, since ImpliesThirdCells asks a
  // diagonal pair only for its two numbers.
  EXPECT_EQ(pairs[0].GetConnectedCells(), std::vector<CellRef>{Ref(kX, kY)});
  // No value is implied, so there is nothing that could conflict.
  EXPECT_EQ(StatusOf(""), S::None);
  EXPECT_EQ(StatusOf("2"), S::Set);
  EXPECT_EQ(StatusOf("5"), S::Set);
  // 2 x 1 is 2, not 4.
  EXPECT_EQ(StatusOf("1"), S::Error);
  // Text the finite set cannot read is an error; an infinite set treats such text as empty.
  EXPECT_EQ(StatusOf("7"), S::Error);
  AllowedNumbers::SetActive("Z");
  EXPECT_EQ(StatusOf("abc"), S::None);
}

// With no neighbours filled, only the text, the number set, the settings and the target position
// decide the status. A forbidden number is an error even on the open target, while an allowed one
// leaves that target writable.
TEST_F(TripleRule, StatusOfACellWithoutPairs) {
  struct Row {
    const char* set;
    const char* text;
    bool openTarget;
    S expected;
  };
  const std::vector<Row> rows = {
      {"Z", "5", false, S::Set},     {"Z", "", false, S::None},
      {"Z", "5", true, S::TargetMutable}, {"Z", "", true, S::TargetMutable},
      {"N", "0", false, S::Error},   {"N", "0", true, S::Error},  // the settings forbid 0
      {"Z", "999999", false, S::Set},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.set) + " '" + row.text + "' target " + std::to_string(row.openTarget));
    AllowedNumbers::SetActive(row.set);
    if (row.openTarget) {
      SetTargets({{kX, kY, 9}});
    } else {
      // Moves the target to a corner, so that the centre is not the current one.
      SetTargets({{0, 0, 9}});
    }
    // Guards the setup: with a pair present the expected states would mix in the equations.
    EXPECT_TRUE(Centre().GetAssociatedPairList().empty());
    EXPECT_EQ(StatusOf(row.text), row.expected);
  }
}

// An empty centre whose pairs disagree, or whose implied value is forbidden, takes its state from
// the treatment and from whether it is the open target. The same neighbours are run under both
// treatments to show that only the blocked cases react to the setting.
TEST_F(TripleRule, ContradictingPairsAndForbiddenImpliedValues) {
  struct Row {
    const char* name;
    std::vector<std::pair<Offset, const char*>> cells;
    ContradictingCellTreatment treatment;
    bool openTarget;
    S expected;
  };
  // (Up 9, Down 2) implies 7, (Right 11, Left 2) implies 9, (Right 9, Left 2) implies 7 again.
  const std::vector<std::pair<Offset, const char*>> contradicting = {
      {{0, 1}, "9"}, {{0, -1}, "2"}, {{1, 0}, "11"}, {{-1, 0}, "2"}};
  const std::vector<std::pair<Offset, const char*>> agreeing = {
      {{0, 1}, "9"}, {{0, -1}, "2"}, {{1, 0}, "9"}, {{-1, 0}, "2"}};
  // The bottom 999999 and the middle 1 imply 1000000 at the top. The pair agrees with itself, so
  // the state comes from the allowed range and not from a contradiction.
  const std::vector<std::pair<Offset, const char*>> tooLarge = {{{0, -2}, "999999"}, {{0, -1}, "1"}};
  using C = ContradictingCellTreatment;
  const std::vector<Row> rows = {
      {"7 and 9, Disable", contradicting, C::Disable, false, S::Conflict},
      {"7 and 9, Error", contradicting, C::Error, false, S::None},
      {"7 and 9, Disable, target", contradicting, C::Disable, true, S::TargetMutable},
      {"7 and 9, Error, target", contradicting, C::Error, true, S::TargetMutable},
      {"7 and 7", agreeing, C::Disable, false, S::None},
      {"forbidden 1000000, Disable", tooLarge, C::Disable, false, S::Conflict},
      {"forbidden 1000000, Error", tooLarge, C::Error, false, S::None},
      {"forbidden 1000000, target", tooLarge, C::Error, true, S::TargetMutable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    field->ResetHexas();
    settings().ContradictingCellTreatment = row.treatment;
    // The entry holds a position without a value, which is enough to make the cell the current
    // target.
    SetTargets({{row.openTarget ? kX : 0, row.openTarget ? kY : 0}});
    for (const auto& [offset, text] : row.cells) PutAt(offset, text);
    EXPECT_EQ(StatusOf(""), row.expected);
  }
}

// Goes through the branches in turn: the play field with each treatment, then without settings,
// and last a field that is no play field, where Conflict is returned before the settings are read.
TEST_F(TripleRule, EmptyConflictStateByFieldAndSettings) {
  settings().ContradictingCellTreatment = ContradictingCellTreatment::Disable;
  EXPECT_EQ(Centre().EmptyConflictState(), S::Conflict);
  settings().ContradictingCellTreatment = ContradictingCellTreatment::Error;
  EXPECT_EQ(Centre().EmptyConflictState(), S::None);
  Centre().Init(nullptr);  // without settings only the field counts
  EXPECT_EQ(Centre().EmptyConflictState(), S::None);
  // The settings are still missing here, so the change from None to Conflict comes from the field
  // type alone.
  field->SetMyFieldType(FieldType::ChooseField);
  EXPECT_EQ(Centre().EmptyConflictState(), S::Conflict);
}

// Varies the state and text of the cell above the centre while the cell two above stays filled, so
// the pair exists exactly when the varied cell counts.
TEST_F(TripleRule, WhichNeighboursCountAsTripleBases) {
  struct Row {
    S state;
    const char* text;
    bool upIsLastTarget;
    bool counts;
  };
  // Text is needed in any state, even for a source. A Target counts unless it is the last one of
  // the game; TargetMutable and FutureTarget do not count even when filled.
  const std::vector<Row> rows = {
      {S::Set, "4", false, true},          {S::SetAndGrounded, "4", false, true},
      {S::SetAndUngrounded, "4", false, true}, {S::Source, "4", false, true},
      {S::TargetAchieved, "4", false, true}, {S::Target, "4", false, true},
      {S::Target, "4", true, false},       {S::Error, "4", false, false},
      {S::TargetMutable, "4", false, false}, {S::FutureTarget, "4", false, false},
      {S::Set, "", false, false},          {S::Source, "", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(row.state)) + " '" + row.text + "'");
    field->ResetHexas();
    // The last target is either the varied cell at (2, 3) or the empty corner (4, 4). The first
    // entry is the same in both cases.
    SetTargets({{0, 0, 1}, {row.upIsLastTarget ? kX : 4, row.upIsLastTarget ? kY + 1 : 4, 4}});
    PutAt({0, 2}, "9");
    HexaScript& up = PutAt({0, 1}, row.text, row.state);
    EXPECT_EQ(up.CountsAsTripleBase(), row.counts);
    EXPECT_EQ(Centre().GetAssociatedPairList().size(), row.counts ? 1u : 0u);
  }
}

// The last entry {7} has a value but no position, so IsLastGameTarget answers true for any cell
// and a Target cell cannot serve as a base.
TEST_F(TripleRule, EveryCellIsTheLastTargetWhenTheLastTargetHasNoPosition) {
  SetTargets({{4, 4, 1}, {7}});
  HexaScript& target = Put(1, 1, "4", S::Target);
  EXPECT_TRUE(target.IsLastGameTarget());
  EXPECT_TRUE(Centre().IsLastGameTarget());
  EXPECT_FALSE(target.CountsAsTripleBase());

  // With a position in the last entry only the cell standing there is the last target.
  SetTargets({{4, 4, 1}, {1, 1, 4}});
  EXPECT_TRUE(target.IsLastGameTarget());
  EXPECT_FALSE(Centre().IsLastGameTarget());
  // The same two targets in the other order: the cell is now the first one and counts as a base
  // again.
  SetTargets({{1, 1, 4}, {4, 4, 1}});
  EXPECT_FALSE(target.IsLastGameTarget());
  EXPECT_TRUE(target.CountsAsTripleBase());
  // Without a rules engine there is no current game, and the answer falls back to true.
  controller.hasRules = false;
  EXPECT_TRUE(target.IsLastGameTarget());
}

// The text 8 contradicts the implied 7, so an editable cell would turn into Error. An unchanged
// state therefore shows that CheckMyStatus returned before looking at the value.
TEST_F(TripleRule, FixedStatesKeepTheirState) {
  PutAt({0, 1}, "9");
  PutAt({0, -1}, "2");  // implies 7
  for (S state : {S::Source, S::Target, S::Disabled, S::FutureTarget, S::TargetAchieved}) {
    SCOPED_TRACE(static_cast<int>(state));
    Centre().SetText("8");
    Centre().SetMyState(state);
    Centre().CheckMyStatus();
    EXPECT_EQ(Centre().MyState(), state);
  }
}

// Checks the state predicates over the listed states on one cell that is also the current target.
// Because of that position each editable state gives an open target; the fixed states stay closed
// although the coordinates match.
TEST_F(TripleRule, StatePredicates) {
  struct Row {
    S state;
    bool editable, anyTarget, openTarget;
  };
  const std::vector<Row> rows = {
      {S::None, true, false, true},           {S::SetAndGrounded, true, false, true},
      {S::SetAndUngrounded, true, false, true}, {S::Set, true, false, true},
      {S::Conflict, true, false, true},       {S::Source, false, false, false},
      {S::Target, false, true, false},        {S::TargetMutable, true, true, true},
      {S::Disabled, false, false, false},     {S::Activ, true, false, true},
      {S::Changing, true, false, true},       {S::Choice, true, false, true},
      {S::ChoiceAssignment, true, false, true}, {S::Error, true, false, true},
      {S::FutureTarget, false, true, false},  {S::TargetAchieved, false, true, false},
  };
  SetTargets({{kX, kY}});
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.state));
    HexaScript& cell = Put(kX, kY, "", row.state);
    EXPECT_EQ(cell.IsEditable(), row.editable);
    // Still empty, so not set even where the state is editable; the text added next makes the
    // difference.
    EXPECT_FALSE(cell.IsSet());
    cell.SetText("3");
    EXPECT_EQ(cell.IsSet(), row.editable);
    EXPECT_EQ(HexaScript::IsAnyTargetState(row.state), row.anyTarget);
    EXPECT_EQ(cell.IsOpenWritableTargetCell(), row.openTarget);
  }
}

// Each row but the last two breaks one condition of the match: the engine, the game, the index
// range, a position in the entry, or the right position.
TEST_F(TripleRule, CurrentWritableTargetCoordinates) {
  struct Row {
    const char* name;
    bool hasRules, hasGame;
    GameEntries targets;
    int32_t index;
    bool matches;
  };
  // The value-only entry has one number, so it must be turned down before a second one is read. An
  // entry with two numbers matches, as the value is not needed.
  const std::vector<Row> rows = {
      {"no rules engine", false, true, {{kX, kY, 1}}, 0, false},
      {"no game", true, false, {{kX, kY, 1}}, 0, false},
      {"no targets", true, true, {}, 0, false},
      {"index past the list", true, true, {{kX, kY, 1}}, 1, false},
      {"negative index", true, true, {{kX, kY, 1}}, -1, false},
      {"value-only entry", true, true, {{kX}}, 0, false},
      {"other position", true, true, {{kX, kY + 1, 1}}, 0, false},
      {"position without value", true, true, {{kX, kY}}, 0, true},
      {"second target current", true, true, {{0, 0, 1}, {kX, kY, 2}}, 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    controller.hasRules = row.hasRules;
    SetTargets(row.targets, row.index);
    controller.rules.hasGame = row.hasGame;
    EXPECT_EQ(Centre().MatchesCurrentWritableTargetCoordinates(), row.matches);
    // The centre is in an editable state other than TargetMutable, so being open comes down to the
    // coordinate match.
    EXPECT_EQ(Centre().IsOpenWritableTargetCell(), row.matches);
  }
}

// Calls IsReadOnly directly, so that states, settings and flags can be combined freely, without a
// rules engine or a cell in between.
TEST_F(TripleRule, ReadOnlyRulesOfThePresentation) {
  struct Row {
    S state;
    bool hasSettings;
    ContradictingCellTreatment contradicting;
    BaselessCellTreatment baseless;
    bool isPlayField, locked, readOnly;
  };
  using C = ContradictingCellTreatment;
  using B = BaselessCellTreatment;
  // Without settings the lock holds, since the baseless treatment then counts as Disable, while
  // Conflict on the play field stays open. The lock also closes an open target, as the
  // TargetMutable row shows.
  const std::vector<Row> rows = {
      {S::Source, true, C::Error, B::Allow, true, false, true},
      {S::Target, true, C::Error, B::Allow, true, false, true},
      {S::Disabled, true, C::Error, B::Allow, true, false, true},
      {S::FutureTarget, true, C::Error, B::Allow, true, false, true},
      {S::TargetAchieved, true, C::Error, B::Allow, true, false, true},
      {S::Conflict, true, C::Disable, B::Allow, true, false, true},
      {S::Conflict, true, C::Error, B::Allow, true, false, false},
      {S::Conflict, true, C::Error, B::Allow, false, false, true},
      {S::Conflict, false, C::Error, B::Allow, true, false, false},
      {S::None, true, C::Error, B::Disable, true, true, true},
      {S::None, true, C::Error, B::Allow, true, true, false},
      {S::None, true, C::Error, B::Error, true, true, false},
      {S::None, true, C::Error, B::Disable, true, false, false},
      {S::None, true, C::Error, B::Disable, false, true, false},
      {S::None, false, C::Error, B::Allow, true, true, true},
      {S::Set, true, C::Disable, B::Disable, true, false, false},
      {S::TargetMutable, true, C::Error, B::Disable, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(row.state)) + " settings " + std::to_string(row.hasSettings));
    settings().ContradictingCellTreatment = row.contradicting;
    settings().BaselessCellTreatment = row.baseless;
    // The treatments set above have no effect in rows without settings, because a null pointer is
    // passed.
    const GameSettings* s = row.hasSettings ? &settings() : nullptr;
    EXPECT_EQ(PlayFieldPresentation::IsReadOnly(row.state, s, row.isPlayField, row.locked), row.readOnly);
  }
}

// Goes through the cell itself, where a revisable reached target and the show-solution mode come
// on top of the rules of PlayFieldPresentation.
TEST_F(TripleRule, ReadOnlyCells) {
  settings().BaselessCellTreatment = BaselessCellTreatment::Disable;
  HexaScript& cell = Centre();
  EXPECT_FALSE(cell.IsReadOnly());
  cell.SetIsStrictConstructionLocked(true);
  EXPECT_TRUE(cell.IsReadOnly());
  // The lock is still set; under Allow it no longer has an effect.
  settings().BaselessCellTreatment = BaselessCellTreatment::Allow;
  EXPECT_FALSE(cell.IsReadOnly());

  // A reached target may be revised only in a value-only game.
  Put(kX, kY, "5", S::TargetAchieved);
  SetTargets({{5}, {6}});
  EXPECT_TRUE(cell.CanReviseValueOnlyAchievement());
  EXPECT_FALSE(cell.IsReadOnly());
  // A position in the entry is enough to rule out the revision, whether a value follows or not.
  for (GameEntries targets : {GameEntries{{kX, kY, 5}}, GameEntries{{kX, kY}}}) {
    SetTargets(targets);
    EXPECT_FALSE(cell.CanReviseValueOnlyAchievement());
    EXPECT_TRUE(cell.IsReadOnly());
  }
  // Show-solution mode makes every cell read-only.
  SetTargets({{5}});
  // The single target has no position, as in the revisable case above, so the read-only result
  // comes from the mode.
  controller.rules.showSolutionMode = true;
  EXPECT_TRUE(cell.IsReadOnly());
  Put(0, 0, "", S::None);
  EXPECT_TRUE(Cell(0, 0).IsReadOnly());
}

// Checks which state a cell is drawn with. The pairs of rows that differ only in highlighting show
// the two ways out: hidden as None, or visible as Disabled or Conflict.
TEST_F(TripleRule, ColourStateOfACell) {
  struct Row {
    S state;
    bool hasSettings;
    ContradictingCellTreatment contradicting;
    bool highlight;
    BaselessCellTreatment baseless;
    bool isPlayField, locked;
    S drawn;
  };
  using C = ContradictingCellTreatment;
  using B = BaselessCellTreatment;
  // A lock outranks the contents of the cell: the last row holds Set, but without settings
  // highlighting is off and the lock applies, so it is drawn as None. Conflict under the treatment
  // Error is drawn as None even with highlighting on.
  const std::vector<Row> rows = {
      {S::Source, true, C::Disable, false, B::Disable, true, true, S::Source},
      {S::TargetMutable, true, C::Disable, false, B::Disable, true, true, S::TargetMutable},
      {S::FutureTarget, true, C::Error, false, B::Disable, true, false, S::FutureTarget},
      {S::Disabled, true, C::Error, false, B::Disable, false, true, S::Disabled},  // keypad
      {S::None, true, C::Error, false, B::Disable, true, true, S::None},          // locked, hidden
      {S::None, true, C::Error, true, B::Disable, true, true, S::Disabled},       // locked, highlighted
      {S::None, true, C::Error, true, B::Allow, true, true, S::None},             // lock does not apply
      {S::Conflict, true, C::Disable, false, B::Allow, true, false, S::None},
      {S::Conflict, true, C::Disable, true, B::Allow, true, false, S::Conflict},
      {S::Conflict, true, C::Error, true, B::Allow, true, false, S::None},
      {S::Disabled, true, C::Error, false, B::Allow, true, false, S::None},
      {S::Disabled, true, C::Error, true, B::Allow, true, false, S::Disabled},
      {S::Set, true, C::Error, true, B::Allow, true, false, S::Set},
      {S::Conflict, false, C::Disable, false, B::Allow, true, false, S::None},
      {S::Set, false, C::Disable, false, B::Allow, true, true, S::None},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(row.state)) + " highlight " + std::to_string(row.highlight));
    settings().ContradictingCellTreatment = row.contradicting;
    settings().HighlightDisabledCells = row.highlight;
    settings().BaselessCellTreatment = row.baseless;
    const GameSettings* s = row.hasSettings ? &settings() : nullptr;
    EXPECT_EQ(PlayFieldPresentation::VisualStateForColors(row.state, s, row.isPlayField, row.locked), row.drawn);
  }
}

// Error for an ungrounded filled cell needs settings, the play field and the treatment Error
// together; each of the next checks takes one of them away.
TEST_F(TripleRule, UngroundedFilledStateAndBullseyeRules) {
  settings().BaselessCellTreatment = BaselessCellTreatment::Error;
  EXPECT_EQ(PlayFieldPresentation::UngroundedFilledState(&settings(), true), S::Error);
  EXPECT_EQ(PlayFieldPresentation::UngroundedFilledState(&settings(), false), S::SetAndUngrounded);
  EXPECT_EQ(PlayFieldPresentation::UngroundedFilledState(nullptr, true), S::SetAndUngrounded);
  settings().BaselessCellTreatment = BaselessCellTreatment::Disable;
  EXPECT_EQ(PlayFieldPresentation::UngroundedFilledState(&settings(), true), S::SetAndUngrounded);

  using M = GameModeType;
  struct Row {
    S state;
    bool isPlayField;
    M mode;
    bool shown;
  };
  // The bullseye needs the play field, the mode Vezuzazuv and one of the two states Target and
  // TargetMutable; reached and future targets go without it.
  const std::vector<Row> rows = {
      {S::Target, true, M::Vezuzazuv, true},         {S::TargetMutable, true, M::Vezuzazuv, true},
      {S::FutureTarget, true, M::Vezuzazuv, false},  {S::TargetAchieved, true, M::Vezuzazuv, false},
      {S::Target, true, M::Hexcreator, false},       {S::Target, true, M::Tutorial, false},
      {S::Target, false, M::Vezuzazuv, false},       {S::Set, true, M::Vezuzazuv, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PlayFieldPresentation::ShouldShowTargetBullseye(row.state, &settings(), row.isPlayField, row.mode, true),
              row.shown);
  }
  EXPECT_FALSE(PlayFieldPresentation::ShouldHideTargetNumber());
}

// From the corner (0, 0) only three of the eight directions stay on the field. Places without a
// cell are left out of the list, and the three cells one step away come before the three cells two
// steps away.
TEST_F(TripleRule, ConnectedCellsOfACellInRuleOrder) {
  EXPECT_EQ(Centre().GetConnectedCells().size(), 16u);
  const std::vector<CellRef> corner = Cell(0, 0).GetConnectedCells();
  const std::vector<CellRef> expected = {Ref(0, 1), Ref(1, 1), Ref(1, 0), Ref(0, 2), Ref(2, 2), Ref(2, 0)};
  EXPECT_EQ(corner, expected);
}

// Runs the pair searches on one small layout. The pairs found first are used again for the third
// cells and for the removal at the end, so a change to the layout shifts the later expectations as
// well.
TEST_F(TripleRule, HelperPairSearches) {
  for (auto [x, y, text] : {std::tuple{0, 0, "1"}, {1, 1, "2"}, {4, 4, "3"}, {2, 0, "5"}, {2, 2, "4"}}) {
    Put(x, y, text);
  }
  // The cell (4, 4) is three diagonal steps from (1, 1) and thus belongs to no pair. The filled
  // cell (2, 2) is left out on purpose of the list, so it can appear as a third cell below.
  const std::vector<CellRef> cells = {Ref(0, 0), Ref(1, 1), Ref(4, 4), Ref(2, 0)};
  const std::vector<HexaPair> pairs = HexaScriptHelper::FindConnectedPairs(cells);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].ToString(), "HP:[HexaScript(0,0, 1), HexaScript(1,1, 2)]");
  EXPECT_EQ(pairs[1].ToString(), "HP:[HexaScript(0,0, 1), HexaScript(2,0, 5)]");
  EXPECT_EQ(pairs[2].ToString(), "HP:[HexaScript(1,1, 2), HexaScript(2,0, 5)]");

  // Third cells: (0,0)-(1,1) -> (2,2); (0,0)-(2,0) -> (1,0); (1,1)-(2,0) -> (3,-1) missing, (0,2).
  const HexaCellSet third = HexaScriptHelper::FindConnectedHexasByPairList(pairs);
  // The set yields its cells by x and then y, not in the order of the pairs that led to them.
  EXPECT_EQ(std::vector<CellRef>(third.begin(), third.end()), (std::vector<CellRef>{Ref(0, 2), Ref(1, 0), Ref(2, 2)}));

  // Pairs across the two sets first (cross member first), then within the second set.
  const HexaCellSet good1 = {Ref(0, 0)};
  const HexaCellSet good2 = {Ref(1, 1), Ref(2, 0), Ref(2, 2)};
  // Three cross pairs from (0, 0) come first, then the three pairs inside good2; all six lie on a
  // line at distance 1 or 2.
  const std::vector<HexaPair> mixed = HexaScriptHelper::FindConnectedPairsByOptAndMandSet(good1, good2);
  std::vector<std::string> texts;
  for (const HexaPair& pair : mixed) texts.push_back(pair.ToString());
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "HP:[HexaScript(0,0, 1), HexaScript(1,1, 2)]", "HP:[HexaScript(0,0, 1), HexaScript(2,0, 5)]",
                       "HP:[HexaScript(0,0, 1), HexaScript(2,2, 4)]", "HP:[HexaScript(1,1, 2), HexaScript(2,0, 5)]",
                       "HP:[HexaScript(1,1, 2), HexaScript(2,2, 4)]", "HP:[HexaScript(2,0, 5), HexaScript(2,2, 4)]"}));

  HexaCellSet bad = {Ref(1, 0), Ref(3, 3), Ref(0, 2)};
  // The call takes the cells it returns out of the set passed in. Here (1, 0) and (0, 2) are third
  // cells of the pairs and leave, while (3, 3) is none and stays. The third cell (2, 2) was not in
  // the set, so it is not returned.
  const HexaCellSet removed = HexaScriptHelper::FindRemoveCellsConnectedByPairs(bad, pairs);
  EXPECT_EQ(std::vector<CellRef>(removed.begin(), removed.end()), (std::vector<CellRef>{Ref(0, 2), Ref(1, 0)}));
  EXPECT_EQ(std::vector<CellRef>(bad.begin(), bad.end()), std::vector<CellRef>{Ref(3, 3)});
}

}  // namespace
}  // namespace qm
