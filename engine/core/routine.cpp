/*
 * Drives coroutines across frames on behalf of the components that host them. An awaitable records
 * in the suspended promise what it waits for; RunRoutines polls the innermost coroutine of each
 * task and resumes it once that wait is over. Nested routines form a chain in which each parent
 * owns its child, so destroying the root frees the whole chain. A task ends in Finish, and the
 * running flag holds back a stop requested during a step until the coroutine has suspended.
 */
#include "engine/core/routine.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_internal.h"
#include "engine/core/time.h"

namespace eng {

namespace detail {

Routine RoutinePromise::get_return_object() noexcept { return Routine(RoutineCoro::from_promise(*this)); }

// Hands control straight to the awaiting parent, within the same step. A root has no parent, so
// the no-op handle returns control to the caller of resume(). The ended frame stays suspended,
// which keeps its exception readable.
std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> self) noexcept {
  if (self.promise().parent) return self.promise().parent;
  return std::noop_coroutine();
}

RoutinePromise::~RoutinePromise() {
  if (child) child.destroy();
}

void BeginWait(RoutineCoro coro, WaitKind kind) {
  RoutinePromise& p = coro.promise();
  p.wait = kind;
  p.waitFrame = Time::Current().frameCount();
}

namespace {

// Rounds instead of truncating, so 1.1 s becomes exactly 1100000000 ns even though 1.1 has no
// exact binary form.
int64_t ToNs(double seconds) { return std::llround(seconds * 1e9); }

// Whether the innermost routine's wait is over; may run a user predicate (and so may throw).
bool WaitIsOver(const RoutinePromise& p, const FrameTime& time) {
  // A wait of zero seconds has its deadline met at once; this check is what makes it last a frame.
  const bool laterFrame = time.frameCount() > p.waitFrame;
  switch (p.wait) {
    case WaitKind::None: return true;
    case WaitKind::NextFrame: return laterFrame;
    case WaitKind::ScaledTime: return laterFrame && time.ScaledTimeNs() >= p.waitUntilNs;
    case WaitKind::RealTime: return laterFrame && time.UnscaledTimeNs() >= p.waitUntilNs;
    case WaitKind::Until: return (*p.predicate)();
    case WaitKind::While: return !(*p.predicate)();
    case WaitKind::Task: return p.awaitedTask->done;
  }
  return true;
}

// Parents in the chain have their wait reset to None when they await a child, so only the leaf's
// wait counts.
RoutineCoro Innermost(RoutineCoro coro) {
  while (coro.promise().child) coro = coro.promise().child;
  return coro;
}

}  // namespace

}  // namespace detail

// ---- Routine ----

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (coro_) coro_.destroy();
    coro_ = std::exchange(other.coro_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (coro_) coro_.destroy();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(detail::RoutineCoro parent) noexcept {
  parent.promise().wait = detail::WaitKind::None;
  parent.promise().child = child;
  child.promise().parent = parent;
  return child;  // runs the nested routine now; its end resumes the parent
}

// Takes the exception out before destroying the frame that holds it, and unlinks the child first
// so that the parent's promise cannot destroy it a second time. An awaited empty Routine has no
// child and simply continues.
void Routine::Awaiter::await_resume() {
  if (!child) return;
  detail::RoutinePromise& p = child.promise();
  std::exception_ptr failure = std::exchange(p.exception, nullptr);
  p.parent.promise().child = {};
  child.destroy();
  child = {};
  if (failure) std::rethrow_exception(failure);
}

// ---- RoutineHandle and waits ----

bool RoutineHandle::IsRunning() const { return task_ && !task_->done; }

bool RoutineHandle::Awaiter::await_ready() const noexcept { return !task || task->done; }

void RoutineHandle::Awaiter::await_suspend(detail::RoutineCoro coro) {
  detail::BeginWait(coro, detail::WaitKind::Task);
  // Shared ownership keeps the task's done flag readable after the scheduler has dropped the task
  // from its list.
  coro.promise().awaitedTask = task;
}

void NextFrame::await_suspend(detail::RoutineCoro coro) const { detail::BeginWait(coro, detail::WaitKind::NextFrame); }

void WaitForSeconds::await_suspend(detail::RoutineCoro coro) const {
  detail::BeginWait(coro, detail::WaitKind::ScaledTime);
  coro.promise().waitUntilNs = Time::Current().ScaledTimeNs() + detail::ToNs(seconds);
}

void WaitForSecondsRealtime::await_suspend(detail::RoutineCoro coro) const {
  detail::BeginWait(coro, detail::WaitKind::RealTime);
  coro.promise().waitUntilNs = Time::Current().UnscaledTimeNs() + detail::ToNs(seconds);
}

void WaitUntil::await_suspend(detail::RoutineCoro coro) const {
  detail::BeginWait(coro, detail::WaitKind::Until);
  // The awaiter sits in the suspended coroutine's frame until the co_await expression ends, so the
  // pointer outlives the wait.
  coro.promise().predicate = &predicate;
}

void WaitWhile::await_suspend(detail::RoutineCoro coro) const {
  detail::BeginWait(coro, detail::WaitKind::While);
  coro.promise().predicate = &predicate;
}

// ---- the scene's routine scheduler ----

void Scene::Finish(detail::RoutineTask& task) {
  if (task.done) return;
  // Set before the frame is destroyed: destructors of its locals may stop this routine again, and
  // that call must return early.
  task.done = true;
  --task.host->routineCount_;
  // Destroying the root destroys the routines it awaits; locals' destructors run now.
  std::exchange(task.root, {}).destroy();
}

RoutineHandle Scene::StartRoutine(Component& host, Routine routine) {
  // Returning before Release() leaves the frame with `routine`, whose destructor frees it without
  // running the body.
  if (!host.isActiveAndEnabled()) {
    Log::Warning("Routine not started: '" + host.name() + "' is inactive or disabled");
    return {};
  }
  detail::RoutineCoro coro = routine.Release();
  if (!coro) return {};
  auto task = std::make_shared<detail::RoutineTask>();
  task->host = &host;
  task->root = coro;
  // Listed before its first step, so a StopAllRoutines() call made during that step finds it.
  routines_->tasks.push_back(task);
  ++host.routineCount_;
  Resume(*task, coro);
  return RoutineHandle(std::move(task));
}

void Scene::Resume(detail::RoutineTask& task, detail::RoutineCoro coro) {
  task.running = true;
  coro.resume();
  task.running = false;
  AfterStep(task);
}

void Scene::AfterStep(detail::RoutineTask& task) {
  // The root is done only when the whole chain has ended, so an exception from a nested routine
  // gets here only if its awaiting routines let it through.
  if (task.root.done()) {
    if (std::exception_ptr failure = task.root.promise().exception) {
      try {
        std::rethrow_exception(failure);
      } catch (...) {
        Log::Error("Exception in routine of '" + task.host->name() + "': " + detail::CurrentExceptionText());
      }
    }
    Finish(task);
  } else if (task.stopRequested) {
    Finish(task);
  }
}

void Scene::Stop(detail::RoutineTask& task) {
  // A coroutine that is executing must not be destroyed, so the stop is only noted here and
  // AfterStep or RunRoutines carries it out.
  if (task.running) {
    task.stopRequested = true;  // it ends at its next wait
  } else {
    Finish(task);
  }
}

void Scene::StopRoutine(Component& host, const RoutineHandle& routine) {
  if (routine.task_ && routine.task_->host == &host) Stop(*routine.task_);
}

void Scene::StopRoutines(Component& host) {
  if (host.routineCount_ == 0) return;
  auto& tasks = routines_->tasks;
  // The size is read again on each pass because Finish runs destructors that may append tasks.
  for (size_t i = 0; i < tasks.size(); ++i) {
    std::shared_ptr<detail::RoutineTask> task = tasks[i];  // a destructor may start routines
    if (task->host == &host && !task->done) Stop(*task);
  }
}

void Scene::RunRoutines() {
  auto& tasks = routines_->tasks;
  // Routines started during this step ran their first part already; they are polled next frame.
  for (size_t i = 0, n = tasks.size(); i < n; ++i) {
    std::shared_ptr<detail::RoutineTask> task = tasks[i];
    if (task->done) continue;
    detail::RoutineCoro leaf = detail::Innermost(task->root);
    bool over = false;
    task->running = true;  // a predicate may stop its own routine
    try {
      over = detail::WaitIsOver(leaf.promise(), time_);
    } catch (...) {
      Log::Error("Exception in routine of '" + task->host->name() + "': " + detail::CurrentExceptionText());
      task->stopRequested = true;
    }
    task->running = false;
    // Checked before `over`, so a predicate that stops its routine and then returns true does not
    // get it resumed.
    if (task->stopRequested) {
      Finish(*task);
    } else if (over) {
      leaf.promise().wait = detail::WaitKind::None;
      leaf.promise().awaitedTask.reset();
      Resume(*task, leaf);
    }
  }
  // Ended tasks stay listed until the loop is done, which keeps its indices and fixed count valid.
  std::erase_if(tasks, [](const auto& task) { return task->done; });
}

int Scene::routineCount() const {
  int n = 0;
  for (const auto& task : routines_->tasks) n += task->done ? 0 : 1;
  return n;
}

}  // namespace eng
