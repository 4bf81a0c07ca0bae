// The rules engine on a real play field: set-up, moves, grounding, the cell treatments, and undo and
// redo of whole moves.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "src/puzzle/numbers/number_set.h"
#include "src/puzzle/rules/headless_game.h"
#include "testing/puzzle/game_logic_testing.h"

namespace qm {
namespace {

using S = HexaState;
using test_support::GameLogicTest;

// Checks the field as Start leaves it, before or just after the first moves: texts, states, locks,
// focus and the refreshes the set-up requests.
class GameSetUp : public GameLogicTest {};

// The current target is hidden because the player has to find it, while the later one shows its
// value.
TEST_F(GameSetUp, PlayerModeWritesTargetsAndSourcesAndLocksWhatTheSourcesDoNotReach) {
  Start(R"({"t":[[4,4,2],[6,6,9]],"s":[[3,3,1],[4,3,1],[3,4,3]]})");
  EXPECT_EQ(Cell(4, 4).Text(), "");
  EXPECT_EQ(Cell(4, 4).MyState(), S::TargetMutable);
  EXPECT_EQ(Cell(6, 6).Text(), "9");
  EXPECT_EQ(Cell(6, 6).MyState(), S::FutureTarget);
  EXPECT_EQ(Cell(3, 4).Text(), "3");
  EXPECT_EQ(Cell(3, 4).MyState(), S::Source);
  EXPECT_EQ(record->tm, TargetingMode::ValueAndPosition);

  // The baseless-cell treatment Disable leaves open only the third cells of source pairs.
  const std::set<std::pair<int, int>> open = {{2, 3}, {5, 3}, {3, 2}, {3, 5}, {2, 5}, {5, 2}};
  for (int x = 0; x < kColumns; ++x) {
    for (int y = 0; y < kRows; ++y) {
      const HexaScript& cell = Cell(x, y);
      // Sources and other cells that cannot be edited must not carry the lock either, so the
      // expectation covers the whole field and not just the open cells.
      const bool expected = cell.IsEditable() && !open.contains({x, y});
      EXPECT_EQ(cell.IsStrictConstructionLocked(), expected) << x << "," << y;
    }
  }
  // No target is forced by these sources, so the focus goes to a source; compare the case below
  // where a forced target takes it.
  EXPECT_EQ(logic().GetFirstFocus(), &Cell(3, 3));
  EXPECT_EQ(host.messageBarRefreshes, 1);
  EXPECT_EQ(services.targetChipRefreshes, 1);
  EXPECT_EQ(services.targetingWidgetRefreshes, 1);
  EXPECT_EQ(host.keypadRefreshes, 0);
}

// An author has to see the whole puzzle, so the target's value is on show. A target given without
// a value stays mutable and waits for one. No cell is locked, because the author may write
// anywhere.
TEST_F(GameSetUp, CreatorModeShowsTargetValuesRebuildsTheKeypadAndFocusesTheCentre) {
  host.gameMode = GameModeType::Hexcreator;
  Start(R"({"t":[[4,4,2],[6,6]],"s":[[3,3,1],[4,3,1]]})");
  EXPECT_EQ(Cell(4, 4).Text(), "2");
  EXPECT_EQ(Cell(4, 4).MyState(), S::Target);
  EXPECT_EQ(Cell(6, 6).MyState(), S::TargetMutable);
  EXPECT_EQ(host.keypadRefreshes, 1);
  EXPECT_EQ(logic().GetFirstFocus(), &Cell(4, 5));
  for (int x = 0; x < kColumns; ++x) {
    for (int y = 0; y < kRows; ++y) EXPECT_FALSE(Cell(x, y).IsStrictConstructionLocked());
  }
}

// The sources 1 and 1 imply 1 + 1 = 2 at (3, 5), the first target, so it takes the focus ahead of
// any source.
TEST_F(GameSetUp, AForcedTargetTakesTheFirstFocus) {
  Start(R"({"t":[[3,5,2],[4,5,3]],"s":[[1,5,1],[2,5,1]]})");
  EXPECT_EQ(logic().GetFirstFocus(), &Cell(3, 5));
}

TEST_F(GameSetUp, StartsFromCleanCellsWhenTheSourcesImplyNothing) {
  // In N no pair of these sources yields a third cell, so set-up re-checks nothing.
  Start(kRowGame);
  // The first game leaves locks, a grounded cell and a typed value behind, and the two assertions
  // prove it; without them the checks after the second Start would pass on a field that was never
  // dirty.
  Commit(3, 5, "2");
  ASSERT_TRUE(Cell(9, 9).IsStrictConstructionLocked());
  ASSERT_TRUE(Cell(3, 5).IsGrounded);
  // Between (4, 4) = 5 and (4, 6) = 2 the middle cell would have to be 2 - 5, which N does not
  // contain. Since nothing is re-checked, leftovers vanish only if set-up clears them itself, and
  // no new lock appears even under Disable.
  Start(R"({"t":[[6,6]],"s":[[4,6,2],[3,6,4],[4,4,5]],"n":"N"})");
  for (int x = 0; x < kColumns; ++x) {
    for (int y = 0; y < kRows; ++y) {
      const HexaScript& cell = Cell(x, y);
      EXPECT_FALSE(cell.IsStrictConstructionLocked()) << x << "," << y;
      if (cell.MyState() != S::Source) {
        EXPECT_FALSE(cell.IsGrounded) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(Cell(3, 5).Text(), "");
}

// The coordinates are the two ends of the 32-bit range, where adding or subtracting a step before
// the bounds check would overflow. The source on the field must still be placed, and the target
// off it has no cell.
TEST_F(GameSetUp, CellsOffTheFieldAreIgnoredWithoutOverflow) {
  Start(R"({"t":[[2147483647,0,2]],"s":[[3,3,1],[-2147483648,2147483647,4]]})");
  EXPECT_EQ(Cell(3, 3).MyState(), S::Source);
  EXPECT_EQ(logic().GetTargetCell(0), nullptr);
}

// A game played headless starts from the board the play field shows after set-up, and each move
// leaves the same board.
TEST_F(GameSetUp, HeadlessPlayKeepsTheBoardOfThePlayField) {
  // The five games cover a single target, a chain of targets, a target without a position, and the
  // natural numbers, where set-up finds nothing to re-check.
  for (const std::string_view json :
       {kSmallGame, kRowGame, kThreeTargets, std::string_view(R"({"t":[[7]],"s":[[1,5,1],[2,5,1],[1,6,4]]})"),
        std::string_view(R"({"t":[[6,6]],"s":[[4,6,2],[3,6,4],[4,4,5]],"n":"N"})")}) {
    Start(json);
    // Built from the record after the play field has been set up, with the same settings, so both
    // sides judge moves under identical treatments.
    HeadlessGame headless(*record, kColumns, kRows, &host.settings);
    // Compares text, state, grounding and lock of the whole board, since a difference in any of
    // them could change how a later move is judged.
    const auto same = [&](const std::string& when) {
      for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
          const HexaScript& cell = Cell(x, y);
          const int i = headless.Board().IndexOf(x, y);
          EXPECT_EQ(test_support::CellLook({cell.Text(), cell.MyState(), cell.IsGrounded, cell.IsStrictConstructionLocked()}),
                    test_support::CellLook({headless.Board().Text(i), headless.Board().State(i), headless.Board().IsGrounded(i),
                              headless.Board().IsLocked(i)}))
              << json << " " << when << " at " << x << "," << y;
        }
      }
    };
    same("after set-up");
    for (const auto& [x, y] : {std::pair{3, 5}, std::pair{5, 3}, std::pair{4, 5}}) {
      // Takes the value the neighbours force, if there is exactly one, so a single list of
      // positions serves all the games. In the row game (3, 5) is forced to 2, and after that (4,
      // 5) to 3.
      const std::optional<int32_t> forced = [&]() -> std::optional<int32_t> {
        int32_t value = 0;
        bool reachable = false;
        if (!GameLogic::TryGetUniqueImpliedThreeGroupValue(&Cell(x, y), &host.settings, value, reachable)) return {};
        return value;
      }();
      // A position that is not forced or not writable in this game is passed over, so both boards
      // receive the same moves.
      if (!forced || Cell(x, y).IsReadOnly()) continue;
      const std::string text = NumberSet::FormatActive(*forced);
      Commit(x, y, text);
      headless.Commit(x, y, text);
      same("after " + text + " at " + std::to_string(x) + "," + std::to_string(y));
    }
  }
}

// Covers the targets, the sources, the solution and the stored state. Indices start at 0, so
// column 10 and row 12 are the first ones outside, (9, 11) is the last cell inside, and a target
// without a position has nothing to check.
TEST(GameOnField, ARecordWithCellsOffTheFieldIsRefusedByTheReader) {
  struct Case {
    std::string_view json;
    const char* error;  // null: accepted
  };
  for (const Case& c : {
           Case{R"({"t":[[2147483647,0,2]],"s":[[3,3,1]]})", "Cell [2147483647, 0] lies off the 10 x 12 field."},
           Case{R"({"t":[[4,4,2]],"s":[[3,-1,1]]})", "Cell [3, -1] lies off the 10 x 12 field."},
           Case{R"({"t":[[4,4,2]],"s":[[3,3,1]],"sol":[[10,0,1]]})", "Cell [10, 0] lies off the 10 x 12 field."},
           Case{R"({"t":[[4,4,2]],"s":[[3,3,1]],"st":[[0,12,1]]})", "Cell [0, 12] lies off the 10 x 12 field."},
           Case{R"({"t":[[7],[9,11]],"s":[[0,0,1]]})", nullptr},
       }) {
    if (!c.error) {
      EXPECT_NO_THROW(Game::FromJsonOnField(c.json, 10, 12)) << c.json;
      continue;
    }
    try {
      Game::FromJsonOnField(c.json, 10, 12);
      // Reached only when the reader accepted a record it had to refuse; without it a missing
      // exception would go unnoticed.
      ADD_FAILURE() << c.json;
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

class Moves : public GameLogicTest {};

// One move for each outcome: 1 + 1 = 2 is grounded, 7 contradicts the same pair, 5 at (8, 9)
// touches nothing, and emptying it is a deletion. The undo at the end is reported too, as silent.
TEST_F(Moves, EachMoveIsJudgedAndSounded) {
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Allow;
  Start(kSmallGame);
  Commit(5, 3, "2");
  EXPECT_EQ(Cell(5, 3).MyState(), S::SetAndGrounded);
  EXPECT_TRUE(Cell(5, 3).IsGrounded);
  Commit(5, 3, "7");
  EXPECT_EQ(Cell(5, 3).MyState(), S::Error);
  Commit(8, 9, "5");
  EXPECT_EQ(Cell(8, 9).MyState(), S::SetAndUngrounded);
  Commit(8, 9, "");
  EXPECT_EQ(Cell(8, 9).MyState(), S::None);
  Undo();
  EXPECT_EQ(host.sounds, (std::vector<MoveSoundOutcome>{MoveSoundOutcome::GoodMove, MoveSoundOutcome::WrongMove,
                                                        MoveSoundOutcome::UnconnectedMove,
                                                        MoveSoundOutcome::CellDeleted, MoveSoundOutcome::None}));
}

// The same move that earns the good sound in play is reported here with no sound, so the host
// still gets one entry for the move.
TEST_F(Moves, OutsidePlayLikeModesEveryMoveIsSilent) {
  host.gameMode = GameModeType::Hexcreator;
  Start(kSmallGame);
  Commit(5, 3, "2");
  EXPECT_EQ(host.sounds, std::vector<MoveSoundOutcome>{MoveSoundOutcome::None});
}

// The log has already written the value when the engine declines the event. After the game not
// even a silent sound is reported; during a freeze a silent one is.
TEST_F(Moves, AreIgnoredAfterTheGameAndWhileTheTutorialFreezes) {
  Start(kSmallGame);
  host.mainState = MainStateType::OuterGame;
  Commit(5, 3, "2");
  EXPECT_TRUE(host.sounds.empty());
  EXPECT_EQ(Cell(5, 3).MyState(), S::SetAndUngrounded);  // the log's durable state; no re-check

  host.mainState = MainStateType::InGame;
  services.freeze = true;
  Commit(5, 2, "0");
  EXPECT_EQ(host.sounds, std::vector<MoveSoundOutcome>{MoveSoundOutcome::None});
  EXPECT_EQ(Cell(5, 2).MyState(), S::SetAndUngrounded);
  // Both moves stay in the log although neither was judged, so they can still be undone.
  EXPECT_EQ(host.log.GameEventStack().size(), 2u);
}

class Treatments : public GameLogicTest {};

// The row game reaches neither (7, 9) nor the target at (9, 11). Allow keeps the value as
// ungrounded, Error keeps it but marks it, Disable removes it. The right target value gains
// nothing from being right: it follows the same treatment and does not win.
TEST_F(Treatments, AnUnreachableValueFollowsTheBaselessCellTreatment) {
  struct Case {
    BaselessCellTreatment treatment;
    std::string text;
    S state;
    std::string targetText;
    S targetState;
  };
  for (const Case& c : {Case{BaselessCellTreatment::Allow, "5", S::SetAndUngrounded, "100", S::TargetMutable},
                        Case{BaselessCellTreatment::Error, "5", S::Error, "100", S::Error},
                        Case{BaselessCellTreatment::Disable, "", S::None, "", S::TargetMutable}}) {
    SCOPED_TRACE(static_cast<int>(c.treatment));
    host.settings.BaselessCellTreatment = c.treatment;
    Start(kRowGame);
    const bool disabled = c.treatment == BaselessCellTreatment::Disable;
    EXPECT_EQ(Cell(7, 9).IsStrictConstructionLocked(), disabled);
    // The lock is what makes the cell read-only. The commit below goes past that guard on purpose,
    // to show that the engine clears the value by itself.
    EXPECT_EQ(Cell(7, 9).IsReadOnly(), disabled);
    Commit(7, 9, "5");
    EXPECT_EQ(Cell(7, 9).Text(), c.text);
    EXPECT_EQ(Cell(7, 9).MyState(), c.state);
    EXPECT_FALSE(Cell(7, 9).IsGrounded);
    // The target's value, typed where nothing reaches it.
    Commit(9, 11, "100");
    EXPECT_EQ(Cell(9, 11).Text(), c.targetText);
    EXPECT_EQ(Cell(9, 11).MyState(), c.targetState);
  }
}

// Before the move no pair reaches (4, 5). With (3, 5) = 2 grounded, the pair 1, 2 implies 1 + 2 =
// 3 there, so the locks have to be worked out again after a move and not just at set-up.
TEST_F(Treatments, FillingAReachableCellUnlocksTheCellsBeyondIt) {
  Start(kRowGame);
  EXPECT_TRUE(Cell(4, 5).IsStrictConstructionLocked());
  Commit(3, 5, "2");
  EXPECT_FALSE(Cell(4, 5).IsStrictConstructionLocked());
  EXPECT_FALSE(Cell(4, 5).IsReadOnly());
}

// The row gives 2 + 3 = 5 and the column 1 + 3 = 4 for the same empty cell. Disable closes it,
// since no value can satisfy both; under Error it stays writable. Allow keeps the column cells,
// which nothing grounds, from being cleared.
TEST_F(Treatments, ContradictingPairsMakeAConflictOnlyUnderDisable) {
  for (const ContradictingCellTreatment treatment :
       {ContradictingCellTreatment::Disable, ContradictingCellTreatment::Error}) {
    SCOPED_TRACE(static_cast<int>(treatment));
    host.settings.BaselessCellTreatment = BaselessCellTreatment::Allow;
    host.settings.ContradictingCellTreatment = treatment;
    Start(kRowGame);
    Commit(3, 5, "2");
    Commit(4, 5, "3");  // (5, 5) must be 5 on the row
    Commit(5, 3, "1");
    Commit(5, 4, "3");  // and 4 on the column
    const bool disable = treatment == ContradictingCellTreatment::Disable;
    EXPECT_EQ(Cell(5, 5).MyState(), disable ? S::Conflict : S::None);
    EXPECT_EQ(Cell(5, 5).IsReadOnly(), disable);
  }
}

// The row grows 1, 1, 2, 3, 5, 8, 13, each value resting on the two before it. The sources imply
// only (3, 5), so once that is empty nothing grounds the others and they fall in turn.
TEST_F(Treatments, DeletingTheFirstCellOfAChainClearsTheRestInOneMoveThatUndoBringsBack) {
  Start(kRowGame);
  const std::vector<std::pair<int, std::string>> chain = {{3, "2"}, {4, "3"}, {5, "5"}, {6, "8"}, {7, "13"}};
  for (const auto& [x, text] : chain) Commit(x, 5, text);
  for (const auto& [x, text] : chain) EXPECT_EQ(Cell(x, 5).MyState(), S::SetAndGrounded) << x;
  const std::vector<test_support::CellLook> before = Look();
  const size_t events = host.log.GameEventStack().size();

  Commit(3, 5, "");
  for (const auto& [x, text] : chain) {
    EXPECT_EQ(Cell(x, 5).Text(), "") << x;
    EXPECT_EQ(Cell(x, 5).MyState(), S::None) << x;
  }
  // One event for the deletion and one for each of the four cleared cells. They belong to one
  // move, so a single undo has to take back all five.
  EXPECT_EQ(host.log.GameEventStack().size(), events + 5);
  EXPECT_EQ(host.sounds.back(), MoveSoundOutcome::CellDeleted);
  const std::vector<test_support::CellLook> after = Look();

  Undo();
  EXPECT_EQ(Diff(before, Look()), "");
  // Redo replays the logged clearings and must end on the same field as the original move, yet
  // without its sound.
  Redo();
  EXPECT_EQ(Diff(after, Look()), "");
  EXPECT_EQ(host.sounds.back(), MoveSoundOutcome::None);
}

// An author may take a cell out and put another in, so (4, 5) keeps its 3 and only loses its
// grounding.
TEST_F(Treatments, TheCreatorModeNeitherCascadesNorLocks) {
  host.gameMode = GameModeType::Hexcreator;
  Start(kRowGame);
  Commit(3, 5, "2");
  Commit(4, 5, "3");
  Commit(3, 5, "");
  EXPECT_EQ(Cell(4, 5).Text(), "3");
  EXPECT_EQ(Cell(4, 5).MyState(), S::SetAndUngrounded);
  for (int x = 0; x < kColumns; ++x) {
    for (int y = 0; y < kRows; ++y) EXPECT_FALSE(Cell(x, y).IsStrictConstructionLocked());
  }
}

// In creator mode the cells are the source of truth: a cell turned into a source has to appear in
// the record when the event is processed, after the sources that were already there.
TEST_F(Treatments, ACreatorStateChangeWritesTheRecordFirst) {
  host.gameMode = GameModeType::Hexcreator;
  Start(kRowGame);
  HexaScript& cell = Cell(7, 7);
  cell.SetText("4");
  cell.SetMyState(S::Source);
  // The cell is changed before the event is fired, and the event is handed to the engine by hand,
  // so the record is checked right after that one call.
  host.log.FireNewEvent(CellRef(&cell), S::None);
  ASSERT_TRUE(host.log.CheckEventIsFired());
  logic().ProcessEvent(host.log.CurrentGameEvent());
  EXPECT_EQ(record->s, (GameEntries{{1, 5, 1}, {2, 5, 1}, {7, 7, 4}}));
}

// (7, 9) was accepted under Allow and is reached by nothing, so the new treatment clears and locks
// it. (3, 5) = 1 + 1 stays, and (4, 5), reachable through it, must not be locked.
TEST_F(Treatments, ASettingsChangeIsAppliedToTheWholeField) {
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Allow;
  Start(kRowGame);
  Commit(3, 5, "2");
  Commit(7, 9, "5");
  ASSERT_EQ(Cell(7, 9).MyState(), S::SetAndUngrounded);
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Disable;
  logic().ReapplyPlayFieldPresentation();
  EXPECT_EQ(Cell(7, 9).Text(), "");
  EXPECT_TRUE(Cell(7, 9).IsStrictConstructionLocked());
  EXPECT_EQ(Cell(3, 5).MyState(), S::SetAndGrounded);
  EXPECT_FALSE(Cell(4, 5).IsStrictConstructionLocked());
}

// The moves that win the small game elsewhere leave the target mutable here and the game running.
// No locks appear either, and the settings can be asked for only through the variant that may
// return null, since the other one throws.
TEST_F(Treatments, WithoutADispatcherCellsAreJudgedButNothingElse) {
  host.hasDispatcher = false;
  Start(kSmallGame);
  Commit(5, 3, "2");
  Commit(3, 5, "4");
  Commit(4, 4, "2");
  EXPECT_EQ(Cell(4, 4).MyState(), S::TargetMutable);
  EXPECT_EQ(host.mainState, MainStateType::InGame);
  EXPECT_FALSE(Cell(7, 7).IsStrictConstructionLocked());
  EXPECT_EQ(logic().TryGameSettings(), nullptr);
  EXPECT_THROW(logic().MyGameSettings(), std::logic_error);
}

class Grounding : public GameLogicTest {};

// The sources imply 2 at (3, 5), so 7 is an error and loses its grounding. The 3 at (4, 5) was
// built on the 2 and loses its support with it.
TEST_F(Grounding, NeverGrowsThroughAWrongValue) {
  for (const BaselessCellTreatment treatment : {BaselessCellTreatment::Allow, BaselessCellTreatment::Disable}) {
    SCOPED_TRACE(static_cast<int>(treatment));
    host.settings.BaselessCellTreatment = treatment;
    Start(kRowGame);
    Commit(3, 5, "2");
    Commit(4, 5, "3");
    Commit(3, 5, "7");
    EXPECT_EQ(Cell(3, 5).MyState(), S::Error);
    EXPECT_FALSE(Cell(3, 5).IsGrounded);
    if (treatment == BaselessCellTreatment::Allow) {
      EXPECT_EQ(Cell(4, 5).MyState(), S::SetAndUngrounded);
    } else {
      // Cleared, and not open again: nothing can be built on the wrong value.
      EXPECT_EQ(Cell(4, 5).Text(), "");
      EXPECT_TRUE(Cell(4, 5).IsStrictConstructionLocked());
    }
  }
}

// (4, 5) = 1 + 2 depends on the target's 2, which creator mode shows without a move. With a second
// target the first is a step on the way and may carry others; as the last target it is the end and
// supports nothing.
TEST_F(Grounding, ATargetGroundsOnlyWhenItIsNotTheLast) {
  struct Case {
    std::string_view json;
    S state;
  };
  host.gameMode = GameModeType::Hexcreator;
  for (const Case& c : {Case{R"({"t":[[3,5,2]],"s":[[1,5,1],[2,5,1]]})", S::SetAndUngrounded},
                        Case{R"({"t":[[3,5,2],[8,8,9]],"s":[[1,5,1],[2,5,1]]})", S::SetAndGrounded}}) {
    SCOPED_TRACE(c.json);
    Start(c.json);
    Commit(4, 5, "3");
    EXPECT_EQ(Cell(4, 5).MyState(), c.state);
  }
}

// (4, 5) shows 3 as a later target and (3, 5) is the current one, still empty. Seeing the 3 on the
// field is not having derived it, so the 5 beside it stays ungrounded.
TEST_F(Grounding, AFutureTargetGroundsNothing) {
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Allow;
  Start(R"({"t":[[3,5,2],[4,5,3]],"s":[[1,5,1],[2,5,1]]})");
  Commit(5, 5, "5");
  EXPECT_EQ(Cell(5, 5).MyState(), S::SetAndUngrounded);
}

TEST_F(Grounding, InTheNaturalNumbersThePairOrderDecides) {
  // (1, 5) = 5 is grounded one step after the source (1, 6) = 3 above it, so their pair runs
  // downwards and implies 3 - 5, which N lacks: it grounds neither of its third cells, although
  // (1, 7) = 8 satisfies the column.
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Allow;
  Start(R"({"t":[[9,11,100]],"s":[[1,6,3],[2,5,1],[3,5,6]],"n":"N"})");
  // Grounded by the row, where 5 + 1 = 6 holds with the two sources to its right.
  Commit(1, 5, "5");
  EXPECT_EQ(Cell(1, 5).MyState(), S::SetAndGrounded);
  Commit(1, 7, "8");
  EXPECT_EQ(Cell(1, 7).MyState(), S::SetAndUngrounded);
}

class UndoRedo : public GameLogicTest {};

// A promotion changes more than the typed cell: the target index moves on and the next target
// hides its value. Undo and redo have to carry all of that, or the field and the index would drift
// apart.
TEST_F(UndoRedo, TakeBackAndReplayATargetPromotionExactly) {
  Start(kThreeTargets);
  const std::vector<test_support::CellLook> before = Look();
  Commit(3, 5, "2");
  ASSERT_EQ(logic().CurrentTargetIndex(), 1);
  ASSERT_EQ(Cell(3, 5).MyState(), S::TargetAchieved);
  const std::vector<test_support::CellLook> after = Look();

  Undo();
  EXPECT_EQ(Diff(before, Look()), "");
  EXPECT_EQ(logic().CurrentTargetIndex(), 0);
  Redo();
  EXPECT_EQ(Diff(after, Look()), "");
  EXPECT_EQ(logic().CurrentTargetIndex(), 1);

  // Play goes on from the replayed promotion.
  Commit(4, 5, "3");
  EXPECT_EQ(logic().CurrentTargetIndex(), 2);
}

// The list mixes growing, breaking and mending: 9 at (3, 5) is wrong and takes support away, 4 at
// (6, 2) is unconnected, and the later 2 at (3, 5) has to bring the support back. Allow keeps the
// unsupported values on the field meanwhile.
TEST_F(UndoRedo, RestoreEveryCellOfALongGame) {
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Allow;
  Start(kRowGame);
  // Holds one more look than there are moves: entry i is the field before move i, and the last
  // entry is the field after all of them.
  std::vector<std::vector<test_support::CellLook>> looks = {Look()};
  const std::vector<std::tuple<int, int, std::string>> moves = {{3, 5, "2"}, {4, 5, "3"}, {4, 6, "1"}, {4, 7, "4"},
                                                                {3, 5, "9"}, {6, 2, "4"}, {3, 5, "2"}, {5, 5, "5"}};
  for (const auto& [x, y, text] : moves) {
    Commit(x, y, text);
    looks.push_back(Look());
  }
  // The test comes before the decrement, so the unsigned index still handles move 0 and the loop
  // ends without wrapping round.
  for (size_t i = moves.size(); i-- > 0;) {
    Undo();
    EXPECT_EQ(Diff(looks[i], Look()), "") << "after undoing move " << i;
  }
  // Redoing starts from look 0, so the first redo must give look 1; the message names the move as
  // i - 1 to match the numbering used for undoing.
  for (size_t i = 1; i <= moves.size(); ++i) {
    Redo();
    EXPECT_EQ(Diff(looks[i], Look()), "") << "after redoing move " << i - 1;
  }
}

}  // namespace
}  // namespace qm
