// The move log on real cells: moves as groups, undo and redo of whole groups, the redo tail.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/puzzle/cell_field_testing.h"
#include "src/puzzle/rules/game_event.h"

namespace qm {
namespace {

using S = HexaState;

// The three things an undo must restore together. The defaulted equality compares all of them, so
// one EXPECT_EQ also catches a cell whose text came back without its grounded flag.
struct Look {
  std::string text;
  S state;
  bool grounded;
  friend bool operator==(const Look&, const Look&) = default;
};

// GoogleTest prints both sides of a failed EXPECT_EQ through this operator; without it a Look
// would show up as raw bytes.
std::ostream& operator<<(std::ostream& os, const Look& l) {
  return os << "'" << l.text << "' " << static_cast<int>(l.state) << (l.grounded ? " grounded" : "");
}

// Each TEST_F gets a new fixture object and with it a new log, so group numbers start at 1 in
// every test.
class MoveLog : public test_support::CellFieldTest {
 protected:
  Look LookOf(int x, int y) {
    const HexaScript& c = Cell(x, y);
    return {c.Text(), c.MyState(), c.IsGrounded};
  }
  // Changes the cell behind the log's back. Tests use it to prepare cells or disturb them, and
  // Move has to do the recording itself.
  void Set(int x, int y, const Look& look) {
    HexaScript& c = Put(x, y, look.text, look.state);
    c.IsGrounded = look.grounded;
  }

  // The player commits `text` into (x, y) from the typing state; the rules engine then changes
  // `others` as a consequence and settles the primary cell in `final`.
  void Move(int x, int y, const std::string& text, const Look& final,
            const std::vector<std::pair<GridIndex, Look>>& others = {}) {
    // The old text and state are copied before the cell changes, because FireNewEvent is handed
    // only old values and reads the new ones from the cell.
    HexaScript& cell = Cell(x, y);
    const std::string oldText = cell.Text();
    const S oldState = cell.MyState();
    cell.SetText(text);
    cell.SetMyState(S::Changing);
    log.FireNewEvent(Ref(x, y), oldText, oldState);
    for (const auto& [at, look] : others) {
      const Look before = LookOf(at.x, at.y);
      Set(at.x, at.y, look);
      // Only a cell's first change in a move is recorded, so its old values stay those from before
      // the move, however often it changes afterwards.
      if (!log.IsCellRecordedInCurrentMove(Ref(at.x, at.y))) {
        log.RecordCellChangeInCurrentMove(Ref(at.x, at.y), before.text, before.state, before.grounded);
      }
    }
    // The event was fired while the cell was still being edited. The final look must be on the
    // cell before the capture call, which takes no arguments and reads it from there.
    Set(x, y, final);
    log.CaptureNewAttributesOnCurrentPrimary();
    // Reading the flag also lowers it, so a later check reports only what happened after this
    // move.
    EXPECT_TRUE(log.CheckEventIsFired());
  }

  std::vector<int32_t> Groups() {
    std::vector<int32_t> groups;
    for (const GameEvent& e : log.GameEventStack()) groups.push_back(e.MoveGroupId);
    return groups;
  }

  GameEventContainer log;
};

const Look kEmpty{"", S::None, false};

TEST_F(MoveLog, UndoAndRedoWholeGroupsAcrossSeveralMoves) {
  const Look a5{"5", S::SetAndGrounded, true}, a6{"6", S::SetAndGrounded, true}, c7{"7", S::SetAndUngrounded, false};
  const Look bConflict{"", S::Conflict, false};
  Move(0, 0, "5", a5, {{{1, 0}, bConflict}});
  Move(2, 0, "7", c7);
  Move(0, 0, "6", a6);
  // The first move has a primary and one secondary, hence 1 twice. The index below counts events,
  // not moves, so three moves give 4.
  EXPECT_EQ(Groups(), (std::vector<int32_t>{1, 1, 2, 3}));
  EXPECT_EQ(log.AfterLastEventIndex(), 4);
  EXPECT_EQ(log.GameEventStack()[0].NewState, S::SetAndGrounded);  // the primary's final state
  EXPECT_TRUE(log.GameEventStack()[0].NewIsGrounded);
  EXPECT_EQ(log.CurrentGameEvent().MoveGroupId, 3);

  log.UndoGameEvent();
  EXPECT_TRUE(log.CheckEventIsFired());
  EXPECT_TRUE(log.LastMutationWasUndo());
  EXPECT_TRUE(log.LastMutationWasUndoRedo());
  EXPECT_EQ(LookOf(0, 0), a5);
  // After an undo the current event is the inverse of the undone one: the move from "5" to "6"
  // reads as "6" to "5", under the same group number.
  const GameEvent& inverted = log.CurrentGameEvent();
  EXPECT_EQ(inverted.PlayFieldObj, Ref(0, 0));
  EXPECT_EQ(inverted.OldValue, "6");
  EXPECT_EQ(inverted.NewValue, "5");
  EXPECT_EQ(inverted.NewState, S::SetAndGrounded);
  EXPECT_EQ(inverted.MoveGroupId, 3);

  // The index stands at 3 here. Group 2 has one event and group 1 has two, so it falls to 2 and
  // then to 0.
  log.UndoGameEvent();
  log.UndoGameEvent();
  EXPECT_EQ(log.AfterLastEventIndex(), 0);
  EXPECT_EQ(LookOf(0, 0), kEmpty);
  EXPECT_EQ(LookOf(1, 0), kEmpty);
  EXPECT_EQ(LookOf(2, 0), kEmpty);
  EXPECT_TRUE(log.CheckEventIsFired());

  // One redo brings back both events of group 1. The current event is then the primary's, not that
  // of the conflict cell redone with it.
  log.RedoGameEvent();
  EXPECT_FALSE(log.LastMutationWasUndo());
  EXPECT_TRUE(log.LastMutationWasUndoRedo());
  EXPECT_EQ(log.AfterLastEventIndex(), 2);
  EXPECT_EQ(LookOf(0, 0), a5);
  EXPECT_EQ(LookOf(1, 0), bConflict);
  EXPECT_EQ(log.CurrentGameEvent().NewValue, "5");
  EXPECT_EQ(log.CurrentGameEvent().OldValue, "");
  // Groups 1 and 3 both write (0, 0), so it shows "6" only if they are redone in their original
  // order.
  log.RedoGameEvent();
  log.RedoGameEvent();
  EXPECT_EQ(LookOf(0, 0), a6);
  EXPECT_EQ(LookOf(2, 0), c7);
  EXPECT_EQ(log.AfterLastEventIndex(), 4);
  EXPECT_TRUE(log.CheckEventIsFired());

  log.RedoGameEvent();  // nothing left to redo
  // The check before this redo lowered the flag, so false here means that the empty redo did not
  // raise it.
  EXPECT_FALSE(log.CheckEventIsFired());
  EXPECT_EQ(log.AfterLastEventIndex(), 4);
}

TEST_F(MoveLog, ANewMoveDiscardsTheRedoTail) {
  Move(0, 0, "5", {"5", S::SetAndUngrounded, false});
  Move(1, 0, "3", {"3", S::SetAndUngrounded, false});
  log.UndoGameEvent();
  // Group 2 is undone at this point. Firing a new event drops it, which leaves two events in the
  // stack instead of three.
  Move(2, 0, "4", {"4", S::SetAndUngrounded, false});
  // Group numbers are not reused after an undo.
  EXPECT_EQ(Groups(), (std::vector<int32_t>{1, 3}));
  log.CheckEventIsFired();
  log.RedoGameEvent();
  EXPECT_FALSE(log.CheckEventIsFired());
  EXPECT_EQ(LookOf(1, 0), kEmpty);
}

TEST_F(MoveLog, UndoAndRedoWithNothingToDoChangeNothing) {
  log.UndoGameEvent();
  log.RedoGameEvent();
  EXPECT_FALSE(log.IsFired());
  Move(0, 0, "5", {"5", S::SetAndUngrounded, false});
  log.UndoGameEvent();
  // Lowers the flag raised by the first undo; the second finds index 0 and must leave it down.
  log.CheckEventIsFired();
  log.UndoGameEvent();
  EXPECT_FALSE(log.CheckEventIsFired());
  EXPECT_EQ(LookOf(0, 0), kEmpty);
}

TEST_F(MoveLog, ACascadeIsOneGroupUndoneSecondariesFirst) {
  // A chain of four cells; deleting the first empties the three built on it.
  for (int y = 0; y < 4; ++y) Set(0, y, {std::to_string(y + 1), S::SetAndGrounded, true});
  Move(0, 0, "", kEmpty, {{{0, 1}, kEmpty}, {{0, 2}, kEmpty}, {{0, 3}, kEmpty}});
  EXPECT_EQ(Groups(), (std::vector<int32_t>{1, 1, 1, 1}));
  // The primary counts as recorded too, so a caller that checks first gives it no second event.
  EXPECT_TRUE(log.IsCellRecordedInCurrentMove(Ref(0, 0)));
  EXPECT_TRUE(log.IsCellRecordedInCurrentMove(Ref(0, 3)));
  EXPECT_FALSE(log.IsCellRecordedInCurrentMove(Ref(0, 4)));

  log.UndoGameEvent();
  for (int y = 0; y < 4; ++y) EXPECT_EQ(LookOf(0, y), (Look{std::to_string(y + 1), S::SetAndGrounded, true}));
  // The rules engine re-applies the group exactly as recorded.
  Set(0, 2, {"9", S::Error, false});
  // The last mutation was an undo, so this applies the old values again and (0, 2) goes from "9"
  // back to "3".
  log.ReapplyLastMutatedGroup();
  EXPECT_EQ(LookOf(0, 2), (Look{"3", S::SetAndGrounded, true}));

  log.RedoGameEvent();
  for (int y = 0; y < 4; ++y) EXPECT_EQ(LookOf(0, y), kEmpty);
  Set(0, 1, {"2", S::SetAndGrounded, true});
  // After a redo the same call applies the new values, which empties (0, 1) again.
  log.ReapplyLastMutatedGroup();
  EXPECT_EQ(LookOf(0, 1), kEmpty);
}

TEST_F(MoveLog, ACellChangedTwiceInOneMoveKeepsItsFirstOldValues) {
  Set(1, 0, {"2", S::SetAndGrounded, true});
  Move(0, 0, "5", {"5", S::SetAndUngrounded, false},
       {{{1, 0}, {"", S::Conflict, false}}, {{1, 0}, {"", S::None, false}}});
  EXPECT_EQ(log.GameEventStack().size(), 2u);
  log.UndoGameEvent();
  // The undo lands on "2", from before the first change, not on the conflict in between.
  EXPECT_EQ(LookOf(1, 0), (Look{"2", S::SetAndGrounded, true}));
}

TEST_F(MoveLog, ApplyOrderOfAGroup) {
  // Two events of one group naming the same cell show the order: undo takes the secondary back
  // first and the primary last; redo goes forward.
  Move(0, 0, "5", {"5", S::SetAndUngrounded, false});
  Set(0, 0, {"8", S::Error, false});
  // Called without the usual check, this gives (0, 0) a second event in the group: first "" to
  // "5", then "5" to "8".
  log.RecordCellChangeInCurrentMove(Ref(0, 0), "5", S::SetAndUngrounded, false);
  log.UndoGameEvent();
  // Going backwards gives "5" and then ""; going forwards would have ended on "5".
  EXPECT_EQ(LookOf(0, 0), kEmpty);
  log.RedoGameEvent();
  EXPECT_EQ(LookOf(0, 0), (Look{"8", S::Error, false}));
}

TEST_F(MoveLog, TransientStatesAreRecordedAsDurableOnes) {
  struct Row {
    const char* oldText;
    bool grounded;
    S restored;
  };
  const std::vector<Row> rows = {{"", false, S::None}, {"4", true, S::SetAndGrounded}, {"4", false, S::SetAndUngrounded}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.oldText) + (row.grounded ? " grounded" : ""));
    // Empties the log between rows, so that event 0 below belongs to the current row.
    log.Init();
    HexaScript& cell = Put(3, 3, row.oldText, S::Changing);
    cell.IsGrounded = row.grounded;
    cell.SetText("2");
    log.FireNewEvent(Ref(3, 3), std::string(row.oldText), S::Changing);
    // Changing is replaced by a state worked out from the old text and the grounded flag;
    // otherwise an undo would put the cell back into editing.
    EXPECT_EQ(log.GameEventStack()[0].OldState, row.restored);
    // The cell leaves the editing state at once.
    EXPECT_EQ(cell.MyState(), row.grounded ? S::SetAndGrounded : S::SetAndUngrounded);
    log.UndoGameEvent();
    EXPECT_EQ(cell.MyState(), row.restored);
    EXPECT_EQ(cell.Text(), row.oldText);
  }
  // An empty text outweighs the grounded flag.
  EXPECT_EQ(GameEvent::DurableStateForUndo("", true), S::None);
  EXPECT_TRUE(GameEvent::IsTransientUiState(S::Activ));
  EXPECT_FALSE(GameEvent::IsTransientUiState(S::Error));
}

TEST_F(MoveLog, AStateOnlyChangeOfTheCreator) {
  HexaScript& cell = Put(1, 1, "3", S::SetAndUngrounded);
  cell.SetMyState(S::Source);
  // This form takes only the old state. Both texts come from the cell, so they are equal and the
  // event counts as a state change.
  log.FireNewEvent(Ref(1, 1), S::SetAndUngrounded);
  const GameEvent& e = log.GameEventStack()[0];
  EXPECT_EQ(e.OldValue, "3");
  EXPECT_EQ(e.NewValue, "3");
  EXPECT_EQ(e.EventType(), GameEventType::STATE_CHANGED);
  log.UndoGameEvent();
  EXPECT_EQ(cell.MyState(), S::SetAndUngrounded);

  // The short form with an old text takes the cell's current state as the old one.
  cell.SetText("4");
  // The undone event was a redo tail, so this one takes its place at index 0.
  log.FireNewEvent(Ref(1, 1), "3");
  EXPECT_EQ(log.GameEventStack()[0].OldState, S::SetAndUngrounded);
  EXPECT_EQ(log.GameEventStack()[0].EventType(), GameEventType::VALUE_CHANGED);
}

TEST_F(MoveLog, EventsAndTheLogStartEmpty) {
  const GameEvent empty;
  EXPECT_EQ(empty.Ts, GameEvent::MinTs());
  EXPECT_FALSE(empty.PlayFieldObj);
  EXPECT_EQ(empty.NewValue, "");
  EXPECT_EQ(empty.MoveGroupId, 0);
  empty.ApplyNewToCell();  // no cell: nothing

  Move(0, 0, "5", {"5", S::SetAndUngrounded, false});
  Move(1, 0, "6", {"6", S::SetAndUngrounded, false});
  // Leaves a redo tail behind, so that Init has more to clear than a finished list of moves.
  log.UndoGameEvent();
  log.Init();
  EXPECT_TRUE(log.GameEventStack().empty());
  EXPECT_EQ(log.AfterLastEventIndex(), 0);
  EXPECT_FALSE(log.IsFired());
  EXPECT_FALSE(log.LastMutationWasUndoRedo());
  EXPECT_FALSE(log.CurrentGameEvent().PlayFieldObj);
  Move(2, 0, "7", {"7", S::SetAndUngrounded, false});
  // Unlike an undo, Init starts the group numbers again at 1.
  EXPECT_EQ(Groups(), std::vector<int32_t>{1});
}

TEST_F(MoveLog, CopySwapAndText) {
  harness.wallClock().Advance(3723.25);  // 01:02:03.250 on the first day of 2024
  Put(4, 4, "9", S::SetAndGrounded).IsGrounded = true;
  // The new text and state, and the old grounded flag that is not passed in, are read from the
  // cell at construction.
  GameEvent source(Ref(4, 4), "2", S::Error);
  EXPECT_EQ(source.Ts, (eng::DateTime{2024, 1, 1, 1, 2, 3, 250}));
  EXPECT_EQ(source.NewValue, "9");
  EXPECT_TRUE(source.OldIsGrounded);
  EXPECT_EQ(source.ToString(),
            "{ts:2024-01-01 01:02:03.250, playFieldObj:HexaScript(4,4, 9), oldValue:2, oldState:Error, "
            "newState:SetAndGrounded}");

  // Disturbs the cell to show that the copy below also writes the event's new values into it.
  Put(4, 4, "1", S::None).IsGrounded = false;
  GameEvent copy;
  copy.CopyFromWithoutTs(source);
  EXPECT_EQ(copy.Ts, GameEvent::MinTs());
  EXPECT_EQ(LookOf(4, 4), (Look{"9", S::SetAndGrounded, true}));
  copy.CopyFrom(source);
  EXPECT_EQ(copy.Ts, source.Ts);

  // Swapping applies the new side as well, so the cell shows "2" without a further call.
  copy.SwapValues();
  EXPECT_EQ(copy.NewValue, "2");
  EXPECT_EQ(copy.OldValue, "9");
  EXPECT_EQ(Cell(4, 4).Text(), "2");
  EXPECT_EQ(GameEvent().ToString(),
            "{ts:0001-01-01 00:00:00.000, playFieldObj:null, oldValue:, oldState:None, newState:None}");
}

TEST_F(MoveLog, PushEventOverwritesAtTheIndex) {
  Move(0, 0, "5", {"5", S::SetAndUngrounded, false});
  Move(1, 0, "6", {"6", S::SetAndUngrounded, false});
  log.UndoGameEvent();
  GameEvent e(Ref(2, 2), "");
  e.MoveGroupId = 7;
  // The undo left the index at 1, so this replaces the second event and keeps the group number set
  // by the caller.
  log.PushEvent(e);
  EXPECT_EQ(Groups(), (std::vector<int32_t>{1, 7}));
  EXPECT_EQ(log.AfterLastEventIndex(), 2);
  // The index is now at the end, so the same call appends.
  log.PushEvent(e);
  EXPECT_EQ(Groups(), (std::vector<int32_t>{1, 7, 7}));
  // Neighbouring events with the same number are one group even when pushed separately: the index
  // goes from 3 to 1, and the discard removes both.
  log.UndoGameEvent();
  log.DiscardRedoTail();
  EXPECT_EQ(Groups(), std::vector<int32_t>{1});
}

}  // namespace
}  // namespace qm
