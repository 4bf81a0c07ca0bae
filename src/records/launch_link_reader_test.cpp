/*
 * Runs links and resolved targets through the reader and checks which slot ends up filled. The
 * codes come from the real serializer and codec, so the tests follow the format those write. The
 * second test sends one slot struct through a chain of targets, so later steps also show that
 * earlier results were cleared.
 */
#include "src/records/launch_link_reader.h"

#include <gtest/gtest.h>

#include "src/foundation/application_settings.h"
#include "src/records/game_record_io.h"
#include "src/records/game_share_codec.h"

namespace qm {
namespace {

// GameLink saves this as TaskOnly, so the capture test compares t and leaves s out.
Game Task() {
  Game game;
  game.t = {{2, 2, 7}};
  game.s = {{0, 0, 1}};
  return game;
}

std::string GameLink() {
  return GameRecordIo::Serialize(Task(), GameSaveKind::TaskOnly, std::nullopt, std::nullopt, GameShareFormat::Base64Url);
}

// The bare code without its "g=", which the callers put in front themselves.
std::string ListCode() {
  GameList list;
  list.Append(Task());
  return GameShareCodec::EncodeJsonToGParam(list.ToCompactUrlJson());
}

TEST(LaunchLinkReader, CapturesOneThingInPriorityOrder) {
  const std::string page = ApplicationSettings::GameWebGlShareBaseUrl();
  // The link already carries a readable game, so the short id must win over it and not merely be
  // found.
  const LaunchLinkSlots shortAndGame = LaunchLinkReader::Capture(GameLink() + "&s=abc");
  EXPECT_EQ(shortAndGame.pendingShortId, "abc");
  EXPECT_FALSE(shortAndGame.pendingGame || shortAndGame.pendingList);
  const LaunchLinkSlots listIdAndGame = LaunchLinkReader::Capture(GameLink() + "&gl=L%201");
  EXPECT_EQ(listIdAndGame.pendingHostedListId, "L 1");
  EXPECT_FALSE(listIdAndGame.pendingGame.has_value());
  EXPECT_EQ(LaunchLinkReader::Capture(page + "?short=old").pendingShortId, "old");

  const LaunchLinkSlots game = LaunchLinkReader::Capture(GameLink());
  ASSERT_TRUE(game.pendingGame.has_value());
  EXPECT_EQ(game.pendingGame->t, Task().t);
  EXPECT_EQ(LaunchLinkReader::Capture(page + "?g=" + ListCode()).pendingList->Count(), 1);

  // A blank link, the bare page, a code that does not decode, and two parameters present but
  // empty.
  for (const std::string& nothing : {std::string(""), page, page + "?g=@@", page + "?s=&gl="}) {
    const LaunchLinkSlots slots = LaunchLinkReader::Capture(nothing);
    EXPECT_FALSE(slots.pendingGame || slots.pendingList) << nothing;
    EXPECT_TRUE(slots.pendingHostedListId.empty() && slots.pendingShortId.empty()) << nothing;
  }
}

TEST(LaunchLinkReader, AppliesResolvedTargets) {
  LaunchLinkSlots slots;
  // Set before the first call and checked after the last, so failing targets must keep it too.
  slots.pendingShortId = "kept";
  // The spaces have to go first, or the "?" would not be at the front to be dropped.
  EXPECT_TRUE(LaunchLinkReader::ApplyResolvedTarget(" ?gl=list%2F7 ", slots));
  EXPECT_EQ(slots.pendingHostedListId, "list/7");
  EXPECT_TRUE(LaunchLinkReader::ApplyResolvedTarget("g=" + ListCode(), slots));
  EXPECT_TRUE(slots.pendingHostedListId.empty());
  EXPECT_EQ(slots.pendingList->Count(), 1);
  EXPECT_TRUE(LaunchLinkReader::ApplyResolvedTarget(*GameShareCodec::ExtractQueryTarget(GameLink()), slots));
  EXPECT_TRUE(slots.pendingGame.has_value());
  EXPECT_FALSE(slots.pendingList.has_value());

  // An empty list id is still a hosted-list target.
  EXPECT_TRUE(LaunchLinkReader::ApplyResolvedTarget("gl=", slots));
  EXPECT_TRUE(slots.pendingHostedListId.empty());
  for (const char* bad : {"", "g=@@", "s=abc", "x=1"}) {
    EXPECT_FALSE(LaunchLinkReader::ApplyResolvedTarget(bad, slots)) << bad;
    EXPECT_FALSE(slots.pendingGame || slots.pendingList);
  }
  EXPECT_EQ(slots.pendingShortId, "kept");
}

}  // namespace
}  // namespace qm
