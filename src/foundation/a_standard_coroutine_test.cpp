/*
 * Checks timed routines on an engine whose monotonic and wall clocks are moved by hand. A small
 * routine notes its pre action, its steps with their frame numbers and its post action in one
 * vector, so a test can compare a whole run as a single list. Because the list of started routines
 * is shared by the process, the fixture empties it after each test.
 */
#include "src/foundation/a_standard_coroutine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace qm {
namespace {

using ::testing::ElementsAre;

class Host : public eng::Component {};

// Steps every 0.1 s of game time until its time is over, noting each step.
class Ticker : public AStandardCoroutine {
 public:
  static std::shared_ptr<Ticker> Create(eng::Component* host, std::vector<std::string>* notes,
                                        double lifeTime) {
    auto ticker = std::make_shared<Ticker>();
    ticker->InitBase(host, [notes] { notes->push_back("pre"); }, [notes] { notes->push_back("post"); },
                     lifeTime);
    ticker->notes_ = notes;
    return ticker;
  }

 protected:
  eng::Routine Run() override {
    BeginRun();
    while (!CheckTimeIsOver()) {
      notes_->push_back("step@" + std::to_string(eng::Time::frameCount()));
      co_await eng::WaitForSeconds(0.1);
    }
    FinishRun();
  }

 private:
  std::vector<std::string>* notes_ = nullptr;
};

class TimedRoutines : public ::testing::Test {
 protected:
  TimedRoutines() {
    engine.time().SetMaximumDeltaTime(0);
    eng::Log::SetQuiet(true);
    host = eng::GameObject::Create("Host")->AddComponent<Host>();
  }
  // The listed routines outlive the fixture otherwise, and their actions point into its notes.
  ~TimedRoutines() override {
    AStandardCoroutine::ClearAllRunningCoroutines();
    eng::Log::SetQuiet(false);
  }

  // The clock moves before the frame runs, so the frame's time checks see the new time.
  void Step(double dt) {
    clock->Advance(dt);
    engine.RunFrame();
  }

  // The engine takes ownership of both clocks; these raw pointers only steer them. They have to
  // stay declared above the engine, because members are initialised in declaration order and the
  // engine's initialiser reads them.
  eng::ManualClock* clock = new eng::ManualClock;
  eng::ManualWallClock* wallClock = new eng::ManualWallClock;
  eng::Engine engine{std::unique_ptr<eng::Clock>(clock), std::unique_ptr<eng::WallClock>(wallClock)};
  Host* host = nullptr;
  std::vector<std::string> notes;
};

TEST_F(TimedRoutines, EndsWhenItsLifetimeIsOverAndRunsBothActions) {
  auto ticker = Ticker::Create(host, &notes, 0.35);
  eng::RoutineHandle handle = ticker->Start();
  // Six frames are more than the run needs, so the exact list also shows that nothing is noted
  // after post.
  for (int i = 0; i < 6; ++i) Step(0.1);
  // Steps at 0, 0.1, 0.2 and 0.3 s; at 0.4 s the time is over.
  EXPECT_THAT(notes, ElementsAre("pre", "step@0", "step@1", "step@2", "step@3", "post"));
  EXPECT_TRUE(handle.IsDone());
  EXPECT_EQ(AStandardCoroutine::AllRunningCoroutines().size(), 1u);  // listed until a later Start
}

TEST_F(TimedRoutines, LifetimeFollowsTheMonotonicClockNotTheWallClock) {
  auto ticker = Ticker::Create(host, &notes, 2);
  EXPECT_FALSE(ticker->CheckTimeIsOver());
  wallClock->Advance(3600);
  EXPECT_FALSE(ticker->CheckTimeIsOver());
  clock->Advance(1.9);
  EXPECT_FALSE(ticker->CheckTimeIsOver());
  wallClock->Advance(-7200);
  // This brings the clock from 1.9 s to the end time of 2 s, which already counts as over because
  // the comparison is >=.
  clock->Advance(0.1);
  EXPECT_TRUE(ticker->CheckTimeIsOver());
}

TEST_F(TimedRoutines, ZeroLifetimeNeverExpires) {
  auto ticker = Ticker::Create(host, &notes, 0);
  clock->Advance(1e6);
  EXPECT_FALSE(ticker->CheckTimeIsOver());
}

TEST_F(TimedRoutines, StopEndsAtTheNextStepAndUnlists) {
  auto ticker = Ticker::Create(host, &notes, 0);
  eng::RoutineHandle handle = ticker->Start();
  Step(0.1);
  ticker->Stop();
  EXPECT_TRUE(ticker->CheckTimeIsOver());
  EXPECT_TRUE(AStandardCoroutine::AllRunningCoroutines().empty());
  Step(0.1);
  // One step is noted during Start and one in the first frame; the frame after Stop finds the time
  // over and only runs the post action.
  EXPECT_THAT(notes, ElementsAre("pre", "step@0", "step@1", "post"));
  EXPECT_TRUE(handle.IsDone());
}

TEST_F(TimedRoutines, StartDropsListedRoutinesWhoseTimeIsOver) {
  auto shortLived = Ticker::Create(host, &notes, 0.05);
  auto endless = Ticker::Create(host, &notes, 0);
  shortLived->Start();
  endless->Start();
  Step(0.1);
  auto next = Ticker::Create(host, &notes, 0);
  next->Start();
  const auto& listed = AStandardCoroutine::AllRunningCoroutines();
  // At 0.1 s the routine with 0.05 s is over, so the third Start removes it before appending its
  // own, and the endless one moves to the front.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], endless);
  EXPECT_EQ(listed[1], next);
}

TEST_F(TimedRoutines, StartWithoutInitBaseFailsAndListsNothing) {
  class Bare : public AStandardCoroutine {
   protected:
    eng::Routine Run() override { co_return; }
  };
  auto bare = std::make_shared<Bare>();
  try {
    bare->Start();
    ADD_FAILURE() << "started";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "AStandardCoroutine is not initialized");
  }
  // Start checks for InitBase before it touches the list, so the throw leaves nothing behind.
  EXPECT_TRUE(AStandardCoroutine::AllRunningCoroutines().empty());
}

}  // namespace
}  // namespace qm
