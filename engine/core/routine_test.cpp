/*
 * Starts routines on a host component, steps frames by hand and checks when waits end and when
 * coroutine frames are destroyed. Bodies append to `events`, often with the frame number, so one
 * comparison covers both order and timing. Live guards inside the bodies raise and lower a counter
 * in the fixture, which shows whether a frame still exists. The coroutine lambdas capture nothing
 * and get the fixture as a pointer parameter, which is kept in their frame.
 */
#include "engine/core/routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "testing/engine/engine_testing.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

// Counts live instances, so a test sees when a coroutine frame's locals are destroyed.
struct Live {
  explicit Live(int& count) : count_(&count) { ++*count_; }
  Live(const Live&) = delete;
  ~Live() { --*count_; }
  int* count_;
};

class Host : public Component {};

class Routines : public EngineTest {
 public:
  Routines() : go(GameObject::Create("Host")), host(go->AddComponent<Host>()) {}

  // The frame number each mark was written in.
  void Mark(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::frameCount())); }

  // Must stay declared before host: members are initialized in declaration order, and host's
  // initializer uses go.
  GameObject* go;
  Host* host;
  int live = 0;
};

// Calls `wait` only after writing "begin", so the nested routine is created and run inside this
// one. The name is taken by value because it is read after the wait.
Routine Waits(Routines* t, std::function<Routine()> wait, std::string name) {
  t->events.push_back("begin");
  co_await wait();
  t->events.push_back(name + "@" + std::to_string(Time::frameCount()));
}

// Wrapping the waits in routines gives them one type for the case table, and also puts the timed
// wait one level down in a nested routine.
Routine Seconds(double s) { co_await WaitForSeconds(s); }
Routine Realtime(double s) { co_await WaitForSecondsRealtime(s); }

TEST_F(Routines, RunSynchronouslyToTheFirstWait) {
  RoutineHandle h = host->StartRoutine(Waits(this, [] { return Seconds(1); }, "x"));
  EXPECT_THAT(events, ElementsAre("begin"));
  EXPECT_TRUE(h.IsRunning());
  EXPECT_TRUE(h);
}

TEST_F(Routines, ScaledAndRealTimeWaitsEndOnTheExactFrame) {
  struct Case {
    const char* name;
    float timeScale;
    std::function<Routine()> wait;
    int endFrame;  // frames of 0.25 s each
  };
  // With steps of 0.25 s, scale 0.5 adds 0.125 s of scaled time per frame, so 1 s takes 8 frames.
  // A wait of 0.3 s is not over at 0.25 s and ends at 0.5 s, in frame 2.
  const std::vector<Case> cases = {
      {"scaled 1 s at scale 1", 1.0f, [] { return Seconds(1.0); }, 4},
      {"scaled 1 s at scale 0.5", 0.5f, [] { return Seconds(1.0); }, 8},
      {"real 1 s at scale 0.5", 0.5f, [] { return Realtime(1.0); }, 4},
      {"real 1 s at scale 0", 0.0f, [] { return Realtime(1.0); }, 4},
      {"scaled 0 s still waits a frame", 1.0f, [] { return Seconds(0); }, 1},
      {"scaled 0.3 s", 1.0f, [] { return Seconds(0.3); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    Time::SetTimeScale(c.timeScale);
    const int startFrame = Time::frameCount();
    RoutineHandle h = host->StartRoutine(Waits(this, c.wait, "end"));
    // The cap of 10 lies above the longest expected wait of 8 frames, so a wait that fails to end
    // shows up as a failed comparison and not as a hang.
    for (int i = 0; i < 10 && h.IsRunning(); ++i) Step(0.25);
    EXPECT_THAT(events, ElementsAre("begin", "end@" + std::to_string(startFrame + c.endFrame)));
  }
}

TEST_F(Routines, DecimalDeltasDoNotDriftAFrame) {
  // The deadline is 1100000000 ns, which eleven steps of 0.1 s must reach exactly. Sums of 0.1 in
  // binary floating point could land just below it and cost a twelfth frame.
  RoutineHandle h = host->StartRoutine(Waits(this, [] { return Seconds(1.1); }, "end"));
  StepFrames(11, 0.1);
  EXPECT_THAT(events, ElementsAre("begin", "end@11"));
}

TEST_F(Routines, NextFrameWaitUntilAndWaitWhile) {
  bool flag = false;
  auto body = [](Routines* t, bool* flag) -> Routine {
    co_await NextFrame();
    t->Mark("next");
    co_await WaitUntil([flag] { return *flag; });
    t->Mark("until");
    co_await WaitWhile([flag] { return *flag; });
    t->Mark("while");
    co_await WaitUntil([] { return true; });  // already true: no frame passes
    t->Mark("ready");
  };
  // Dropping the returned handle does not stop the routine, because the scheduler holds its own
  // reference to the task.
  host->StartRoutine(body(this, &flag));
  StepFrames(3);
  // The flag is set after frame 3, so the first wait ends in frame 4. It is still true in frame 5
  // and cleared before frame 6, where the second wait ends.
  flag = true;
  Step();
  Step();
  flag = false;
  Step();
  EXPECT_THAT(events, ElementsAre("next@1", "until@4", "while@6", "ready@6"));
}

// With zero frames this ends without suspending. The guard is destroyed with the frame or when the
// body ends, including by the throw.
Routine Inner(Routines* t, int frames, bool fail) {
  Live guard(t->live);
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  if (fail) throw std::runtime_error("inner failed");
  t->events.push_back("inner done@" + std::to_string(Time::frameCount()));
}

TEST_F(Routines, NestedRoutineResumesTheOuterWhenItEnds) {
  auto outer = [](Routines* t) -> Routine {
    t->events.push_back("outer");
    co_await Inner(t, 0, false);  // ends at once: no frame passes
    co_await Inner(t, 2, false);
    t->events.push_back("outer resumed@" + std::to_string(Time::frameCount()));
    try {
      co_await Inner(t, 1, true);
    } catch (const std::runtime_error& e) {
      t->events.push_back(std::string("caught ") + e.what());
    }
  };
  RoutineHandle h = host->StartRoutine(outer(this));
  EXPECT_THAT(events, ElementsAre("outer", "inner done@0"));
  // The first Inner has already been destroyed by its awaiter; the live one is the second,
  // suspended in its first wait.
  EXPECT_EQ(live, 1);
  // The second Inner ends in frame 2 and the third starts in that same step, so its throw comes in
  // frame 3.
  StepFrames(3);
  EXPECT_THAT(events, ElementsAre("outer", "inner done@0", "inner done@2", "outer resumed@2", "caught inner failed"));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(live, 0);
  // The outer routine caught the exception, so it never reached the scheduler, which logs only
  // what leaves the root.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(Routines, AwaitingAStartedRoutineHandle) {
  RoutineHandle worker = host->StartRoutine(Inner(this, 2, false));
  auto waiter = [](Routines* t, RoutineHandle worker) -> Routine {
    co_await worker;
    t->Mark("waiter");
    co_await worker;  // already done: continues at once
    t->Mark("again");
  };
  host->StartRoutine(waiter(this, worker));
  StepFrames(3);
  // The worker ends in frame 2's routine step; the waiter, polled after it, resumes in the same step.
  EXPECT_THAT(events, ElementsAre("inner done@2", "waiter@2", "again@2"));
}

TEST_F(Routines, StopByHandleDestroysLocalsAtOnce) {
  RoutineHandle a = host->StartRoutine(Inner(this, 100, false));
  RoutineHandle b = host->StartRoutine(Inner(this, 100, false));
  EXPECT_EQ(live, 2);
  host->StopRoutine(a);
  EXPECT_EQ(live, 1);
  // The task is marked done within the stop call itself, with no step in between.
  EXPECT_TRUE(a.IsDone());
  EXPECT_TRUE(b.IsRunning());
  host->StopRoutine(a);  // stopping a done routine is a no-op
  auto* other = GameObject::Create("Other")->AddComponent<Host>();
  other->StopRoutine(b);  // not its routine
  EXPECT_TRUE(b.IsRunning());
  host->StopAllRoutines();
  EXPECT_EQ(live, 0);
  EXPECT_EQ(engine.scene().routineCount(), 0);
}

TEST_F(Routines, StopWithTheHost) {
  struct Case {
    const char* name;
    std::function<void(Routines&)> stop;
  };
  const std::vector<Case> cases = {
      {"component disabled", [](Routines& t) { t.host->SetEnabled(false); }},
      {"object deactivated", [](Routines& t) { t.go->SetActive(false); }},
      {"parent deactivated", [](Routines& t) { t.go->parent()->SetActive(false); }},
      {"object destroyed", [](Routines& t) { Destroy(t.go); }},
      {"component destroyed", [](Routines& t) { Destroy(t.host); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new parent and host, since some of them destroy theirs.
    go = GameObject::Create("Host", GameObject::Create("Parent"));
    host = go->AddComponent<Host>();
    RoutineHandle h = host->StartRoutine(Inner(this, 100, false));
    Step();
    ASSERT_EQ(live, 1);
    // No step runs between the stop and the checks, so the locals must be destroyed inside the
    // call.
    c.stop(*this);
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(h.IsDone());
    // Runs the scheduler once more after the stop, before the next case replaces the host.
    Step();
  }
}

TEST_F(Routines, ReenablingDoesNotRestartStoppedRoutines) {
  RoutineHandle h = host->StartRoutine(Inner(this, 100, false));
  // Deactivating finishes the task instead of pausing it, so there is nothing left to resume on
  // reactivation.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(live, 0);
}

TEST_F(Routines, ARoutineThatDestroysItsHostEndsAtItsNextWait) {
  auto body = [](Routines* t) -> Routine {
    Live guard(t->live);
    co_await NextFrame();
    // The routine is executing, so the stop this causes is only noted. The body goes on to the
    // second NextFrame, and the frame is destroyed after it suspends there.
    Destroy(t->go);
    t->events.push_back("after destroy");  // the step goes on to its next wait
    co_await NextFrame();
    t->events.push_back("never");
  };
  RoutineHandle h = host->StartRoutine(body(this));
  StepFrames(3);
  EXPECT_THAT(events, ElementsAre("after destroy"));
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(live, 0);
}

TEST_F(Routines, AWaitPredicateMayStopItsOwnRoutine) {
  auto body = [](Routines* t, RoutineHandle* self) -> Routine {
    Live guard(t->live);
    // The first call comes from await_ready, while StartRoutine has not yet returned and h is
    // still empty, so that stop does nothing. The call made in the next step sees the assigned
    // handle and stops the routine while its predicate is running.
    co_await WaitUntil([t, self] {
      t->host->StopRoutine(*self);
      return false;
    });
  };
  RoutineHandle h;
  h = host->StartRoutine(body(this, &h));
  Step();
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(live, 0);
}

TEST_F(Routines, ExceptionsAreLoggedAndEndTheRoutine) {
  RoutineHandle h = host->StartRoutine(Inner(this, 1, true));
  auto throwingPredicate = [](Routines* t) -> Routine {
    Live guard(t->live);
    co_await NextFrame();
    // The predicate is first called by await_ready inside the coroutine, so this throw ends the
    // routine the way a throw in its body does.
    co_await WaitUntil([]() -> bool { throw std::runtime_error("predicate failed"); });
  };
  RoutineHandle p = host->StartRoutine(throwingPredicate(this));
  auto keepsGoing = [](Routines* t) -> Routine {
    for (;;) {
      co_await NextFrame();
      t->Mark("tick");
    }
  };
  host->StartRoutine(keepsGoing(this));
  StepFrames(3);
  EXPECT_TRUE(h.IsDone());
  EXPECT_TRUE(p.IsDone());
  EXPECT_EQ(live, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in routine of 'Host': inner failed"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "predicate failed"));
  // An unbroken run of ticks shows that failures in two other routines of the same host do not
  // disturb this one.
  EXPECT_THAT(events, ElementsAre("tick@1", "tick@2", "tick@3"));
}

TEST_F(Routines, SeveralInterleaveOnOneHost) {
  auto ticker = [](Routines* t, std::string name, int every) -> Routine {
    for (int i = 0; i < 2; ++i) {
      for (int f = 0; f < every; ++f) co_await NextFrame();
      t->Mark(name);
    }
  };
  host->StartRoutine(ticker(this, "a", 1));
  host->StartRoutine(ticker(this, "b", 2));
  StepFrames(4);
  // Both are due in frame 2, where "a" comes first because tasks are polled in the order they were
  // started.
  EXPECT_THAT(events, ElementsAre("a@1", "a@2", "b@2", "b@4"));
}

TEST_F(Routines, InactiveHostDoesNotRunTheRoutine) {
  go->SetActive(false);
  RoutineHandle h = host->StartRoutine(Inner(this, 0, false));
  EXPECT_TRUE(h.IsDone());
  EXPECT_TRUE(events.empty());
  // The body never began, so its guard was not constructed and the counter never moved.
  EXPECT_EQ(live, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Host' is inactive or disabled"));
}

TEST_F(Routines, StartedInAwakeOfAnActiveObject) {
  struct Starter : Component {
    explicit Starter(int* live) : live(live) {}
    static Routine Forever(int* live) {
      Live guard(*live);
      for (;;) co_await NextFrame();
    }
    // The component is already linked to its object when Awake runs, which StartRoutine needs to
    // reach the scene.
    void Awake() override { h = StartRoutine(Forever(live)); }
    int* live;
    RoutineHandle h;
  };
  auto* s = go->AddComponent<Starter>(&live);
  EXPECT_TRUE(s->h.IsRunning());
  EXPECT_EQ(live, 1);
  Destroy(go);
  EXPECT_EQ(live, 0);
}

TEST_F(Routines, UnstartedRoutineFreesItsFrame) {
  {
    // A routine is created suspended, so dropping it unstarted frees the frame without running any
    // of the body. After the move, r holds no frame and only `moved` destroys it.
    Routine r = Inner(this, 0, false);
    Routine moved = std::move(r);
  }
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace eng::test
