/*
 * Exercises the rules for messages, lists, the working buffer and the save kinds on small games
 * built in memory. The helpers at the top make games that differ in whether sol or st is set, and
 * ListOf puts them into a list. The buffer tests follow one editing session: start or load,
 * replace the selected game with the board, then build the list to save. The save kind tests feed
 * the same sort of lists to the support functions, with flags standing for the board.
 */
#include "src/puzzle/record/game_list.h"

#include <gtest/gtest.h>

#include "src/puzzle/record/game_message.h"
#include "src/puzzle/record/game_save_kind_support.h"

namespace qm {
namespace {

Game WithTarget() {
  Game game;
  game.t = {{1, 1, 5}};
  game.s = {{0, 0, 1}};
  return game;
}

// Sets sol and leaves st unset; InProgress below does the reverse, so a test can tell which of the
// two a rule reads.
Game Solved() {
  Game game = WithTarget();
  game.sol = GameEntries{{1, 1, 5}};
  return game;
}

Game InProgress() {
  Game game = WithTarget();
  game.st = GameEntries{{0, 1, 4}};
  return game;
}

GameList ListOf(std::vector<Game> games) {
  GameList list;
  list.games = std::move(games);
  return list;
}

TEST(GameMessage, Clamp) {
  EXPECT_FALSE(GameMessage::Clamp(std::nullopt).has_value());
  EXPECT_FALSE(GameMessage::Clamp("").has_value());
  // The bytes c2 a0 are a no-break space, which has to count as white space too.
  EXPECT_FALSE(GameMessage::Clamp(" \t\xc2\xa0 ").has_value());
  EXPECT_EQ(GameMessage::Clamp("  hi there \n"), "hi there");
  EXPECT_EQ(GameMessage::Clamp(std::string(255, 'a')), std::string(255, 'a'));
  EXPECT_EQ(GameMessage::Clamp(std::string(256, 'a')), std::string(255, 'a'));
  // Trimming comes before measuring: 259 units shrink to 255 and no letter is lost.
  EXPECT_EQ(GameMessage::Clamp("  " + std::string(255, 'a') + "  "), std::string(255, 'a'));
  // Units are UTF-16: a pair that would straddle the limit is dropped whole.
  const std::string emoji = "\xf0\x9f\x98\x80";
  // The emoji takes four bytes but two UTF-16 units. After 254 letters it would end at unit 256,
  // so it goes whole; after 253 it ends exactly at 255 and just the "b" is cut.
  EXPECT_EQ(GameMessage::Clamp(std::string(254, 'a') + emoji), std::string(254, 'a'));
  EXPECT_EQ(GameMessage::Clamp(std::string(253, 'a') + emoji + "b"), std::string(253, 'a') + emoji);
}

TEST(GameMessage, ClampReadsBackUnchanged) {
  // A cut that ends in white space would be trimmed again by the next read.
  const std::string emoji = "\xf0\x9f\x98\x80";
  // Each text is over 255 units and its cut lands right after white space. In the third, 253
  // letters, a blank and a pair make 256 units; the pair is dropped whole, which leaves the blank
  // last, and the second trim brings the text to 253.
  for (const std::string& text : {std::string(254, 'a') + "\n" + "b", std::string(250, 'a') + "\t \r\n  " + "tail",
                                  std::string(253, 'a') + " " + emoji, std::string(254, 'a') + "\xc2\xa0" + "b"}) {
    const auto once = GameMessage::Clamp(text);
    ASSERT_TRUE(once);
    EXPECT_EQ(GameMessage::Clamp(*once), once) << *once;
    EXPECT_LE(once->size(), 254u);
  }
  EXPECT_EQ(GameMessage::Clamp(std::string(254, 'a') + "\n" + "b"), std::string(254, 'a'));
}

TEST(GameList, CountAndSolved) {
  // An empty list does not count as solved, though it holds no unsolved game.
  EXPECT_FALSE(GameList().IsSolved());
  EXPECT_EQ(GameList().Count(), 0);
  EXPECT_TRUE(ListOf({Solved(), Solved()}).IsSolved());
  EXPECT_FALSE(ListOf({Solved(), InProgress()}).IsSolved());
  EXPECT_EQ(GameList().schema, "quelmira.gamelist");
  EXPECT_EQ(GameList().v, 1);
}

TEST(GameList, ApplyLoadSaveKindWithStateKeepsSolvedGamesAsProgress) {
  Game both = Solved();
  both.st = GameEntries{{2, 2, 2}};
  GameList list = ListOf({Solved(), both, WithTarget()});
  list.ApplyLoadSaveKind(GameSaveKind::WithState);
  // A solution without state becomes the state, existing state wins over the solution, and a game
  // with neither gains none. The solution is gone in all three.
  EXPECT_EQ(list.games[0].st, (GameEntries{{1, 1, 5}}));
  EXPECT_EQ(list.games[1].st, (GameEntries{{2, 2, 2}}));
  EXPECT_FALSE(list.games[2].st.has_value());
  for (const Game& game : list.games) EXPECT_FALSE(game.sol.has_value());

  GameList taskOnly = ListOf({Solved(), InProgress()});
  taskOnly.ApplyLoadSaveKind(GameSaveKind::TaskOnly);
  EXPECT_FALSE(GameSaveKindSupport::HasProgress(&taskOnly));
}

TEST(GameList, ShouldPlayVictoryFanfare) {
  const GameList list = ListOf({Solved(), WithTarget(), Solved()});
  const GameList empty;
  struct Case {
    bool listActive;
    const GameList* list;
    int32_t index;
    bool fanfare;
  };
  // Without an active list, or with a null or empty one, the fanfare plays. Otherwise the index
  // must name a slot and the other slots must be solved: index 1 passes because 0 and 2 are
  // solved, its own slot being ignored, while index 0 fails on slot 1.
  for (const Case& c : {Case{false, &list, 1, true}, Case{true, nullptr, 0, true}, Case{true, &empty, 0, true},
                        Case{true, &list, 3, false}, Case{true, &list, -1, false}, Case{true, &list, 1, true},
                        Case{true, &list, 0, false}}) {
    EXPECT_EQ(GameList::ShouldPlayVictoryFanfare(c.listActive, c.list, c.index), c.fanfare) << c.index;
  }
}

TEST(GameListWorkingBuffer, StartsEmptyAndKeepsAValidSelectionOnceStarted) {
  GameListWorkingBuffer buffer;
  EXPECT_EQ(buffer.Count(), 0);
  EXPECT_EQ(buffer.SelectedIndex, -1);
  EXPECT_FALSE(buffer.SourcePath.has_value());
  EXPECT_EQ(buffer.GetSelected(), nullptr);
  const Game board = WithTarget();
  buffer.ReplaceSelected(&board);  // no selection yet: ignored
  EXPECT_EQ(buffer.Count(), 0);

  buffer.EnsureStarted();
  EXPECT_EQ(buffer.Count(), 1);
  EXPECT_EQ(buffer.SelectedIndex, 0);
  buffer.ReplaceSelected(&board);
  EXPECT_EQ(*buffer.GetSelected(), board);
  // A null board leaves the stored game as it was.
  buffer.ReplaceSelected(nullptr);
  EXPECT_EQ(*buffer.GetSelected(), board);

  // An index past the end is brought back to the first slot without adding a game.
  buffer.SelectedIndex = 7;
  buffer.EnsureStarted();
  EXPECT_EQ(buffer.SelectedIndex, 0);

  buffer.Clear();
  EXPECT_EQ(buffer.Count(), 0);
  EXPECT_EQ(buffer.SelectedIndex, -1);
}

TEST(GameListWorkingBuffer, LoadKeepsACopyWithItsPath) {
  GameList stored = ListOf({Solved(), InProgress()});
  GameListWorkingBuffer buffer;
  buffer.Load(&stored, "Tavrimel/lists/a");
  // Emptying the source after the load shows that the buffer holds its own games.
  stored.games.clear();
  EXPECT_EQ(buffer.Count(), 2);
  EXPECT_EQ(buffer.SelectedIndex, 0);
  EXPECT_EQ(buffer.SourcePath, "Tavrimel/lists/a");

  // Loading null still gives one game to edit, and the former path is forgotten.
  buffer.Load(nullptr, std::nullopt);
  EXPECT_EQ(buffer.Count(), 1);
  EXPECT_FALSE(buffer.SourcePath.has_value());
}

TEST(GameListWorkingBuffer, BuildForSave) {
  GameListWorkingBuffer buffer;
  EXPECT_FALSE(buffer.BuildForSave(nullptr, "msg").has_value());  // only empty games

  GameList stored = ListOf({WithTarget(), Game(), Solved()});
  stored.msg = "list message";
  buffer.Load(&stored, std::nullopt);
  Game board = InProgress();
  // Load selected slot 0, so the board takes that place in the result. The empty game in the
  // middle is left out, which turns three slots into two, and with no message given the list's own
  // is kept.
  auto saved = buffer.BuildForSave(&board, std::nullopt);
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->Count(), 2);
  EXPECT_EQ(saved->games[0], board);
  EXPECT_EQ(saved->msg, "list message");

  saved = buffer.BuildForSave(nullptr, "  own  ");
  EXPECT_EQ(saved->msg, "own");
  buffer.List.msg.reset();
  saved = buffer.BuildForSave(nullptr, "");
  EXPECT_FALSE(saved->msg.has_value());
}

TEST(GameSaveKindSupport, SingleGames) {
  EXPECT_FALSE(GameSaveKindSupport::HasSolution(nullptr));
  EXPECT_FALSE(GameSaveKindSupport::HasState(nullptr));
  Game emptySolution = WithTarget();
  emptySolution.sol = GameEntries{};
  EXPECT_FALSE(GameSaveKindSupport::HasSolution(&emptySolution));
  const Game solved = Solved();
  const Game inProgress = InProgress();
  EXPECT_TRUE(GameSaveKindSupport::HasSolution(&solved));
  EXPECT_TRUE(GameSaveKindSupport::HasState(&inProgress));
  EXPECT_TRUE(GameSaveKindSupport::CanSelectStateForSingleGame(false, true));
  EXPECT_FALSE(GameSaveKindSupport::CanSelectStateForSingleGame(true, true));
  EXPECT_FALSE(GameSaveKindSupport::HasProgress(nullptr));
}

TEST(GameSaveKindSupport, WholeLists) {
  // Slots 0 and 2 are solved and slot 1 is not, so with index 1 selected the board's flag alone
  // decides.
  const GameList threeSolvedOthers = ListOf({Solved(), WithTarget(), Solved()});
  const GameList oneUnsolvedOther = ListOf({WithTarget(), WithTarget(), Solved()});
  const GameList untouched = ListOf({WithTarget(), WithTarget()});
  const GameList single = ListOf({WithTarget()});
  struct Case {
    const GameList* list;
    int32_t selected;
    bool boardSolved, boardState;
    bool solution, state;
  };
  // In no row are both kinds offered. With one game or a null list the board's flags decide alone,
  // and a solution rules out the state.
  const Case cases[] = {
      {&threeSolvedOthers, 1, true, false, true, false},   // the board completes the list
      {&oneUnsolvedOther, 1, true, false, false, true},    // some slot has progress
      {&oneUnsolvedOther, 1, false, false, false, true},   // another slot is solved
      {&untouched, 0, false, false, false, false},
      {&untouched, 0, false, true, false, true},
      {&single, 0, true, false, true, false},
      {&single, 0, false, true, false, true},
      {nullptr, 0, false, true, false, true},
      {nullptr, 0, true, true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameSaveKindSupport::CanSelectSolutionForWholeList(c.list, c.selected, c.boardSolved), c.solution)
        << (c.list ? c.list->Count() : -1) << " " << c.selected;
    EXPECT_EQ(GameSaveKindSupport::CanSelectStateForWholeList(c.list, c.selected, c.boardSolved, c.boardState),
              c.state)
        << (c.list ? c.list->Count() : -1) << " " << c.selected;
  }
  EXPECT_TRUE(GameSaveKindSupport::HasProgress(&threeSolvedOthers));
  EXPECT_FALSE(GameSaveKindSupport::HasProgress(&untouched));
}

TEST(SaveGameOptions, Defaults) {
  const SaveGameOptions options;
  EXPECT_TRUE(options.showTaskOnly);
  EXPECT_FALSE(options.showWithSolution || options.showWithState);
  EXPECT_EQ(options.defaultKind, GameSaveKind::TaskOnly);
  // An std::function converts to false while it holds no callable, which here means no test is
  // applied.
  EXPECT_FALSE(options.canSelect || options.canSelectCurrentGame);
}

}  // namespace
}  // namespace qm
