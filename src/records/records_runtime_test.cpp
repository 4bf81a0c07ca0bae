/*
 * Exercises the runtime without a dispatcher: saved text is read back to see which parts each kind
 * keeps, and an opening link is followed through its slots from capture to the resolved target.
 */
#include "src/records/records_runtime.h"

#include <gtest/gtest.h>

#include "engine/platform/application.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/records/game_record_io.h"

namespace qm {
namespace {

// The menu saves the board through the seam in the share format of the settings.
TEST(RecordsRuntime, SavesInTheShareFormatAndForTheKind) {
  // The game carries both a solution and progress, so each kind has something to leave out.
  Game game = Game::FromJson(R"({"t":[[4,4,2]],"s":[[3,3,1],[4,3,1],[3,4,3]],"sol":[[4,4,2]],"st":[[4,4,2]]})");
  RecordsRuntime records;
  for (const GameShareFormat format : {GameShareFormat::Classic, GameShareFormat::Base64Url}) {
    for (const GameSaveKind kind : {GameSaveKind::TaskOnly, GameSaveKind::WithSolution, GameSaveKind::WithState}) {
      const std::string text = records.SerializeGame(game, kind, "Saved", format);
      // Comparing the two booleans checks both directions: Base64Url must start with http, Classic
      // must not.
      EXPECT_EQ(text.find("http") == 0, format == GameShareFormat::Base64Url) << text;
      std::optional<Game> back;
      std::string error;
      ASSERT_TRUE(GameRecordIo::TryDeserialize(text, back, error)) << error;
      EXPECT_EQ(back->msg, "Saved");
      EXPECT_EQ(back->sol.has_value(), kind == GameSaveKind::WithSolution) << text;
      EXPECT_EQ(back->st.has_value(), kind == GameSaveKind::WithState) << text;
    }
  }
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The start-up asks these in turn: a short id first, then what it resolves to.
TEST(RecordsRuntime, AnOpeningShortLinkIsConsumedThenReplacedByWhatItResolvesTo) {
  InstallPuzzleNumberRules();
  RecordsRuntime records;
  EXPECT_FALSE(records.HasPendingSharedDeepLink());
  // With both parameters present the short id wins, and gl is not kept as a hosted list.
  eng::Application::SetAbsoluteURL("https://www.quelmira.net/play?s=AbCdEfGh&gl=welcome");
  records.TryCaptureFromApplicationUrl();
  EXPECT_TRUE(records.HasPendingShortId());
  EXPECT_FALSE(records.HasPendingHostedListId());
  EXPECT_TRUE(records.HasPendingSharedDeepLink());
  EXPECT_EQ(records.ConsumePendingShortId(), "AbCdEfGh");
  EXPECT_FALSE(records.HasPendingSharedDeepLink());

  // The escape %6C is the letter l, so the value must arrive decoded as "welcome".
  EXPECT_TRUE(records.TryApplyResolvedTarget("?gl=we%6Ccome"));
  EXPECT_TRUE(records.HasPendingHostedListId());
  EXPECT_EQ(records.Slots().pendingHostedListId, "welcome");
  // A target without a usable parameter returns false and also clears the hosted list id set just
  // before.
  EXPECT_FALSE(records.TryApplyResolvedTarget("x=1"));
  EXPECT_FALSE(records.HasPendingSharedDeepLink());
  // The URL and the installed rules are global, so both are put back for later tests.
  eng::Application::Reset();
  NumberRules::Install(nullptr);
}

}  // namespace
}  // namespace qm
