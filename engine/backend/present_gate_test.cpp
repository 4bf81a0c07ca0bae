/*
 * Tests what decides whether a frame is shown and when: the memo that compares draw lists, the
 * pacer that spaces frames, and the check for video drivers without a window. The pacer runs on
 * FakeTime, so its tests neither sleep nor read a real clock.
 */
#include "engine/backend/present_gate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace eng {
namespace {

DrawList ListWith(const std::shared_ptr<Image>& image, float x) {
  DrawList list;
  DrawQuad quad;
  quad.image = image;
  quad.source = {0, 0, 2, 2};
  quad.corners = {Vec2{x, 0}, Vec2{x + 2, 0}, Vec2{x + 2, 2}, Vec2{x, 2}};
  list.Add(quad);
  list.Add(DrawQuad{});
  return list;
}

TEST(DrawListMemo, SeesEveryChangeOfThePicture) {
  auto image = std::make_shared<Image>(2, 2);
  image->id = 7;
  DrawListMemo memo;
  EXPECT_TRUE(memo.Changed(ListWith(image, 0)));
  EXPECT_FALSE(memo.Changed(ListWith(image, 0)));
  EXPECT_TRUE(memo.Changed(ListWith(image, 1)));   // moved
  image->Touch();
  EXPECT_TRUE(memo.Changed(ListWith(image, 1)));   // same image, new pixels
  DrawList tinted = ListWith(image, 1);
  EXPECT_FALSE(memo.Changed(tinted));
  DrawList cleared = tinted;
  cleared.clearColor = {1, 0, 0, 1};
  EXPECT_TRUE(memo.Changed(cleared));
  EXPECT_TRUE(memo.Changed(DrawList{}));           // fewer quads
  // Two empty lists in a row would compare equal; Forget alone makes the second count as changed.
  memo.Forget();
  EXPECT_TRUE(memo.Changed(DrawList{}));
}

// A fake clock that only moves when the pacer sleeps: a present that does not block.
struct FakeTime {
  double now = 0;
  std::vector<double> sleeps;
  // The pacer's callbacks hold this object's address, so it must outlive the pacer and stay in
  // place.
  FramePacer Pacer(double interval) {
    return FramePacer(interval, [this] { return now; }, [this](double s) {
      sleeps.push_back(s);
      now += s;
    });
  }
};

TEST(FramePacer, ANonBlockingLoopRunsAtTheDisplayRate) {
  FakeTime time;
  FramePacer pacer = time.Pacer(1.0 / 60);
  for (int i = 0; i < 61; ++i) pacer.Wait();
  EXPECT_NEAR(time.now, 1.0, 1e-9);
  // The first Wait returns at once, so 61 calls leave 60 sleeps of 1/60 s.
  EXPECT_EQ(time.sleeps.size(), 60u);
}

TEST(FramePacer, ASlowFrameIsNotMadeUpFor) {
  FakeTime time;
  FramePacer pacer = time.Pacer(0.01);
  pacer.Wait();
  time.now += 0.05;  // a long frame
  pacer.Wait();
  EXPECT_TRUE(time.sleeps.empty());
  // The interval now runs from the late Wait at 0.05: 4 ms have passed, so 6 ms of the 10 remain.
  time.now += 0.004;
  pacer.Wait();
  ASSERT_EQ(time.sleeps.size(), 1u);
  EXPECT_NEAR(time.sleeps[0], 0.006, 1e-9);
}

TEST(WindowlessVideoDrivers, AreKnownByName) {
  for (const char* driver : {"offscreen", "dummy", "evdev"}) EXPECT_TRUE(IsWindowlessVideoDriver(driver)) << driver;
  for (const char* driver : {"x11", "wayland", "kmsdrm", ""}) EXPECT_FALSE(IsWindowlessVideoDriver(driver)) << driver;
  EXPECT_FALSE(IsWindowlessVideoDriver(nullptr));
}

}  // namespace
}  // namespace eng
