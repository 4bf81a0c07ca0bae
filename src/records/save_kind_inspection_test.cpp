/*
 * Pins which save kinds are offered for a game, a whole list and a stored record. Small games
 * built from three slot states feed tables of expected answers, so a changed rule shows up as a
 * named row. Whole-list offers combine the stored games with the state of the board, while stored
 * records are judged from their text alone.
 */
#include "src/records/save_kind_inspection.h"

#include <gtest/gtest.h>

#include "src/puzzle/record/game_list.h"
#include "src/records/game_record_io.h"

namespace qm {
namespace {

using records::GameSaveKindSupport;

enum Slot { Untouched, InProgress, Solved };

// All three states share the same t and s entries; st or sol alone tells them apart, and Untouched
// has neither.
Game GameIn(Slot slot) {
  Game game;
  game.t = {{1, 1, 5}};
  game.s = {{0, 0, 1}};
  if (slot == InProgress) game.st = GameEntries{{0, 1, 4}};
  if (slot == Solved) game.sol = GameEntries{{1, 1, 5}};
  return game;
}

// Order is kept, so the selected index in a table row points at the same position in its slot
// list.
GameList ListOf(const std::vector<Slot>& slots) {
  GameList list;
  for (const Slot slot : slots) list.games.push_back(GameIn(slot));
  return list;
}

// Which kinds a save of a whole list may offer, the selected slot judged by the board.
TEST(SaveKinds, OfferedForAWholeListFollowTheTable) {
  struct Row {
    const char* name;
    std::vector<Slot> list;  // empty: no list
    int32_t selected;
    bool boardSolved;
    bool boardHasState;
    bool solution;
    bool state;
  };
  // The board stands in for the selected slot. In "one other unsolved", slot 1 is solved on the
  // board but slot 2 is untouched, so no full solution is offered and the solved games count as
  // state. In "stored solution of the selected slot", the unsolved board overrides slot 0, leaving
  // slot 1 to count as state. With selection 5 no slot is overridden, so both stored solutions
  // count and the solution is offered.
  const Row rows[] = {
      {"no list, board solved", {}, 0, true, false, true, false},
      {"no list, board in progress", {}, 0, false, true, false, true},
      {"no list, board solved with state", {}, 0, true, true, true, false},
      {"no list, untouched board", {}, 0, false, false, false, false},
      {"one game behaves as a single game", {Untouched}, 0, true, false, true, false},
      {"one game with state", {Solved}, 0, false, true, false, true},
      {"others solved, board solved", {Solved, Untouched, Solved}, 1, true, false, true, false},
      {"one other unsolved, board solved", {Solved, Untouched, Untouched}, 1, true, false, false, true},
      {"others solved, board untouched", {Solved, Untouched, Solved}, 1, false, false, false, true},
      {"only another slot in progress", {InProgress, Untouched}, 1, false, false, false, true},
      {"nothing anywhere", {Untouched, Untouched}, 1, false, false, false, false},
      {"board in progress", {Untouched, Untouched}, 0, false, true, false, true},
      {"stored solution of the selected slot does not count", {Solved, Solved}, 0, false, false, false, true},
      {"selection outside the list", {Solved, Solved}, 5, false, false, true, false},
  };
  for (const Row& row : rows) {
    const GameList list = ListOf(row.list);
    // An empty row list is passed as a null pointer, which is how the rules are told that there is
    // no list.
    const GameList* listPtr = row.list.empty() ? nullptr : &list;
    EXPECT_EQ(GameSaveKindSupport::CanSelectSolutionForWholeList(listPtr, row.selected, row.boardSolved), row.solution)
        << row.name;
    EXPECT_EQ(GameSaveKindSupport::CanSelectStateForWholeList(listPtr, row.selected, row.boardSolved, row.boardHasState),
              row.state)
        << row.name;
  }
}

TEST(SaveKinds, OfferedForASingleGameAndDefaults) {
  EXPECT_TRUE(GameSaveKindSupport::CanSelectStateForSingleGame(false, true));
  // A true first argument withdraws the state offer even though the second is true.
  EXPECT_FALSE(GameSaveKindSupport::CanSelectStateForSingleGame(true, true));
  EXPECT_FALSE(GameSaveKindSupport::CanSelectStateForSingleGame(false, false));
  EXPECT_FALSE(GameSaveKindSupport::ShouldOfferCurrentGameOnly(0));
  EXPECT_TRUE(GameSaveKindSupport::ShouldOfferCurrentGameOnly(1));
  EXPECT_TRUE(GameSaveKindSupport::ShouldDefaultCurrentGameOnly(3));
  const Game both = [] {
    Game game = GameIn(Solved);
    game.st = GameEntries{{0, 1, 4}};
    return game;
  }();
  // With both parts present the preferred kind is state, whereas TryInspectRaw reports such a game
  // as having a solution only.
  EXPECT_EQ(GameSaveKindSupport::InferPreferredKind(&both), GameSaveKind::WithState);
  const Game solved = GameIn(Solved);
  EXPECT_EQ(GameSaveKindSupport::InferPreferredKind(&solved), GameSaveKind::WithSolution);
  EXPECT_EQ(GameSaveKindSupport::InferPreferredKind(nullptr), GameSaveKind::TaskOnly);
  const GameList mixed = ListOf({Solved, Untouched});
  // One solved game is enough for HasSolution on a list. TryInspectRaw asks IsSolved instead, so
  // the same mix is reported there as state without a solution.
  EXPECT_TRUE(GameSaveKindSupport::HasSolution(&mixed));
  EXPECT_FALSE(GameSaveKindSupport::HasState(&mixed));
  // The cast picks the list overload; a bare nullptr would fit the game overload equally well.
  EXPECT_FALSE(GameSaveKindSupport::HasSolution(static_cast<const GameList*>(nullptr)));

  // A forced kind shows just that one option, makes it the default and turns off both choices.
  const SaveGameOptions forced = SaveGameOptions::ForcedKind(GameSaveKind::WithState);
  EXPECT_FALSE(forced.showTaskOnly || forced.showWithSolution);
  EXPECT_TRUE(forced.showWithState);
  EXPECT_EQ(forced.defaultKind, GameSaveKind::WithState);
  EXPECT_FALSE(forced.canSelect || forced.canSelectCurrentGame);
}

TEST(SaveKinds, StoredRecordsInspect) {
  Game both = GameIn(Solved);
  both.st = GameEntries{{0, 1, 4}};
  const auto json = [](const Game& game) { return game.ToJson(); };
  struct Row {
    const char* name;
    std::string raw;
    bool ok;
    bool solution;
    bool state;
  };
  // A partly solved list counts as progress: one solved and one untouched game give state but no
  // solution. The link row shows that encoded share text is read as well as plain JSON.
  const Row rows[] = {
      {"solved list", ListOf({Solved, Solved}).ToJson(), true, true, false},
      {"one solved, one untouched", ListOf({Solved, Untouched}).ToJson(), true, false, true},
      {"untouched list", ListOf({Untouched, Untouched}).ToJson(), true, false, false},
      {"game with solution and state", json(both), true, true, false},
      {"game in progress", json(GameIn(InProgress)), true, false, true},
      {"list link", GameRecordIo::SerializeList(ListOf({InProgress}), GameShareFormat::Base64Url), true, false, true},
      {"unreadable", "nonsense", false, false, false},
  };
  for (const Row& row : rows) {
    // Both flags start as true so that the unreadable row proves they are cleared on failure, not
    // merely left alone.
    bool solution = true;
    bool state = true;
    EXPECT_EQ(GameSaveKindSupport::TryInspectRaw(row.raw, solution, state), row.ok) << row.name;
    EXPECT_EQ(solution, row.solution) << row.name;
    EXPECT_EQ(state, row.state) << row.name;
  }
}

TEST(SaveKinds, MessageFieldChoice) {
  // The list label appears only for true with false; a true second argument switches to the
  // single-game label even when the first is true.
  EXPECT_EQ(SaveMessageFieldChoice::LabelKey(true, false), "panel.list_message");
  EXPECT_EQ(SaveMessageFieldChoice::LabelKey(true, true), "panel.game_message_single");
  EXPECT_EQ(SaveMessageFieldChoice::LabelKey(false, false), "panel.game_message_single");
  EXPECT_EQ(SaveMessageFieldChoice::ResolveFieldValue(true, false, "list", "game"), "list");
  // A missing game message gives an empty field and does not fall back to the list's message.
  EXPECT_EQ(SaveMessageFieldChoice::ResolveFieldValue(false, false, "list", std::nullopt), "");
}

}  // namespace
}  // namespace qm
