/*
 * Pins down the pointer and drop rules of the saved-games transfer through plain function calls,
 * with no UI involved. The classifier tests cover the gesture: whether a held pointer scrolls,
 * waits or arms a drag, whether a release is a tap, and which sources may arm. The planner tests
 * cover what a drop does for a pair of source and target, and how a parent path is cut. The
 * gesture cases sit right at the limits, so a small shift of a threshold fails here.
 */
#include "src/records/library/user_games_transfer.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace qm {
namespace {

using Source = UserGamesTransferSourceKind;
using Target = UserGamesTransferTargetKind;
using Op = UserGamesTransferOp;
using Intent = UserGamesPointerIntent;
using C = UserGamesTapDragClassifier;
using P = UserGamesTransferPlanner;

TEST(UserGamesTapDragClassifierTest, MovementBeatsTimeAndTapsAllowTheClickTolerance) {
  struct Case {
    eng::Vec2 to;
    float seconds;
    Intent want;
  } cases[] = {
      {{6, -5}, 0.3f, Intent::Scroll},  // 11 px
      {{6, -5}, 2.0f, Intent::Scroll},  // held long, but moved
      {{4, 6}, 0.45f, Intent::ArmDrag}, // 10 px and long enough
      {{0, 0}, 0.44f, Intent::Pending},
      {{-10, 0}, 0.1f, Intent::Pending},
  };
  for (const Case& c : cases) {
    // Distance is the sum of both axes: (6, -5) counts 11 and scrolls, while (-10, 0) counts 10
    // and stays pending although its straight line is longer.
    EXPECT_EQ(C::ClassifyWhileHeld({100, 100}, {100 + c.to.x, 100 + c.to.y}, c.seconds), c.want)
        << c.to.x << "," << c.to.y << " " << c.seconds;
  }
  // 25 + 15 = 40 is still a tap; 41 is not.
  EXPECT_TRUE(C::IsTapOnRelease({0, 0}, {25, -15}));
  EXPECT_FALSE(C::IsTapOnRelease({0, 0}, {25, -16}));
}

TEST(UserGamesTapDragClassifierTest, WhatMayArmADrag) {
  EXPECT_TRUE(C::CanArmDrag(Source::FieldContent, false, true, false));
  EXPECT_FALSE(C::CanArmDrag(Source::FieldContent, false, false, false));
  EXPECT_TRUE(C::CanArmDrag(Source::SharingClipboard, false, false, false));
  EXPECT_TRUE(C::CanArmDrag(Source::StorageFile, false, true, false));
  // Setting the first flag stops a stored file but not a stored folder.
  EXPECT_FALSE(C::CanArmDrag(Source::StorageFile, true, true, false));
  EXPECT_TRUE(C::CanArmDrag(Source::StorageFolder, true, true, false));
  EXPECT_FALSE(C::CanArmDrag(Source::StorageFolder, true, true, true));  // the protected root
  EXPECT_FALSE(C::CanArmDrag(Source::None, false, true, false));
}

// The whole table: every pair not listed plans nothing.
TEST(UserGamesTransferPlannerTest, PlansExactlyTheTable) {
  const std::map<std::pair<Source, Target>, Op> table = {
      {{Source::FieldContent, Target::Folder}, Op::SaveFieldToFolder},
      {{Source::FieldContent, Target::SharingClipboard}, Op::ShareField},
      {{Source::FieldContent, Target::QrCode}, Op::GenerateQrFromField},
      {{Source::SharingClipboard, Target::Folder}, Op::PasteClipboardToFolder},
      {{Source::SharingClipboard, Target::FieldContent}, Op::PasteClipboardToField},
      {{Source::StorageFile, Target::Folder}, Op::MoveStoredItem},
      {{Source::StorageFile, Target::SharingClipboard}, Op::ShareStoredFile},
      {{Source::StorageFile, Target::FieldContent}, Op::LoadStoredFile},
      {{Source::StorageFile, Target::StorageFile}, Op::UniteIntoGameList},
      {{Source::StorageFile, Target::QrCode}, Op::GenerateQrFromStoredFile},
      {{Source::StorageFolder, Target::Folder}, Op::MoveStoredItem},
  };
  // Runs 5 x 6 = 30 pairs: 11 are in the table, the other 19 must give Op::None. The bounds are
  // plain numbers, so an enumerator added beyond them goes untested until they are raised.
  for (int s = 0; s <= 4; ++s) {
    for (int t = 0; t <= 5; ++t) {
      const auto pair = std::pair{static_cast<Source>(s), static_cast<Target>(t)};
      const auto it = table.find(pair);
      const Op want = it == table.end() ? Op::None : it->second;
      EXPECT_EQ(P::Plan(pair.first, pair.second), want) << s << " -> " << t;
      EXPECT_EQ(P::IsValidDrop(pair.first, pair.second), want != Op::None) << s << " -> " << t;
    }
  }
}

TEST(UserGamesTransferPlannerTest, ParentPaths) {
  EXPECT_EQ(P::ParentPath(""), "");
  EXPECT_EQ(P::ParentPath("Tavrimel"), "");
  EXPECT_EQ(P::ParentPath("/Tavrimel"), "");
  EXPECT_EQ(P::ParentPath("Tavrimel/a/x"), "Tavrimel/a");
}

}  // namespace
}  // namespace qm
