/*
 * Tests the date conversion and the frame clock. The first case feeds fixed instants through
 * DateTime::From without an engine. The Clocks tests step a manual clock through the fixture and
 * read the static Time values, and one of them builds its own FrameTime to control the wall clock.
 * The last test reads Time with no engine, so it uses plain TEST rather than the fixture.
 */
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include "testing/engine/engine_testing.h"

namespace eng::test {
namespace {

using namespace std::chrono;

TEST(DateTime, FromInstantAndOffset) {
  struct Case {
    sys_time<milliseconds> utc;
    seconds offset;
    DateTime expected;
  };
  // The 1969 row has a negative millisecond count, so the split into days must round down;
  // truncating towards zero would land on 1970-01-01.
  const Case cases[] = {
      {sys_days{year{2024} / 2 / 29} + hours{23} + minutes{59} + seconds{59} + milliseconds{999}, seconds{0},
       {2024, 2, 29, 23, 59, 59, 999}},
      {sys_days{year{2024} / 2 / 29} + hours{23}, hours{2}, {2024, 3, 1, 1, 0, 0, 0}},           // east of UTC
      {sys_days{year{2024} / 1 / 1} + hours{1}, -hours{5}, {2023, 12, 31, 20, 0, 0, 0}},         // west of UTC
      {sys_days{year{1969} / 12 / 31} + hours{12} + milliseconds{5}, seconds{0}, {1969, 12, 31, 12, 0, 0, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(DateTime::From(c.utc, c.offset), c.expected);
}

using Clocks = EngineTest;

TEST_F(Clocks, ScaledUnscaledAndFrameValues) {
  EXPECT_EQ(Time::frameCount(), 0);
  Step(0.5);
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f);
  Time::SetTimeScale(0.5f);
  Step(0.5);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.5f);
  // 0.5 from the first step plus 0.5 * 0.5 from the second; unscaled time counts both in full.
  EXPECT_DOUBLE_EQ(Time::time(), 0.75);
  EXPECT_DOUBLE_EQ(Time::unscaledTime(), 1.0);
  clock->Advance(0.25);  // real time moves within a frame; frame values do not
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1.25);
  EXPECT_DOUBLE_EQ(Time::unscaledTime(), 1.0);
  // A negative scale is stored as zero, so scaled time can stop but not run backwards.
  Time::SetTimeScale(-1);
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(Clocks, MaximumDeltaBoundsOnlyScaledTime) {
  Time::SetMaximumDeltaTime(0.25f);
  Step(2.0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
  EXPECT_DOUBLE_EQ(Time::time(), 0.25);
}

TEST_F(Clocks, WallClockIsInjectable) {
  auto wall = std::make_unique<ManualWallClock>(sys_days{year{2025} / 6 / 1} + hours{22}, hours{3});
  // Ownership moves into the FrameTime below; this pointer stays usable as long as that object
  // lives.
  ManualWallClock* w = wall.get();
  FrameTime time(std::make_unique<ManualClock>(), std::move(wall));
  EXPECT_EQ(time.UtcNowDate(), (DateTime{2025, 6, 1, 22, 0, 0, 0}));
  EXPECT_EQ(time.LocalNowDate(), (DateTime{2025, 6, 2, 1, 0, 0, 0}));
  w->Advance(1.5);
  EXPECT_EQ(time.UtcNowDate(), (DateTime{2025, 6, 1, 22, 0, 1, 500}));
}

TEST(TimeWithoutEngine, ReadsZero) {
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_EQ(Time::realtimeSinceStartup(), 0.0);
}

}  // namespace
}  // namespace eng::test
