// Competitions in the whole scene against the game server on loopback: an anonymous player opens
// the mailbox, starts a competition by tapping its row, plays its games to the win on the board and
// gets the prize; cancels and leaves from the mailbox; and a refresh or a solve report that fails.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/backend/headless_backend.h"
#include "engine/input/input.h"
#include "engine/platform/png.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "engine/world/world_renderer.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/bars_runtime.h"
#include "src/bars/collectible_image_cache.h"
#include "src/bars/competition_mailbox_overlay_presenter.h"
#include "src/bars/competition_mailbox_service.h"
#include "src/bars/competition_session_controller.h"
#include "src/bars/game_message_bar_controller.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/online/vestro_online_services.h"
#include "src/shell/end_of_game.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/shell_scene.h"
#include "testing/online/online_testing.h"
#include "testing/screenshot_path.h"
#include "testing/shell/play_screen_driver_testing.h"
#include "testing/bars/bars_scene_testing.h"
#include "testing/shell/shell_scene_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;
using nlohmann::json;

const std::string kInstallation = "0123456789abcdef0123456789abcdef";

// Runs the whole scene with a registered anonymous player. The helpers look rows and list items up
// afresh on each call, because refreshes and rebuilds replace them.
class CompetitionSceneTest : public test_support::BarsSceneFixture {
 public:
  CompetitionSceneTest() {
    // The server dates its periods by the real clock.
    harness.wallClock().Set(std::chrono::system_clock::now());
    RegisterAnonymousPlayer(kInstallation, "Mira");
  }

  // The scene, started and online, with the mailbox list fetched.
  void Start() {
    // The scene has to be started and past its startup before the list can arrive. The ASSERT
    // macros return from the function they stand in, which is why helpers like this one return
    // void.
    StartScene();
    ASSERT_TRUE(driver.StepPastStartup(*disp));
    ASSERT_TRUE(FramesUntil([] { return !CompetitionMailboxService::ActiveItems().empty(); }));
  }
  CompetitionSessionController& Session() const { return *disp->gameObject()->GetComponent<CompetitionSessionController>(); }
  CompetitionMailboxOverlayPresenter& Mailbox() const { return *bars.Mailbox(); }
  // The pointer leads into the service's own list and dies with the next refresh, so tests copy
  // the id out before they act. Null means the competition is not listed.
  const CompetitionApi::ActiveCompetition* Listed(const std::string& code) const {
    for (const auto& item : CompetitionMailboxService::ActiveItems()) {
      if (item.tournament_code == code) return &item;
    }
    return nullptr;
  }
  // Rows are named after the competition id. Null when no such row exists, which the tests use to
  // check that a row is gone.
  eng::GameObject* Row(int32_t id) const { return harness.Find("CompetitionRow_" + std::to_string(id)); }

  void OpenMailbox() {
    disp->OpenCompetitionMailbox();
    ASSERT_TRUE(FramesUntil([&] { return Mailbox().IsVisible(); }));
    Frames(2);
  }
  // Compares the whole text, not a part of it. A missing bar or label counts as not showing the
  // text.
  bool MessageBarShows(const std::string& text) const {
    auto* bar = harness.FindComponent<GameMessageBarController>("GameMessageBar");
    return bar && bar->ReadOnlyLine().label && bar->ReadOnlyLine().label->text() == text;
  }
  const Game& Board() const { return driver.CurrentGame(); }
  bool BoardHolds(const Game& task) const {
    return disp->MainState() == MainStateType::InGame && Board().t == task.t && Board().s == task.s;
  }
};

// Follows one competition from the tap on its row to the prize. Each of the three rounds checks
// the order win, fanfare, report, next game, and the end checks that the session is over, an
// ordinary game runs and the award is in the bar.
TEST_F(CompetitionSceneTest, ACompetitionFromTheMailboxIsPlayedToItsPrize) {
  Start();
  const auto* daily = Listed("daily_easy");
  ASSERT_TRUE(daily);
  // Copied now, since the item it comes from may be replaced once the competition starts.
  const int32_t id = daily->id;
  EXPECT_TRUE(CompetitionMailboxService::HasUnreadMailboxItems());

  OpenMailbox();
  EXPECT_TRUE(KolvuDialogInputHub::HasActiveScope()) << "the mailbox keeps input from the board";
  Tap(Row(id));
  // Waits for both, because the session being active does not by itself mean that the board is
  // already playable.
  ASSERT_TRUE(FramesUntil([&] { return Session().IsActive() && disp->MainState() == MainStateType::InGame; }));
  EXPECT_FALSE(Mailbox().IsVisible());
  EXPECT_EQ(Session().CompetitionId(), id);
  EXPECT_EQ(driver.Screen().CurrentFieldSessionMode(), FieldSessionMode::CompetitionPlay);
  Frames(2);
  EXPECT_TRUE(MessageBarShows(Session().FormatStatusLine()));
  // Position 0 means that the status line begins with the tournament's name; the period and the
  // game number follow it.
  EXPECT_EQ(Session().FormatStatusLine().find("Daily Warm-up"), 0u) << Session().FormatStatusLine();

  for (int seq = 1; seq <= 3; ++seq) {
    ASSERT_EQ(Session().CurrentSeq(), seq);
    // The frame after a new game is built belongs to the dispatcher's state change, not to input.
    Frames(3);
    // A copy, because Board() refers to the current game and shows another one after the win. It
    // is used to solve this game and later to tell the next one from it.
    const Game task = Board();
    // Read before the win so that the comparison below proves the score did not move.
    const int64_t score = disp->MyUserConf->GetTotalScoreValue();
    const Game solved = testing::PoolSolution(task, 1);
    driver.Win(solved);
    ASSERT_EQ(disp->MainState(), MainStateType::OuterGame) << "game " << seq << " won on the board";
    EXPECT_EQ(disp->MyUserConf->GetTotalScoreValue(), score) << "competition games earn no points";
    EXPECT_FALSE(EndOfGameOverlayController::IsOpenUnder(disp->gameObject())) << "no end-of-game overlay";
    // Long enough for a session that advanced right away to show it, yet still within the fanfare.
    Frames(60);
    EXPECT_EQ(Session().CurrentSeq(), seq) << "the next game waits for the fanfare's end";
    // The third win has no following game, so its outcome is checked after the loop.
    if (seq < 3) {
      ASSERT_TRUE(FramesUntil([&] { return Session().CurrentSeq() == seq + 1 && disp->MainState() == MainStateType::InGame; }, 20))
          << seq;
      // A game counts as the same only if both t and s match, so a difference in one of them is
      // enough.
      EXPECT_FALSE(Board().t == task.t && Board().s == task.s) << "the next game is another";
      EXPECT_EQ(driver.Screen().CurrentFieldSessionMode(), FieldSessionMode::CompetitionPlay);
    }
  }
  // Nothing is tapped here: after the third win the session ends and a normal game starts by
  // itself.
  ASSERT_TRUE(FramesUntil([&] { return !Session().IsActive() && disp->MainState() == MainStateType::InGame; }, 20));
  EXPECT_EQ(driver.Screen().CurrentFieldSessionMode(), FieldSessionMode::GeneratedPlay) << "a normal game follows";
  for (int seq = 1; seq <= 3; ++seq) {
    // Exactly one report for each game, so neither a lost nor a repeated solve request would pass.
    EXPECT_EQ(Logged("/competitions/" + std::to_string(id) + "/games/" + std::to_string(seq) + "/solve", "POST").size(), 1u)
        << seq;
  }
  // The prize is in the awards bar, which is back.
  ASSERT_TRUE(FramesUntil([&] { return harness.Find("Award_bronze_star") != nullptr; }));
  EXPECT_TRUE(harness.Find("AwardsBar")->activeInHierarchy());
  const auto& cached = AwardsBarController::CachedEntries();
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].code, "bronze_star");
  EXPECT_EQ(cached[0].quantity, 1);
  EXPECT_FALSE(MessageBarShows(" · ")) << "the status line is gone";
  // Passes when the finished competition has left the list and also when it is still listed as
  // started. It fails only if the competition is offered again as new.
  EXPECT_FALSE(Listed("daily_easy") && !Listed("daily_easy")->started_at);
}

// Uses both small buttons on two different competitions, so each removal can be told apart, and
// checks first that their tooltip comes and goes by itself.
TEST_F(CompetitionSceneTest, CancelAndLeaveFromTheMailbox) {
  Start();
  const auto* daily = Listed("daily_easy");
  const auto* weekly = Listed("weekly_hard");
  ASSERT_TRUE(daily && weekly);
  const int32_t dailyId = daily->id;
  const int32_t weeklyId = weekly->id;
  // Taken before anything is removed, for the exact count at the end.
  const size_t before = CompetitionMailboxService::ActiveItems().size();
  OpenMailbox();
  ASSERT_TRUE(Row(dailyId) && Row(weeklyId));

  // Hovering shows the tooltip for 2.5 s, leaving hides it at once.
  eng::GameObject* cancel = Row(dailyId)->Find("Action_X");
  const eng::Vec2 cancelAt = eng::RectTransform::Of(cancel)->worldRect().center();
  input.script().MoveMouse(cancelAt);
  Frames(2);
  ASSERT_TRUE(Mailbox().Tooltip());
  EXPECT_TRUE(Mailbox().Tooltip()->activeSelf());
  EXPECT_EQ(Mailbox().Tooltip()->Find("Label")->GetComponent<eng::UiText>()->text(), "Cancel this competition");
  // Together with the two frames above and the twenty below this brackets the limit: at 60 frames
  // a second, 142 frames are about 2.4 s and 162 are 2.7 s.
  Frames(140);
  EXPECT_TRUE(Mailbox().Tooltip()->activeSelf());
  Frames(20);
  EXPECT_FALSE(Mailbox().Tooltip()->activeSelf()) << "gone after 2.5 s";
  // The tooltip has timed out while the pointer stayed on the button, so the pointer must leave
  // and come back to bring it up again.
  input.script().MoveMouse({cancelAt.x, cancelAt.y + 400});
  Frames(1);
  input.script().MoveMouse(cancelAt);
  Frames(2);
  EXPECT_TRUE(Mailbox().Tooltip()->activeSelf());
  input.script().MoveMouse({cancelAt.x, cancelAt.y + 400});
  Frames(2);
  EXPECT_FALSE(Mailbox().Tooltip()->activeSelf()) << "leaving hides it";
  // A competition without tournament has nothing to leave.
  const size_t requests = server.Hooks().Requests().size();
  // The routine still has to run to its end with tournament id 0, and the unchanged request count
  // shows that it sent nothing.
  ASSERT_TRUE(RunToEnd(Mailbox().UnsubscribeTournamentRoutine(0)));
  EXPECT_EQ(server.Hooks().Requests().size(), requests);

  Tap(cancel);
  // The list changes first and the rows are rebuilt from it afterwards, hence the extra frames
  // before the row is looked for.
  ASSERT_TRUE(FramesUntil([&] { return !Listed("daily_easy"); }));
  Frames(2);
  EXPECT_FALSE(Row(dailyId)) << "its row is gone";
  EXPECT_TRUE(Mailbox().IsVisible()) << "cancelling does not close the mailbox";
  // The button lies inside the row, and a tap on the row starts the competition. The tap on the
  // button must not reach the row as well.
  EXPECT_FALSE(Session().IsActive()) << "nor start anything";

  // Looked up again, because cancelling the other competition rebuilt the rows and replaced the
  // earlier objects.
  Tap(Row(weeklyId)->Find("Action_XX"));
  ASSERT_TRUE(FramesUntil([&] { return !Listed("weekly_hard"); }));
  Frames(2);
  EXPECT_FALSE(Row(weeklyId));
  // Exactly two fewer: cancelling and leaving each took away one entry and no others.
  EXPECT_EQ(CompetitionMailboxService::ActiveItems().size(), before - 2);
  EXPECT_EQ(Logged("/competitions/" + std::to_string(dailyId) + "/cancel", "POST").size(), 1u);

  // Closing brings the bars back.
  Tap(harness.Find("CloseMailbox"));
  EXPECT_FALSE(Mailbox().IsVisible());
  EXPECT_FALSE(KolvuDialogInputHub::HasActiveScope());
  EXPECT_TRUE(harness.Find("AwardsBar")->activeSelf());
  EXPECT_TRUE(harness.Find("GameMessageBar")->activeSelf());
  EXPECT_TRUE(harness.Find("TargetInfoBar")->activeSelf());
}

// Covers two server failures. A refresh that fails must leave the list untouched, and a solve
// report that fails must leave the session on the same game, from where the mailbox and the menu
// still work.
TEST_F(CompetitionSceneTest, AFailedRefreshKeepsTheListAndAFailedSolveKeepsTheGame) {
  Start();
  const size_t listed = CompetitionMailboxService::ActiveItems().size();
  ASSERT_GT(listed, 0u);
  server.Hooks().Script("GET", "/api/v1/competitions/active", ScriptedReply::Answer(500, R"({"detail":"down"})"));
  int calls = 0;
  // Starts as true so that the false expected below can only come from the callback.
  bool replaced = true;
  ASSERT_TRUE(RunToEnd(CompetitionMailboxService::RefreshRoutine([&](bool r) { ++calls, replaced = r; })));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(CompetitionMailboxService::ActiveItems().size(), listed);
  EXPECT_TRUE(CompetitionMailboxService::HasUnreadMailboxItems());
  // Takes the scripted failure away again, so that opening the mailbox and starting the
  // competition get the server's real answers.
  server.Hooks().ClearScripts();

  const int32_t id = Listed("daily_easy")->id;
  OpenMailbox();
  Tap(Row(id));
  ASSERT_TRUE(FramesUntil([&] { return Session().IsActive() && disp->MainState() == MainStateType::InGame; }));
  Frames(2);
  // Only the report for game 1 is made to fail; the start of the competition has already gone
  // through.
  server.Hooks().Script("POST", "/api/v1/competitions/" + std::to_string(id) + "/games/1/solve",
                        ScriptedReply::Answer(503, R"({"detail":"Try again later"})"));
  Frames(3);
  const Game task = Board();
  // Set up before the win, so that the warning cannot be logged before anyone listens.
  eng::LogCapture log;
  driver.Win(testing::PoolSolution(task, 1));
  // The warning marks the moment when the failed answer has been handled. Checking the session
  // earlier would prove nothing, as the report might still be on its way.
  ASSERT_TRUE(FramesUntil([&] { return log.Contains(eng::LogLevel::Warning, "Competition solve failed: "); }, 20));
  // Gives a wrongly started next game time to appear before the checks that nothing has changed.
  Frames(30);
  EXPECT_TRUE(Session().IsActive()) << "the session stays";
  EXPECT_EQ(Session().CurrentSeq(), 1);
  // With no report pending, the session is not left waiting for an answer that has already come.
  EXPECT_FALSE(Session().IsSolvePending());
  EXPECT_EQ(disp->MainState(), MainStateType::OuterGame) << "the solved board stays, no new game";
  EXPECT_EQ(Board().s, task.s);

  // The mailbox over a running competition hides the bars; closing it brings the status line back.
  OpenMailbox();
  EXPECT_FALSE(harness.Find("GameMessageBar")->activeSelf());
  EXPECT_FALSE(harness.Find("TargetInfoBar")->activeSelf());
  Tap(harness.Find("CloseMailbox"));
  EXPECT_TRUE(MessageBarShows(Session().FormatStatusLine()));

  // The menu's new game ends the session.
  disp->MenuControllerSCR->NewGame();
  // The state was still OuterGame after the failed report, so reaching InGame means that the new
  // game has really started.
  ASSERT_TRUE(FramesUntil([&] { return disp->MainState() == MainStateType::InGame; }));
  EXPECT_FALSE(Session().IsActive());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Builds a list item by hand, with times relative to the current clock. The tournament gets the
// same id as the competition, and without `started` the item has no start time and so counts as
// new.
CompetitionApi::ActiveCompetition Listing(int32_t id, std::string name, std::string kind, std::string key,
                                          std::string prize, int32_t nextSeq, int32_t total, bool started,
                                          std::chrono::seconds endsIn) {
  CompetitionApi::ActiveCompetition item;
  item.id = id;
  item.tournament_id = id;
  item.tournament_name = std::move(name);
  item.period_kind = std::move(kind);
  item.period_key = std::move(key);
  item.prize_collectible_code = std::move(prize);
  item.next_seq = nextSeq;
  item.games_total = total;
  const auto at = [](std::chrono::system_clock::time_point t) {
    AnswerDateTime d;
    d.kind = AnswerDateTime::Kind::Utc;
    d.epochSeconds = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    return d;
  };
  const auto now = eng::Time::UtcNow();
  if (started) item.started_at = at(now);
  item.ends_at = at(now + endsIn);
  return item;
}

// Shows the overlay empty, then with five rows that cover new, started, partly solved and nameless
// items, and finally after a change of screen size.
TEST_F(CompetitionSceneTest, TheMailboxListsItsCompetitionsAtBothScreenSizes) {
  using namespace std::chrono_literals;
  Start();
  // Empty: the label right below the title, no rows.
  CompetitionMailboxService::ReplaceItemsForTests({});
  Mailbox().Show();
  Frames(3);
  eng::GameObject* panel = Mailbox().Root()->Find("CompetitionMailboxPanel");
  ASSERT_TRUE(panel);
  eng::GameObject* empty = panel->Find("Empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->activeSelf());
  const float title = eng::RectTransform::Of(panel->Find("Title"))->worldRect().yMin();
  // World y grows upwards, so the label's top may be at most level with the title's bottom edge,
  // with half a unit of tolerance.
  EXPECT_LE(eng::RectTransform::Of(empty)->worldRect().yMax(), title + 0.5f);
  // Kept for the comparison with the filled list, where the hidden label no longer takes up space
  // above the scroll area.
  const float scrollTopEmpty = eng::RectTransform::Of(panel->Find("ScrollHost"))->worldRect().yMax();
  EXPECT_FALSE(harness.Find("CompetitionRow_1"));
  Mailbox().Hide();

  // The odd 30 seconds are a margin. Countdowns cut off seconds, so without it the frames that
  // pass before the check would turn "5 h 12 min" into "5 h 11 min".
  CompetitionMailboxService::ReplaceItemsForTests({
      Listing(1, "Daily Warm-up", "daily", "2026-12-27", "bronze_star", 1, 3, false, 5h + 12min + 30s),
      Listing(2, "Daily Chain", "daily", "2026-12-27", "silver_star", 1, 3, true, 5h + 12min + 30s),
      Listing(3, "Weekly Ladder", "weekly", "2026-W52", "gold_star", 3, 5, true, 53h + 40min + 30s),
      Listing(4, "Weekly Summit", "weekly", "2026-W52", "crown", 5, 5, true, 53h + 40min + 30s),
      Listing(5, "", "weekly", "2026-W52", "", 1, 3, false, 40s),
  });
  Mailbox().Show();
  // Prize pictures arrive after the rows are built, so this waits until row 4, the last one with a
  // prize code, has swapped its placeholder for the real picture.
  ASSERT_TRUE(FramesUntil([&] {
    auto* icon = harness.Find("CompetitionRow_4") ? harness.Find("CompetitionRow_4")->Find("PrizeIcon") : nullptr;
    return icon && icon->GetComponent<eng::UiImage>()->sprite() != eng::LoadSprite(CollectibleImageCache::PlaceholderResource);
  }));
  Frames(3);
  EXPECT_FALSE(empty->activeSelf());
  EXPECT_GT(eng::RectTransform::Of(panel->Find("ScrollHost"))->worldRect().yMax(), scrollTopEmpty + 1)
      << "without the empty label the list moves up";
  const auto detail = [&](int id) {
    return harness.Find("CompetitionRow_" + std::to_string(id))->Find("TextCol")->Find("Detail")->GetComponent<eng::UiText>()->text();
  };
  EXPECT_EQ(detail(1), "2026-12-27 · New · 5 h 12 min left");
  // Game 3 is next, so 2 of 5 are solved, and 53 h 40 min is 2 days and 5 hours.
  EXPECT_EQ(detail(3), "2026-W52 · 2 of 5 solved · 2 d 5 h left");
  EXPECT_EQ(detail(5), "2026-W52 · New · 1 min left");
  EXPECT_EQ(harness.Find("CompetitionRow_5")->Find("TextCol")->Find("Title")->GetComponent<eng::UiText>()->text(),
            "Weekly competition");
  Screenshot("competition_mailbox_540x960.png", 540, 960);

  // A rotation rebuilds the rows at the new size.
  const eng::Handle<eng::GameObject> before(harness.Find("CompetitionRow_1"));
  harness.SetScreen(1600, 900, 160);
  Frames(4);
  EXPECT_FALSE(before) << "rebuilt";
  ASSERT_TRUE(harness.Find("CompetitionRow_1"));
  // The rebuilt rows have new icons, so the pictures are awaited once more before the second
  // screenshot.
  ASSERT_TRUE(FramesUntil([&] {
    auto* icon = harness.Find("CompetitionRow_4")->Find("PrizeIcon");
    return icon->GetComponent<eng::UiImage>()->sprite() != eng::LoadSprite(CollectibleImageCache::PlaceholderResource);
  }));
  Frames(3);
  Screenshot("competition_mailbox_1600x900.png", 1600, 900);
}

}  // namespace
}  // namespace qm
