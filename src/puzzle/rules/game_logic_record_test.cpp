// The rules engine and the game record: creator synchronisation, progress and solution, the
// read-only solution, and the representation switch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/puzzle/game_logic_testing.h"

namespace qm {
namespace {

using S = HexaState;
using test_support::GameLogicTest;

// The function is static and works on plain lists, so these cases need neither a field nor an
// engine.
TEST(MergeTargetsPreservingOrder, KeepsOldOrderTakesFieldValuesAndAppendsNewTargets) {
  struct Case {
    const char* name;
    GameEntries previous, collected, merged;
  };
  const std::vector<Case> cases = {
      {"nothing collected", {{1, 1}}, {}, {}},
      {"field values win", {{1, 1}, {2, 2, 5}}, {{1, 1, 7}, {2, 2, 5}}, {{1, 1, 7}, {2, 2, 5}}},
      {"removed targets disappear", {{3, 3}, {1, 1}, {2, 2}}, {{1, 1}, {2, 2}}, {{1, 1}, {2, 2}}},
      {"old order, new ones after", {{5, 5}, {1, 1}}, {{1, 1}, {4, 4}, {5, 5}}, {{5, 5}, {1, 1}, {4, 4}}},
      {"value-only entries are dropped", {{7}}, {{1, 1}}, {{1, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameLogic::MergeTargetsPreservingOrder(c.previous, c.collected), c.merged) << c.name;
  }
}

// Runs the engine in creator mode, where the record follows the field instead of the field
// following the record.
class CreatorRecord : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    host.gameMode = GameModeType::Hexcreator;
  }
  // A state-only change as the editing machine records it.
  void ChangeState(int x, int y, S state) {
    HexaScript& cell = Cell(x, y);
    // The old state is read before the change because the event carries it.
    const S old = cell.MyState();
    cell.SetMyState(state);
    host.log.FireNewEvent(CellRef(&cell), old);
    if (host.log.CheckEventIsFired()) logic().ProcessEvent(host.log.CurrentGameEvent());
  }
};

// The list starts in an order that differs from the field's, so a list rebuilt from the cells
// would fail. The new target at (1, 1) must go to the end although its column comes first.
TEST_F(CreatorRecord, TheTargetListFollowsTheFieldInItsOldOrder) {
  // The stored solution is there only to show that the first edit removes it.
  Game game = Game::FromJson(R"({"t":[[6,6,9],[2,2,5],[4,4]],"s":[[0,0,1]],"sol":[[6,6,9]]})");
  Start(std::move(game));
  ChangeState(4, 4, S::None);
  EXPECT_EQ(record->t, (GameEntries{{6, 6, 9}, {2, 2, 5}}));
  EXPECT_FALSE(record->sol.has_value());
  ChangeState(1, 1, S::Target);
  EXPECT_EQ(record->t, (GameEntries{{6, 6, 9}, {2, 2, 5}, {1, 1}}));
  EXPECT_EQ(record->s, (GameEntries{{0, 0, 1}}));
}

TEST_F(CreatorRecord, SwitchingToValueOnlyAndBackClearsTheOtherKindOfTargets) {
  Start(R"({"t":[[2,2,5],[4,4]],"s":[[0,0,1]]})");
  // Nothing is dropped here, because the list holds no value-only entries.
  logic().SetCreatorTargetingMode(TargetingMode::PositionOnly);
  EXPECT_EQ(record->t.size(), 2u);

  logic().SetCreatorTargetingMode(TargetingMode::ValueOnly);
  EXPECT_TRUE(record->t.empty());
  EXPECT_EQ(record->tm, TargetingMode::ValueOnly);
  // Cell (2, 2) showed a 5 and stays as a set cell, while (4, 4) was empty and returns to None.
  EXPECT_EQ(Cell(2, 2).Text(), "5");
  EXPECT_EQ(Cell(2, 2).MyState(), S::Set);
  EXPECT_EQ(Cell(4, 4).MyState(), S::None);

  logic().ApplyCreatorValueOnlyTargetsFromText("3, 7");
  EXPECT_EQ(record->t, (GameEntries{{3}, {7}}));
  // A sync in value-only mode finds no target cells and must still leave the typed list alone.
  logic().SyncGameFromPlayField();
  EXPECT_EQ(record->t, (GameEntries{{3}, {7}}));

  logic().SetCreatorTargetingMode(TargetingMode::ValueAndPosition);
  EXPECT_TRUE(record->t.empty());
  logic().ApplyCreatorValueOnlyTargetsFromText("4");  // only in value-only mode
  EXPECT_TRUE(record->t.empty());
}

// The first target requires a 2, so the stored 9 for (4, 4) must not replace it, while the
// ordinary cell (5, 3) is written and grounded.
TEST_F(CreatorRecord, AStoredValueOnATargetWithARequiredValueIsIgnored) {
  Start(kSmallGame);
  logic().ApplySolutionCellsToPlayField(GameEntries{{4, 4, 9}, {5, 3, 2}});
  EXPECT_EQ(Cell(4, 4).Text(), "2");
  EXPECT_EQ(Cell(4, 4).MyState(), S::Target);
  EXPECT_EQ(Cell(5, 3).MyState(), S::SetAndGrounded);
}

class Progress : public GameLogicTest {};

TEST_F(Progress, AHalfPlayedGameSavesItsStateAndASolvedOneItsSolution) {
  Start(kSmallGame);
  EXPECT_FALSE(logic().HasStateCellsOnField());
  Commit(5, 3, "2");
  Commit(3, 5, "4");
  logic().CaptureSolutionOrStateIntoCurrentGame();
  // The entries come in the order of the cell list, column by column, so (3, 5) precedes (5, 3)
  // although it was entered later.
  EXPECT_EQ(record->st, (GameEntries{{3, 5, 4}, {5, 3, 2}}));
  EXPECT_FALSE(record->sol.has_value());
  EXPECT_FALSE(logic().CheckSolutionAndWriteToGame());

  Commit(4, 4, "2");
  logic().CaptureSolutionOrStateIntoCurrentGame();
  // The solution ends with the target itself, after the two cells it is derived from, and the
  // saved progress is gone.
  EXPECT_EQ(record->sol, (GameEntries{{3, 5, 4}, {5, 3, 2}, {4, 4, 2}}));
  EXPECT_FALSE(record->st.has_value());
}

// Reaching the first two targets leaves no progress to save, since both have a position in the
// target list. Only the wrong 4 in the third one counts.
TEST_F(Progress, StateLeavesOutGivenCellsAndReachedTargets) {
  Start(kThreeTargets);
  Commit(3, 5, "2");
  Commit(4, 5, "3");
  EXPECT_EQ(logic().CollectStateCellsFromPlayField(), GameEntries{});
  Commit(5, 5, "4");  // a wrong value in the current target is the player's
  EXPECT_EQ(logic().CollectStateCellsFromPlayField(), (GameEntries{{5, 5, 4}}));
}

// In creator mode the cell (4, 4) keeps its required value, but here it is TargetMutable and
// accepts the stored 2. The entry {7, 7} has no value and must be skipped.
TEST_F(Progress, ASavedStateComesBackWithItsGrounding) {
  Start(kSmallGame);
  logic().ApplySolutionCellsToPlayField(GameEntries{{5, 3, 2}, {3, 5, 4}, {4, 4, 2}, {7, 7}});
  EXPECT_EQ(Cell(5, 3).MyState(), S::SetAndGrounded);
  EXPECT_EQ(Cell(3, 5).MyState(), S::SetAndGrounded);
  // The player's value in the current target.
  EXPECT_EQ(Cell(4, 4).Text(), "2");
  EXPECT_EQ(Cell(4, 4).MyState(), S::TargetMutable);
  EXPECT_TRUE(Cell(4, 4).IsGrounded);
}

TEST_F(Progress, TheReadOnlySolutionReplacesThePlayersValuesAndTakesNoMoves) {
  Game game = Game::FromJson(kSmallGame);
  game.sol = GameEntries{{3, 5, 4}, {5, 3, 2}, {4, 4, 2}};
  Start(std::move(game));
  // This value is correct but not part of the stored solution, so its removal shows that the
  // player's values are cleared first.
  Commit(5, 2, "3");  // 3 = 3 x 1 on the diagonal through two sources
  ASSERT_EQ(Cell(5, 2).MyState(), S::SetAndGrounded);
  logic().EnterShowSolutionMode();
  EXPECT_TRUE(logic().IsShowSolutionMode());
  EXPECT_EQ(Cell(5, 2).Text(), "");
  EXPECT_EQ(Cell(3, 5).Text(), "4");
  EXPECT_EQ(Cell(4, 4).Text(), "2");
  EXPECT_EQ(Cell(4, 4).MyState(), S::Target);
  // The lock covers each cell of the field, including the givens and the empty ones.
  for (int x = 0; x < kColumns; ++x) {
    for (int y = 0; y < kRows; ++y) EXPECT_TRUE(Cell(x, y).IsReadOnly()) << x << "," << y;
  }
  // An unchanged number of sounds shows that the second entry was not judged as a move.
  const size_t sounds = host.sounds.size();
  Commit(5, 2, "3");
  EXPECT_EQ(host.sounds.size(), sounds);
}

class RepresentationSwitch : public GameLogicTest {
 protected:
  // (3, 5) = 10 + 11 and (4, 5) = 11 + 21 on row 5.
  static constexpr std::string_view kGame = R"({"t":[[9,11,100]],"s":[[1,5,10],[2,5,11]]})";
};

// In base 16 the values 10 and 11 become "a" and "b", 21 becomes "15" (16 + 5) and 32 becomes "20"
// (2 x 16). States, values and the number of logged events must not change.
TEST_F(RepresentationSwitch, RewritesEveryCellAndKeepsValuesAndStates) {
  Start(kGame);
  Commit(3, 5, "21");
  Commit(4, 5, "32");
  const std::vector<int32_t> values = logic().CollectPlayFieldIntegerValues();
  EXPECT_EQ(values, (std::vector<int32_t>{10, 11, 21, 32}));
  std::vector<test_support::CellLook> look = Look();
  const size_t events = host.log.GameEventStack().size();

  logic().ReformatPlayFieldTo(&NumberRepresentation::Get("16"));
  EXPECT_EQ(NumberRepresentation::Active().Code(), "16");
  EXPECT_EQ(Cell(1, 5).Text(), "a");
  EXPECT_EQ(Cell(2, 5).Text(), "b");
  EXPECT_EQ(Cell(3, 5).Text(), "15");
  EXPECT_EQ(Cell(4, 5).Text(), "20");
  EXPECT_EQ(logic().CollectPlayFieldIntegerValues(), values);
  // The looks are stored column by column, so a cell's index is its column times kRows plus its
  // row.
  look[1 * kRows + 5].text = "a";
  look[2 * kRows + 5].text = "b";
  look[3 * kRows + 5].text = "15";
  look[4 * kRows + 5].text = "20";
  EXPECT_EQ(Diff(look, Look()), "");
  EXPECT_EQ(host.log.GameEventStack().size(), events);
}

TEST_F(RepresentationSwitch, AfterAnUndoDoesNotApplyTheUndoneMoveAgain) {
  // 7 does not follow from 10 and 11, so baseless values have to be let through for the second
  // move.
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Allow;
  Start(kGame);
  Commit(3, 5, "21");
  Commit(3, 5, "7");
  Undo();
  ASSERT_EQ(Cell(3, 5).Text(), "21");
  // The log's last group is now the undone 7. The re-check after the switch must leave 21 in
  // place, written as "15".
  logic().ReformatPlayFieldTo(&NumberRepresentation::Get("16"));
  EXPECT_EQ(Cell(3, 5).Text(), "15");
  EXPECT_EQ(Cell(3, 5).MyState(), S::SetAndGrounded);
}

// The moves were recorded as "21" and "32" in base 10, so this fails if only the cells and not the
// log are rewritten.
TEST_F(RepresentationSwitch, UndoAndRedoAfterTheSwitchWriteTheNewRepresentation) {
  Start(kGame);
  Commit(3, 5, "21");
  Commit(4, 5, "32");
  Undo();
  ASSERT_EQ(Cell(4, 5).Text(), "");
  logic().ReformatPlayFieldTo(&NumberRepresentation::Get("16"));
  Redo();
  EXPECT_EQ(Cell(4, 5).Text(), "20");
  Undo();
  Undo();
  EXPECT_EQ(Cell(3, 5).Text(), "");
  Redo();
  EXPECT_EQ(Cell(3, 5).Text(), "15");
}

TEST_F(RepresentationSwitch, NeedsARepresentation) {
  Start(kGame);
  // A null representation must return before anything changes, so base 10 stays active and the
  // texts stay as they are.
  logic().ReformatPlayFieldTo(nullptr);
  EXPECT_EQ(NumberRepresentation::Active().Code(), "10");
  EXPECT_EQ(Cell(1, 5).Text(), "10");
}

}  // namespace
}  // namespace qm
