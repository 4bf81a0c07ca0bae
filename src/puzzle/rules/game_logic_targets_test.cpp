// Targets, the win, derivation paths, complexity and score, on real games.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/player_prefs.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "testing/foundation/online_services_testing.h"
#include "testing/puzzle/game_logic_testing.h"
#include "src/puzzle/rules/score_award.h"

namespace qm {
namespace {

using S = HexaState;
using test_support::GameLogicTest;

// Reduces cells to their (x, y) pairs in the given order, so that paths can be compared with plain
// literals and a wrong order fails as well as a wrong cell. The cells are dereferenced, so none
// may be null.
std::vector<std::pair<int, int>> Positions(const std::vector<CellRef>& cells) {
  std::vector<std::pair<int, int>> positions;
  for (const CellRef& cell : cells) positions.emplace_back(cell->X(), cell->Y());
  return positions;
}

// Plays the small game to its win by one fixed line of moves, so tests that need a finished game
// can vary the session, the player or the best known complexity and keep the derivation the same.
class Win : public GameLogicTest {
 protected:
  // (3, 5) = 1 + 3 and (5, 3) = 1 + 1 on the axes, then the target 2 = 4 / 2 on the diagonal.
  void SolveSmallGame() {
    // The two axis cells have to come before the target: the quotient 4 / 2 needs both ends of the
    // diagonal filled and grounded before it implies anything.
    Commit(5, 3, "2");
    Commit(3, 5, "4");
    Commit(4, 4, "2");
  }
};

// Follows one win through everything it touches: focus, levels, complexity, score, stored
// solution, blink, overlay and sounds. The moves are written out here because the focus has to be
// checked before the last one.
TEST_F(Win, TheSmallGameHasTheHandComputedPathComplexityScoreAndSolution) {
  Start(kSmallGame);
  Commit(5, 3, "2");
  Commit(3, 5, "4");
  // The target is now forced by two grounded cells and takes the focus.
  ASSERT_FALSE(host.focused.empty());
  // Compared by address, since the focus must land on this very cell of the field and not on one
  // that merely looks the same.
  EXPECT_EQ(host.focused.back(), &Cell(4, 4));
  Commit(4, 4, "2");

  EXPECT_EQ(host.mainState, MainStateType::OuterGame);
  EXPECT_EQ(host.victories, 1);
  // Levels 1, 1 and 2: 2 x 3 / 2 + 1 = 4.
  EXPECT_EQ(Cell(3, 5).Lev, 1);
  EXPECT_EQ(Cell(5, 3).Lev, 1);
  EXPECT_EQ(Cell(4, 4).Lev, 2);
  // A level holding n cells weighs n(n + 1) / 2, so the two cells on level 1 give 3 and the target
  // alone on level 2 gives 1.
  EXPECT_EQ(record->gv, 4);
  EXPECT_EQ(host.settings.TotalScore, 4);  // first solve: 2 x 4 - 4
  EXPECT_EQ(eng::PlayerPrefs::GetString(UserConf::TOTAL_SCORE_KEY, ""), "4");
  EXPECT_EQ(services.levelInfoRefreshes, 1);
  ASSERT_TRUE(record->sol.has_value());
  // The stored order is not the order of play: (3, 5) comes first although it was typed second,
  // and the target closes the list after the cells it rests on.
  EXPECT_EQ(*record->sol, (GameEntries{{3, 5, 4}, {5, 3, 2}, {4, 4, 2}}));
  EXPECT_TRUE(services.archivePosts.empty());  // offline

  ASSERT_EQ(host.blinks.size(), 1u);
  const EndOfGameBlinkRequest& blink = host.blinks[0]->request;
  EXPECT_EQ(Positions(blink.path), (std::vector<std::pair<int, int>>{{3, 5}, {5, 3}, {4, 4}}));
  EXPECT_EQ(blink.target.get(), &Cell(4, 4));
  // The further targets include the one just reached, so a game with a single target lists that
  // target here too.
  EXPECT_EQ(Positions(blink.furtherTargets), (std::vector<std::pair<int, int>>{{4, 4}}));
  EXPECT_TRUE(blink.showFirework);
  // A win is bounded by its lifetime and asks for zero cycles; an intermediate target does the
  // reverse, with a fixed number of cycles and a lifetime of 0.
  EXPECT_EQ(blink.pathBlinkCycles, 0);
  EXPECT_DOUBLE_EQ(blink.lifetimeSeconds, IEndOfGameBlink::StandaloneVictoryLifetimeSeconds);
  EXPECT_EQ(host.overlayShows, 1);
  EXPECT_EQ(host.sounds, std::vector<MoveSoundOutcome>(3, MoveSoundOutcome::GoodMove));

  // The game is over: further moves change nothing.
  Commit(7, 7, "1");
  EXPECT_EQ(host.sounds.size(), 3u);
}

// The player's complexity is 4 in all three cases, so only the best known value moves the result.
// Points are the larger of best and 2 x best - player: with 6 that is 12 - 4 = 8, with 3 it is 3
// because 6 - 4 = 2 is less.
TEST_F(Win, PointsCompareTheDerivationWithTheBestKnownOne) {
  struct Case {
    std::optional<int32_t> gv;
    int64_t points;
    int32_t gvAfter;
  };
  for (const Case& c : {Case{std::nullopt, 4, 4}, Case{6, 8, 4}, Case{3, 3, 3}}) {
    SCOPED_TRACE(c.gv.value_or(-1));
    // Starting from 10 shows that points are added to the total instead of replacing it, and
    // resetting it keeps one case from leaking into the next.
    host.settings.TotalScore = 10;
    Game game = Game::FromJson(kSmallGame);
    // The best value has to be set before the game is moved into Start; afterwards it is read
    // through the record.
    game.gv = c.gv;
    Start(std::move(game));
    SolveSmallGame();
    EXPECT_EQ(host.settings.TotalScore, 10 + c.points);
    // The record keeps the smaller complexity: 6 drops to 4, a missing value becomes 4, and 3
    // stays.
    EXPECT_EQ(record->gv, c.gvAfter);
  }
}

// Own play still ends the game and records the complexity; what it skips is the score and the
// level display refresh that goes with it.
TEST_F(Win, OnlyGeneratedGamesEarnPoints) {
  host.sessionMode = FieldSessionMode::OwnPlay;
  Start(kSmallGame);
  SolveSmallGame();
  EXPECT_EQ(host.mainState, MainStateType::OuterGame);
  EXPECT_EQ(host.settings.TotalScore, 0);
  EXPECT_EQ(services.levelInfoRefreshes, 0);
  EXPECT_EQ(record->gv, 4);
}

// The same solve is made twice under one registered anonymous identity, first offline and then
// online, so connectivity alone explains the difference in score.
TEST_F(Win, AnAnonymousPlayerScoresOnlyOnline) {
  AnonymousUserService::ApplyRegistration("Ana", "Ana");
  {
    // The inner scope ends the offline fake before the online one is created, so the two never
    // stand in at the same time.
    qm::testing::FakeOnlineServices offline;
    Start(kSmallGame);
    SolveSmallGame();
    EXPECT_EQ(host.settings.TotalScore, 0);
    EXPECT_TRUE(harness.log().Contains(eng::LogLevel::Info, HexLocalization::Get("anonymous_score.offline_notice")));
    EXPECT_TRUE(offline.scorePushes.empty());
  }
  qm::testing::FakeOnlineServices online;
  online.online = true;
  Start(kSmallGame);
  SolveSmallGame();
  EXPECT_EQ(host.settings.TotalScore, 4);
  // Kept on the server only while the identity is active.
  EXPECT_FALSE(eng::PlayerPrefs::HasKey(UserConf::TOTAL_SCORE_KEY));
  // The pushed number equals the total here because the offline solve left the total at 0 and this
  // solve adds 4.
  ASSERT_EQ(online.scorePushes.size(), 1u);
  EXPECT_EQ(online.scorePushes[0].first, AnonymousUserService::InstallationId());
  EXPECT_EQ(online.scorePushes[0].second, 4);
  ASSERT_EQ(services.archivePosts.size(), 1u);
  EXPECT_EQ(services.archivePosts[0].second, 4);
  EXPECT_TRUE(services.archivePosts[0].first.sol.has_value());
  // The push reports back after the move has finished, so its failure is looked for one step
  // later. The points were already added by then.
  harness.Step();
  EXPECT_TRUE(harness.log().Contains(eng::LogLevel::Warning, "Anonymous score push failed: unknown"));
}

// The action handed to the overlay does the whole clean-up: it leaves the finished game, hides the
// overlay and stops the blink and the sound effects, each exactly once.
TEST_F(Win, TheOverlayStartsTheNextGameAndStopsTheEffects) {
  Start(kSmallGame);
  SolveSmallGame();
  ASSERT_TRUE(host.overlayAction);
  host.overlayAction();
  EXPECT_EQ(host.mainState, MainStateType::NewGame);
  EXPECT_FALSE(host.overlayVisible);
  EXPECT_EQ(host.blinks[0]->stops, 1);
  EXPECT_EQ(host.sfxStops, 1);
  EXPECT_EQ(services.galleryHides, 1);
}

// Shows which parts of the victory remain when a list or a competition owns the session. A list
// with games still open gets a short 0.35 s blink and no victory; the solve that completes it gets
// the full fanfare length and the overlay; a competition counts the victory but shows no overlay.
TEST_F(Win, SessionsTakeOverAWonGame) {
  struct Case {
    const char* name;
    bool competition;
    bool listCompleted;
    bool list;
    std::optional<float> fanfare;
    int victories;
    double lifetime;
    bool overlay;
  };
  for (const Case& c : {Case{"list game, others unsolved", false, false, true, 5.5f, 0, 0.35, false},
                        Case{"list game completing the list", false, true, true, 5.5f, 1, 5.5, true},
                        Case{"competition", true, false, false, std::nullopt, 1, 7.0, false}}) {
    SCOPED_TRACE(c.name);
    services.competition = c.competition;
    services.list.reset();
    if (c.list) {
      GameList list;
      list.games.resize(2);
      // With the second game already solved, solving the one on the field completes the list; left
      // unsolved, it keeps the list open.
      if (c.listCompleted) list.games[1].sol = GameEntries{{1, 1, 1}};
      services.list = std::move(list);
    }
    // The fixture lives through all three cases, so counters and recorded calls are emptied here;
    // otherwise the exact sizes below would add up from case to case.
    services.listSolves.clear();
    services.competitionSolves.clear();
    host.fanfareSeconds = c.fanfare;
    host.victories = 0;
    host.overlayShows = 0;
    host.blinks.clear();
    Start(kSmallGame);
    SolveSmallGame();
    EXPECT_EQ(host.victories, c.victories);
    ASSERT_EQ(host.blinks.size(), 1u);
    // Compared with a tolerance because the fanfare length is a float while the lifetime is a
    // double, and 0.35 has no exact binary form.
    EXPECT_NEAR(host.blinks[0]->request.lifetimeSeconds, c.lifetime, 1e-6);
    EXPECT_EQ(host.overlayShows, c.overlay ? 1 : 0);
    EXPECT_EQ(services.listSolves.size(), c.list ? 1u : 0u);
    EXPECT_EQ(services.competitionSolves.size(), c.competition ? 1u : 0u);
    if (c.competition) {
      EXPECT_EQ(services.competitionSolves[0].second, 4);
    }
  }
}

class Targets : public GameLogicTest {};

// Walks three targets in sequence. A target waiting its turn shows its value; once it becomes
// current the value is hidden and has to be typed, and the reached one before it turns into a
// grounded cell that later derivations may use.
TEST_F(Targets, ReachedTargetsArePromotedUntilTheLastEndsTheGame) {
  Start(kThreeTargets);
  EXPECT_EQ(Cell(4, 5).Text(), "3");
  Commit(3, 5, "2");
  EXPECT_EQ(Cell(3, 5).MyState(), S::TargetAchieved);
  EXPECT_TRUE(Cell(3, 5).IsGrounded);
  EXPECT_EQ(logic().CurrentTargetIndex(), 1);
  EXPECT_EQ(Cell(4, 5).Text(), "");
  EXPECT_EQ(Cell(4, 5).MyState(), S::TargetMutable);
  EXPECT_EQ(host.mainState, MainStateType::InGame);
  EXPECT_EQ(host.focused.back(), &Cell(4, 5));

  Commit(4, 5, "3");
  EXPECT_EQ(logic().CurrentTargetIndex(), 2);
  EXPECT_EQ(host.mainState, MainStateType::InGame);
  ASSERT_EQ(host.blinks.size(), 2u);
  for (const auto& blink : host.blinks) {
    EXPECT_EQ(blink->request.pathBlinkCycles, GameLogic::IntermediateBlinkCycles);
    EXPECT_FALSE(blink->request.showFirework);
    EXPECT_EQ(blink->request.lifetimeSeconds, 0);
  }
  // The path to the second target runs through the first, since 3 rests on the 2 that was just
  // reached.
  EXPECT_EQ(Positions(host.blinks[1]->request.path), (std::vector<std::pair<int, int>>{{3, 5}, {4, 5}}));

  Commit(5, 5, "5");
  EXPECT_EQ(host.mainState, MainStateType::OuterGame);
  ASSERT_EQ(host.blinks.size(), 3u);
  EXPECT_EQ(host.blinks[1]->stops, 1);  // the intermediate blink still running
  EXPECT_EQ(Positions(host.blinks[2]->request.furtherTargets),
            (std::vector<std::pair<int, int>>{{3, 5}, {4, 5}, {5, 5}}));
  EXPECT_EQ(record->gv, 3);  // one cell on each of the levels 1, 2 and 3
  EXPECT_EQ(*record->sol, (GameEntries{{3, 5, 2}, {4, 5, 3}, {5, 5, 5}}));
}

// (4, 4) = 1 and (4, 5) = 3 imply 4 for (4, 6). Once (3, 5) = 2 is promoted, the diagonal from (2,
// 4) = 3 implies 3 x 2 = 6 for the same cell. The second target at (8, 8) keeps the game running
// so that the promotion can be observed.
TEST_F(Targets, AReachedTargetCountsInItsNeighboursTriplesAtOnce) {
  host.settings.ContradictingCellTreatment = ContradictingCellTreatment::Disable;
  Start(R"({"t":[[3,5,2],[8,8,9]],"s":[[1,5,1],[2,5,1],[2,4,3],[4,4,1],[4,5,3]]})");
  EXPECT_EQ(Cell(4, 6).MyState(), S::None);  // 1 + 3 from below
  Commit(3, 5, "2");
  ASSERT_EQ(Cell(3, 5).MyState(), S::TargetAchieved);
  EXPECT_EQ(Cell(4, 6).MyState(), S::Conflict);  // and now 3 x 2 on the diagonal
}

// Two intermediate blinks are started and one of them reports its end. The end of the older one
// must not drop the reference to the newer, or the win would leave that one running.
TEST_F(Targets, AFinishedIntermediateBlinkIsForgottenButAStaleOneForgetsNothing) {
  for (const size_t finished : {0u, 1u}) {
    SCOPED_TRACE(finished);
    host.blinks.clear();
    Start(kThreeTargets);
    Commit(3, 5, "2");
    Commit(4, 5, "3");
    host.blinks[finished]->Finish();
    Commit(5, 5, "5");
    // The win stops the intermediate blink only while it is still the engine's.
    EXPECT_EQ(host.blinks[1]->stops, finished == 0 ? 1 : 0);
  }
}

// The value is typed before its reasons exist, which needs the treatment Allow, since Disable
// would clear it. It counts later, when the pair is filled around it.
TEST_F(Targets, TheRightValueCountsOnlyWhenGroundedPairsImplyIt) {
  host.settings.BaselessCellTreatment = BaselessCellTreatment::Allow;
  Start(kSmallGame);
  Commit(4, 4, "2");  // no pair through the target yet
  EXPECT_FALSE(logic().hasValidSolutionOnField(0));
  EXPECT_EQ(host.mainState, MainStateType::InGame);
  Commit(5, 3, "2");
  Commit(3, 5, "4");
  EXPECT_TRUE(logic().hasValidSolutionOnField(0));
}

TEST_F(Targets, ImplicationNeedsEveryGroundedPairToAgree) {
  Start(R"({"t":[[9,11,100]],"s":[]})");
  // Writes text, state and grounding straight into the cell, past the move log and the engine's
  // own judging, so the check sees exactly the neighbourhood built here.
  const auto put = [this](int x, int y, std::string_view text, bool grounded) {
    HexaScript& cell = Cell(x, y);
    cell.SetText(text);
    cell.IsGrounded = grounded;
    cell.SetMyState(grounded ? S::SetAndGrounded : S::SetAndUngrounded);
  };
  const GameSettings* settings = &host.settings;
  HexaScript& x = Cell(5, 5);
  EXPECT_FALSE(GameLogic::CellHasValidFibImplication(&x, 2, settings));  // no pair at all
  // Both values are right, 1 + 1 = 2, but ungrounded cells carry no implication.
  put(3, 5, "1", false);
  put(4, 5, "1", false);
  EXPECT_FALSE(GameLogic::CellHasValidFibImplication(&x, 2, settings));  // not grounded
  put(3, 5, "1", true);
  put(4, 5, "1", true);
  EXPECT_TRUE(GameLogic::CellHasValidFibImplication(&x, 2, settings));
  EXPECT_FALSE(GameLogic::CellHasValidFibImplication(&x, 3, settings));
  put(5, 6, "3", true);
  put(5, 7, "6", true);  // implies 6 - 3 = 3 from above
  EXPECT_FALSE(GameLogic::CellHasValidFibImplication(&x, 2, settings));
  // Now 5 - 3 = 2 agrees with 1 + 1 = 2 on the row. One dissenting pair was enough to refuse the
  // value; agreement restores it.
  put(5, 7, "5", true);
  EXPECT_TRUE(GameLogic::CellHasValidFibImplication(&x, 2, settings));
}

// Both derivations cost 2, one cell on level 1 and one on level 2, so the tie has to be broken by
// a fixed order, or the stored solution would vary.
TEST_F(Targets, AmongEquallyShortDerivationsTheFirstPairWins) {
  // (3, 3) = 3 is 1 + 2 on its column and 1 + 2 on its row, both through one derived cell; the
  // column pair comes first.
  Start(R"({"t":[[3,3,3]],"s":[[1,2,1],[2,2,1],[2,1,1],[3,1,1],[1,3,1]]})");
  Commit(3, 2, "2");
  Commit(2, 3, "2");
  Commit(3, 3, "3");
  ASSERT_EQ(host.mainState, MainStateType::OuterGame);
  EXPECT_EQ(record->gv, 2);
  // (2, 3) was filled correctly too but is missing here: the solution holds the chosen derivation,
  // not all the cells the player filled.
  EXPECT_EQ(*record->sol, (GameEntries{{3, 2, 2}, {3, 3, 3}}));
}

// The check has to multiply, not divide: 2 x 5 = 10, which is 4 modulo 6, holds even though
// dividing 4 by 2 has two answers in Z6. The one cell on level 1 gives complexity 1.
TEST_F(Targets, AProductWithoutAUniqueQuotientStillReachesTheTarget) {
  // In Z6, 2 x 5 = 4, but 2 x 2 = 4 as well.
  Start(R"({"t":[[5,5,5]],"s":[[4,4,2],[6,6,4]],"n":"Z6"})");
  Commit(5, 5, "5");
  EXPECT_EQ(host.mainState, MainStateType::OuterGame);
  EXPECT_EQ(record->gv, 1);
}

// These targets name values without places. With 2 and 3 on the row, 2 + 3 = 5 reaches the first
// and 3 + 5 = 8 the second. Overwriting the reached 5 takes the target index back from 1 to 0.
TEST_F(Targets, ValueOnlyTargetsAreReachedAnywhereAndFallBackWhenChanged) {
  Start(R"({"t":[[5],[8]],"s":[[1,5,2],[2,5,3]]})");
  EXPECT_EQ(record->tm, TargetingMode::ValueOnly);
  Commit(3, 5, "5");
  EXPECT_EQ(Cell(3, 5).MyState(), S::TargetAchieved);
  EXPECT_EQ(logic().CurrentTargetIndex(), 1);
  ASSERT_EQ(host.blinks.size(), 1u);
  EXPECT_EQ(host.blinks[0]->request.pathBlinkCycles, GameLogic::IntermediateBlinkCycles);

  // A changed value no longer counts, and is judged again.
  Commit(3, 5, "6");
  EXPECT_EQ(Cell(3, 5).MyState(), S::Error);
  EXPECT_EQ(logic().CurrentTargetIndex(), 0);
  Commit(3, 5, "5");
  EXPECT_EQ(Cell(3, 5).MyState(), S::TargetAchieved);

  Commit(4, 5, "8");
  EXPECT_EQ(host.mainState, MainStateType::OuterGame);
  EXPECT_EQ(record->gv, 2);
  EXPECT_EQ(host.settings.TotalScore, 1);  // the larger of 1 and 2 / 3
  EXPECT_EQ(Positions(host.blinks.back()->request.furtherTargets), (std::vector<std::pair<int, int>>{{3, 5}, {4, 5}}));
}

// Required and located pick the rule. Not required gives 1 point; required without a position
// gives a third of the best value, at least 1; with a position it is max(best, 2 x best - player).
// A negative player value earns just the best value, and a negative best earns 0.
TEST(ScoreAward, PointsTable) {
  struct Case {
    int32_t cBest, cUser;
    bool required, located;
    int64_t points;
  };
  for (const Case& c :
       {Case{6, 4, true, true, 8}, Case{6, 6, true, true, 6}, Case{6, 9, true, true, 6}, Case{6, -1, true, true, 6},
        Case{-3, 2, true, true, 0}, Case{2, 2, true, false, 1}, Case{9, 9, true, false, 3}, Case{9, 1, false, true, 1},
        Case{2147483647, 0, true, true, 4294967294LL}}) {
    EXPECT_EQ(ScoreAward::ComputePoints(c.cBest, c.cUser, c.required, c.located), c.points)
        << c.cBest << " " << c.cUser << " " << c.required << c.located;
  }
}

// Without a best value in the game the estimator is asked, and if it is absent or has no answer
// the player's own complexity stands in, raised to 0 when negative.
TEST(ScoreAward, BestComplexityComesFromTheGameThenTheEstimatorThenThePlayer) {
  Game game;
  EXPECT_EQ(ScoreAward::ResolveCBest(&game, 5), 5);
  EXPECT_EQ(ScoreAward::ResolveCBest(&game, -2), 0);
  EXPECT_EQ(ScoreAward::ResolveCBest(&game, 5, [](const Game&) { return std::optional<int32_t>(3); }), 3);
  EXPECT_EQ(ScoreAward::ResolveCBest(&game, 5, [](const Game&) { return std::optional<int32_t>(); }), 5);
  game.gv = 7;
  EXPECT_EQ(ScoreAward::ResolveCBest(&game, 5), 7);
  EXPECT_TRUE(ScoreAward::ShouldAwardPoints(FieldSessionMode::GeneratedPlay));
  EXPECT_FALSE(ScoreAward::ShouldAwardPoints(FieldSessionMode::CompetitionPlay));
}

// The rows show the precedence: modes that are not play-like and undo or redo silence the move
// first, then an emptied cell counts as a deletion, and an error outranks grounding. Emptying an
// empty cell makes no sound.
TEST(GameMoveSoundResolver, Table) {
  using O = MoveSoundOutcome;
  struct Case {
    bool playLike, undoRedo;
    const char* oldValue;
    const char* newValue;
    bool error, grounded;
    O outcome;
  };
  for (const Case& c :
       {Case{false, false, "", "3", false, true, O::None}, Case{true, true, "", "3", false, true, O::None},
        Case{true, false, "3", "", false, false, O::CellDeleted}, Case{true, false, "", "", false, false, O::None},
        Case{true, false, "", "3", true, true, O::WrongMove}, Case{true, false, "", "3", false, true, O::GoodMove},
        Case{true, false, "", "3", false, false, O::UnconnectedMove}}) {
    EXPECT_EQ(GameMoveSoundResolver::Resolve(c.playLike, c.undoRedo, c.oldValue, c.newValue, c.error, c.grounded),
              c.outcome);
  }
}

}  // namespace
}  // namespace qm
