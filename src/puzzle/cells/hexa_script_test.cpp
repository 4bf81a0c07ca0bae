// The cell object's own data: orderings, the field's index by state, values, lifecycle.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "testing/puzzle/cell_field_testing.h"

namespace qm {
namespace {

using S = HexaState;

// Cells are addressed by column and row. The default board has columns and rows 0 to 4, so the
// tests use (4,4) as its far corner.
class HexaCell : public test_support::CellFieldTest {
 protected:
  // Lists the cells in the set's own iteration order, so a comparison checks the ordering as well
  // as the membership. Each cell is dereferenced, so the set must hold live cells only.
  std::vector<std::string> Texts(const HexaCellSet& set) {
    std::vector<std::string> texts;
    for (const CellRef& cell : set) texts.push_back(cell->ToString());
    return texts;
  }
  // Scans the grid instead of asking the index by state, which gives the index tests an
  // independent count. Dead references are skipped before their state is read.
  size_t LiveNoneCells() {
    size_t n = 0;
    for (const auto& column : field->HpArr()->data()) {
      for (const CellRef& cell : column) n += cell && cell->MyState() == S::None ? 1 : 0;
    }
    return n;
  }
};

TEST_F(HexaCell, CompareToByColumnThenRow) {
  // The column decides first: (0,4) precedes (1,0) although its row is larger.
  EXPECT_LT(Cell(0, 4).CompareTo(&Cell(1, 0)), 0);
  EXPECT_LT(Cell(1, 0).CompareTo(&Cell(1, 1)), 0);
  EXPECT_GT(Cell(2, 0).CompareTo(&Cell(1, 3)), 0);
  EXPECT_EQ(Cell(2, 2).CompareTo(&Cell(2, 2)), 0);
  EXPECT_EQ(Cell(2, 2).CompareTo(nullptr), 0);
  EXPECT_EQ(Cell(3, 1).ToString(), "HexaScript(3,1, )");
}

TEST_F(HexaCell, LevelOrderPutsTargetsLastAndKeepsEveryTarget) {
  struct Placed {
    int x, y, lev;
    S state;
  };
  // Inserted out of order on purpose. Three cells share level 1, so position must order them as
  // (1,2), (1,3), (3,0). The targets carry levels 0, 9 and 5, which would scatter them among the
  // others if level counted for them.
  const std::vector<Placed> cells = {
      {4, 4, 0, S::TargetMutable}, {0, 0, 2, S::SetAndGrounded}, {3, 0, 1, S::SetAndGrounded},
      {1, 3, 1, S::SetAndGrounded}, {2, 2, 0, S::Source},        {0, 1, 9, S::Target},
      {1, 1, 5, S::TargetAchieved}, {1, 2, 1, S::SetAndGrounded},
  };
  HexaCellSet path(HexaCellOrder::ByLevel());
  for (const Placed& p : cells) {
    HexaScript& cell = Put(p.x, p.y, std::to_string(p.lev), p.state);
    // The level is written before the insert because the set sorts by it at that moment; changing
    // it on a cell already in the set would break the set's order.
    cell.Lev = p.lev;
    path.insert(Ref(p.x, p.y));
  }
  // Three target cells at different positions are three elements, after all the others.
  EXPECT_EQ(Texts(path), (std::vector<std::string>{"HexaScript(2,2, 0)", "HexaScript(1,2, 1)", "HexaScript(1,3, 1)",
                                                   "HexaScript(3,0, 1)", "HexaScript(0,0, 2)", "HexaScript(0,1, 9)",
                                                   "HexaScript(1,1, 5)", "HexaScript(4,4, 0)"}));

  const auto compare = [&](int x1, int y1, int x2, int y2) {
    return HexaScriptLevelComparer::Compare(&Cell(x1, y1), &Cell(x2, y2));
  };
  EXPECT_EQ(compare(0, 1, 1, 1), -1);  // targets by position
  EXPECT_EQ(compare(1, 1, 0, 1), 1);
  EXPECT_EQ(compare(4, 4, 4, 4), 0);
  EXPECT_EQ(compare(4, 4, 0, 0), 1);  // a target after any other cell, whatever its level
  EXPECT_EQ(compare(0, 0, 4, 4), -1);
  // Level 0 at (2,2) beats level 2 at (0,0), although (0,0) comes first by position.
  EXPECT_EQ(compare(2, 2, 0, 0), -1);  // then by level
  EXPECT_EQ(HexaScriptLevelComparer::Compare(nullptr, nullptr), 0);
  EXPECT_EQ(HexaScriptLevelComparer::Compare(nullptr, &Cell(0, 0)), -1);
  EXPECT_EQ(HexaScriptLevelComparer::Compare(&Cell(0, 0), nullptr), 1);
}

TEST_F(HexaCell, TheNoneIndexHoldsExactlyTheLiveNoneCells) {
  EXPECT_EQ(field->HexasByState(S::None).size(), 25u);
  Put(1, 1, "3", S::Set);
  Put(2, 1, "", S::Source);
  Put(2, 1, "", S::Source);  // unchanged state: still one element
  // Two of the 25 cells, (1,1) and (2,1), have left None.
  EXPECT_EQ(field->HexasByState(S::None).size(), 23u);
  EXPECT_EQ(Texts(field->HexasByState(S::Source)), std::vector<std::string>{"HexaScript(2,1, )"});
  EXPECT_EQ(field->HexasByState(S::Set).count(Ref(1, 1)), 1u);
  Put(1, 1, "", S::None);
  EXPECT_EQ(field->HexasByState(S::Set).size(), 0u);
  EXPECT_EQ(field->HexasByState(S::None).size(), LiveNoneCells());
  EXPECT_TRUE(field->HexasByState(S::Choice).empty());

  // A new layout destroys every old cell; the index holds the new cells only.
  const CellRef old = Ref(1, 1);
  // The new board has 3 columns of 2 rows, hence 6 cells in state None. The old reference must
  // turn null at once, before any frame has passed.
  InitField(3, 2);
  EXPECT_FALSE(old);
  EXPECT_EQ(field->HpArr()->GetColumnCount(), 3);
  EXPECT_EQ(field->HexasByState(S::None).size(), 6u);
  EXPECT_TRUE(field->HexasByState(S::Source).empty());
  // Ending the frame releases the destroyed cells, and this must not disturb the entries of the
  // new ones.
  harness.Step();
  EXPECT_EQ(field->HexasByState(S::None).size(), LiveNoneCells());
}

TEST_F(HexaCell, ADestroyedCellIgnoresStateWrites) {
  // The plain pointer is needed because the handle turns null on Destroy. It may be used only
  // until the frame ends, so this test never steps the harness.
  HexaScript* cell = &Cell(1, 1);
  const CellRef ref = Ref(1, 1);
  cell->Destroy();
  EXPECT_FALSE(ref);
  EXPECT_EQ(field->HexasByState(S::None).count(Ref(1, 1)), 0u);
  cell->SetMyState(S::Error);  // memory lives until the end of the frame
  EXPECT_EQ(cell->MyState(), S::None);
  EXPECT_TRUE(field->HexasByState(S::Error).empty());
}

TEST_F(HexaCell, InitEmptiesTheCellButKeepsTheRulesEnginesData) {
  HexaScript& cell = Put(2, 2, "7", S::Error);
  cell.Purpose = "@UNDO";
  cell.IsGrounded = true;
  cell.Lev = 3;
  // The path accepts only cells of the same field, which (0,0) is; otherwise the size checked
  // below would stay 0.
  cell.Path.insert(Ref(0, 0));
  field->ResetHexas();
  EXPECT_EQ(cell.Text(), "");
  EXPECT_EQ(cell.MyState(), S::None);
  EXPECT_EQ(cell.Purpose, "@UNDO");
  EXPECT_TRUE(cell.IsGrounded);
  EXPECT_EQ(cell.Lev, 3);
  EXPECT_EQ(cell.Path.size(), 1u);
  EXPECT_EQ(cell.Settings(), &settings());
}

TEST_F(HexaCell, ValueFollowsTheActiveSetAndRepresentation) {
  HexaScript& cell = Put(0, 0, "5");
  EXPECT_EQ(cell.GetValue(), 5);
  AllowedNumbers::SetActive("Z3");
  // The value is not reduced modulo 3 to 2; a text outside the set has no value at all.
  EXPECT_EQ(cell.GetValue(), std::nullopt);  // not an element of Z3
  AllowedNumbers::SetActive("Z");
  EXPECT_EQ(cell.GetValue(), 5);
  cell.SetText("101");
  // The text stays "101" while its reading changes: 4 + 0 + 1 = 5 in base 2, and 101 in base 10
  // below.
  NumberRepresentation::SetActive("2");
  EXPECT_EQ(cell.GetValue(), 5);
  NumberRepresentation::SetActive("10");
  EXPECT_EQ(cell.GetValue(), 101);
  cell.SetText("");
  EXPECT_EQ(cell.GetValue(), std::nullopt);
  cell.SetText("x");
  EXPECT_EQ(cell.GetValue(), std::nullopt);
}

// With no field the cell keeps its state in its own model and has no neighbours, yet it counts as
// standing on the play field. The step runs the scheduled redraw, which has to cope with a missing
// label and backgrounds.
TEST_F(HexaCell, ACellWithoutLayersKeepsItsTextAndState) {
  eng::GameObject* bare = eng::GameObject::Create("Bare");
  HexaScript* cell = bare->AddComponent<HexaScript>();
  cell->Init(&settings());
  cell->SetText("42");
  cell->SetMyState(S::Set);
  harness.Step();
  EXPECT_EQ(cell->Text(), "42");
  EXPECT_EQ(cell->MyTextObj(), nullptr);
  EXPECT_FALSE(cell->IsVisible());
  EXPECT_TRUE(cell->IsOnPlayField());
  EXPECT_EQ(cell->UpObj(), CellRef());
  EXPECT_TRUE(cell->GetConnectedCells().empty());
}

// Rows grow upwards, so up from (2,2) is (2,3), and two steps up-left is (0,4). Steps that leave
// the board, such as column 5 or (-2,-2), give a null reference.
TEST_F(HexaCell, NeighboursComeFromTheOwningGrid) {
  HexaScript& centre = Cell(2, 2);
  EXPECT_EQ(centre.UpObj(), Ref(2, 3));
  EXPECT_EQ(centre.Down2Obj(), Ref(2, 0));
  EXPECT_EQ(centre.UpLeft2Obj(), Ref(0, 4));
  EXPECT_EQ(centre.DownRightObj(), Ref(3, 1));
  EXPECT_EQ(centre.NeighbourObj(-2, 0), Ref(0, 2));
  EXPECT_EQ(Cell(4, 4).RightObj(), CellRef());
  EXPECT_EQ(Cell(0, 0).DownLeft2Obj(), CellRef());
}

}  // namespace
}  // namespace qm
