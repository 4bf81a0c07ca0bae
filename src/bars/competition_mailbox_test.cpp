// The mailbox's and the competition session's rules without a scene or a server: the finish rule,
// the countdown, the row colours and texts, the unread rule and the status line.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "src/bars/competition_mailbox_overlay_presenter.h"
#include "src/bars/competition_mailbox_service.h"
#include "src/bars/competition_session_controller.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "testing/harness.h"

namespace qm {
namespace {

using Presenter = CompetitionMailboxOverlayPresenter;
using Active = CompetitionApi::ActiveCompetition;
using Solve = CompetitionApi::SolveResult;
using namespace std::chrono_literals;

// 18:00 UTC on a Sunday, the last day of ISO week 52, which fits the period keys "2026-12-27" and
// "2026-W52" used below.
const std::chrono::system_clock::time_point kNow = std::chrono::sys_days{std::chrono::year{2026} / 12 / 27} + 18h;

// Cuts off fractions of a second, since an AnswerDateTime built here carries whole epoch seconds
// only.
AnswerDateTime UtcAt(std::chrono::system_clock::time_point at) {
  AnswerDateTime t;
  t.kind = AnswerDateTime::Kind::Utc;
  t.epochSeconds = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
  return t;
}

class CompetitionRulesTest : public ::testing::Test {
 protected:
  CompetitionRulesTest() { HexLocalization::Initialize("en"); }
  // The competition list is static and outlives a test, so it is emptied here along with the
  // countdown clock and the localization. Otherwise one test's items or clock reading would carry
  // over into the next. The harness is a member and therefore still alive while this body runs.
  ~CompetitionRulesTest() override {
    HexLocalization::Reset();
    CompetitionMailboxService::ResetForTests();
    Presenter::ResetCountdownClockForTests();
  }
  testing::Harness harness;
};

// Pins the precedence of the finish rule: no result is never finished, the completed flag beats
// everything else, and a next game with a task keeps the competition open even at 3 of 3. After
// that the higher of the solved and the current number is held against the total.
TEST_F(CompetitionRulesTest, FinishRule) {
  Solve withNext;
  withNext.next_game = CompetitionApi::CompetitionGameTask{2, "g", Game()};
  Solve completedWithNext = withNext;
  completedWithNext.completed = true;
  Solve nextWithoutTask;
  nextWithoutTask.next_game = CompetitionApi::CompetitionGameTask{3, "g", std::nullopt};
  const auto solved = [](int32_t seq, int32_t total) {
    Solve s;
    s.solved_seq = seq;
    s.games_total = total;
    return s;
  };
  // The total comes from the answer, then from the session, then is 3. For example, 3 solved with
  // an answer total of 0 is unfinished when the session says 4, but finished when both totals are
  // 0.
  const struct {
    const char* name;
    std::optional<Solve> result;
    int32_t currentSeq;
    int32_t sessionTotal;
    bool finished;
  } cases[] = {
      {"no result", std::nullopt, 3, 3, false},
      {"completed wins over a next game", completedWithNext, 1, 3, true},
      {"a next game", withNext, 3, 3, false},
      {"second of three", solved(2, 3), 2, 3, false},
      {"third solved", solved(3, 3), 2, 3, true},
      {"playing the third", solved(2, 3), 3, 3, true},
      {"a next game without task counts as none", nextWithoutTask, 3, 3, true},
      {"answer total 0: the session's 4", solved(3, 0), 3, 4, false},
      {"answer total 0: the session's 2", solved(2, 0), 1, 2, true},
      {"both totals 0: 3", solved(3, 0), 1, 0, true},
      {"both totals 0, second game", solved(2, 0), 2, 0, false},
  };
  for (const auto& c : cases) {
    // The rule takes a pointer, and null stands for a solve that brought no result.
    EXPECT_EQ(CompetitionSessionController::IsCompetitionFinished(c.result ? &*c.result : nullptr, c.currentSeq,
                                                                  c.sessionTotal),
              c.finished)
        << c.name;
  }
}

// Checks that only the two largest units are shown and that the rest is cut off, not rounded: 53 h
// 59 min gives "2 d 5 h". Below one minute, and even after the end, the text stays at "1 min left"
// instead of reaching zero or going negative.
TEST_F(CompetitionRulesTest, CountdownForms) {
  const struct {
    const char* name;
    std::optional<std::chrono::system_clock::time_point> endsAt;
    std::string shown;
  } cases[] = {
      {"no end", std::nullopt, ""},
      {"two days five hours", kNow + 53h + 59min, "2 d 5 h left"},
      {"exactly one day", kNow + 24h, "1 d 0 h left"},
      {"three hours", kNow + 3h + 7min + 30s, "3 h 7 min left"},
      {"59 minutes", kNow + 59min + 59s, "59 min left"},
      {"20 seconds", kNow + 20s, "1 min left"},
      {"ended", kNow - 5h, "1 min left"},
  };
  for (const auto& c : cases) {
    const std::optional<AnswerDateTime> endsAt = c.endsAt ? std::optional(UtcAt(*c.endsAt)) : std::nullopt;
    EXPECT_EQ(Presenter::FormatCountdown(endsAt, kNow), c.shown) << c.name;
  }
  // A time without zone is local time: two hours east of UTC it ends two hours earlier.
  harness.wallClock().SetUtcOffset(2h);
  // The same clock reading of 23:00 is taken as local time here. Two hours east of UTC that is
  // 21:00 UTC, three hours after kNow.
  AnswerDateTime local = UtcAt(kNow + 5h);
  local.kind = AnswerDateTime::Kind::Unspecified;
  EXPECT_EQ(Presenter::FormatCountdown(local, kNow), "3 h 0 min left");
}

TEST_F(CompetitionRulesTest, TheCountdownClockNeverRunsBackwards) {
  harness.wallClock().Set(kNow);
  // This first reading is also the point from which the clock runs on after the jump back.
  EXPECT_EQ(Presenter::CountdownNow(), kNow);
  // The wall clock jumps back an hour while ten seconds pass: the countdown runs on.
  harness.wallClock().Set(kNow - 1h);
  harness.Step(10);
  // Compared in whole seconds, because the clock may have run on by a fraction beyond the ten
  // seconds stepped.
  EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(Presenter::CountdownNow()), kNow + 10s);
  // A jump forward is taken as it is.
  harness.wallClock().Set(kNow + 2h);
  EXPECT_EQ(Presenter::CountdownNow(), kNow + 2h);
  harness.Step(1);
  // Only a lower bound: what matters after the jump forward is that the reading does not fall
  // again.
  EXPECT_GE(Presenter::CountdownNow(), kNow + 2h);
}

// The number of games done is next_seq minus one, and it blends the row colour between two greens.
// With next_seq 3 of 4, two are done, so the blend is 0.5 and red is halfway from 0.78 to 0.70,
// which is 0.74.
TEST_F(CompetitionRulesTest, RowColourAndProgressFollowTheGamesDone) {
  const auto item = [](bool started, int32_t nextSeq, int32_t total) {
    Active a;
    if (started) a.started_at = UtcAt(kNow);
    a.next_seq = nextSeq;
    a.games_total = total;
    return a;
  };
  // The edge cases: an unstarted item is "New" whatever its next_seq; next_seq 0 counts as nothing
  // done; next_seq 9 of 3 stops at the end colour while the text still says 8; a total of 0 is
  // read as 3.
  const struct {
    Active item;
    eng::Color colour;
    std::string status;
  } cases[] = {
      {item(false, 1, 3), KolvuUiTheme::ButtonBackground, "New"},
      {item(false, 3, 3), KolvuUiTheme::ButtonBackground, "New"},
      {item(true, 1, 3), {0.82f, 0.98f, 0.82f, 1}, "Started"},
      {item(true, 0, 3), {0.82f, 0.98f, 0.82f, 1}, "Started"},
      {item(true, 3, 4), {0.74f, 0.925f, 0.67f, 1}, "2 of 4 solved"},
      {item(true, 4, 3), {0.70f, 0.90f, 0.62f, 1}, "3 of 3 solved"},
      {item(true, 9, 3), {0.70f, 0.90f, 0.62f, 1}, "8 of 3 solved"},
      {item(true, 2, 0), {0.78f - 0.08f / 3, 0.95f - 0.05f / 3, 0.72f - 0.1f / 3, 1}, "1 of 3 solved"},
  };
  for (const auto& c : cases) {
    const eng::Color got = Presenter::GetRowBackgroundColor(c.item);
    // The blended channels are computed in floating point, so they are compared with a tolerance
    // instead of exactly.
    EXPECT_NEAR(got.r, c.colour.r, 1e-4) << c.status;
    EXPECT_NEAR(got.g, c.colour.g, 1e-4) << c.status;
    EXPECT_NEAR(got.b, c.colour.b, 1e-4) << c.status;
    EXPECT_EQ(got.a, 1) << c.status;
    EXPECT_EQ(Presenter::FormatProgressStatus(c.item), c.status);
  }
}

TEST_F(CompetitionRulesTest, RowTexts) {
  Active a;
  a.period_kind = "weekly";
  a.period_key = "2026-W52";
  a.ends_at = UtcAt(kNow + 26h);
  EXPECT_EQ(Presenter::FormatTitleLine(a), "Weekly competition") << "without a name the period kind";
  a.tournament_name = "Weekly Summit";
  EXPECT_EQ(Presenter::FormatTitleLine(a), "Weekly Summit");
  EXPECT_EQ(Presenter::FormatDetailLine(a, kNow), "2026-W52 · New · 1 d 2 h left");
  // The code is put into lower case for the path, while an empty code gives no URL at all.
  EXPECT_EQ(Presenter::PrizeImageUrl("Gold_Star"), "/static/collectibles/gold_star.png");
  EXPECT_FALSE(Presenter::PrizeImageUrl(""));
}

TEST_F(CompetitionRulesTest, UnreadWhileOneListedCompetitionIsNotStarted) {
  EXPECT_FALSE(CompetitionMailboxService::HasUnreadMailboxItems()) << "an empty list";
  Active started;
  started.started_at = UtcAt(kNow);
  Active fresh;
  Active empty;
  // This item has no start time either, so it would count as unread if the filter let it through.
  empty.games_total = 0;
  CompetitionMailboxService::ReplaceItemsForTests({started, started});
  EXPECT_FALSE(CompetitionMailboxService::HasUnreadMailboxItems());
  // One unstarted item between started ones is enough, wherever it stands in the list.
  CompetitionMailboxService::ReplaceItemsForTests({started, fresh, started});
  EXPECT_TRUE(CompetitionMailboxService::HasUnreadMailboxItems());
  CompetitionMailboxService::ReplaceItemsForTests({started, empty});
  EXPECT_FALSE(CompetitionMailboxService::HasUnreadMailboxItems()) << "a competition without games is not kept";
  EXPECT_EQ(CompetitionMailboxService::ActiveItems().size(), 1u);
}

TEST_F(CompetitionRulesTest, StatusLineAndBegin) {
  auto* session = eng::GameObject::Create("Session")->AddComponent<CompetitionSessionController>();
  EXPECT_EQ(session->FormatStatusLine(), "");
  session->Begin(7, 1, std::string("Daily Warm-up"), std::nullopt, 0);
  EXPECT_TRUE(session->IsActive());
  // Begin was given a total of 0, and the session falls back to 3 games.
  EXPECT_EQ(session->GamesTotal(), 3);
  // A missing period or name leaves its place empty but keeps the separators, so the parts stay in
  // fixed positions.
  EXPECT_EQ(session->FormatStatusLine(), "Daily Warm-up ·  · Game 1 of 3");
  session->Begin(8, 2, std::nullopt, std::string("2026-12-27"), 5);
  EXPECT_EQ(session->FormatStatusLine(), " · 2026-12-27 · Game 2 of 5");
  session->Clear();
  EXPECT_FALSE(session->IsActive());
  EXPECT_EQ(session->CurrentSeq(), 0);
  // Clear puts the total back to the default of 3, not to 0 and not to the 5 of the last session.
  EXPECT_EQ(session->GamesTotal(), 3);
  EXPECT_EQ(session->FormatStatusLine(), "");
}

}  // namespace
}  // namespace qm
