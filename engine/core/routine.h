#pragma once

// Routines: C++20 coroutines that run across frames on a host component.
//
//   Routine Blink(Handle<Sprite> sprite, int times) {       // arguments by value
//     for (int i = 0; i < times; ++i) {
//       co_await WaitForSeconds(0.5f);
//       if (!sprite) co_return;
//       ...
//     }
//   }
//   RoutineHandle h = host->StartRoutine(Blink(sprite, 3));
//
// A started routine runs at once up to its first wait. It ends when its body returns, when it is
// stopped through its handle, when its host is disabled, deactivated or destroyed, or when a step
// throws (the exception is logged with the host's object name). Ending destroys the coroutine frame,
// so destructors of its locals run.
//
// Pass coroutine arguments by value and never keep a reference to a caller's local across a wait:
// the caller's frame is long gone when the routine resumes. For the same reason a lambda used as a
// coroutine must not capture anything; give it parameters instead.
//
// Waits: NextFrame(), WaitForSeconds(s) (scaled time), WaitForSecondsRealtime(s), WaitUntil(pred),
// WaitWhile(pred), `co_await OtherRoutine(...)` (runs it inside this one; an exception it lets out
// propagates to the awaiting routine) and `co_await handle` (waits for a routine started separately).
// Time waits always last at least one frame and end at the first routine step (after Update) at
// which the time has passed; WaitUntil and WaitWhile do not suspend when already satisfied.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace eng {

class Component;
class Routine;

namespace detail {

struct RoutineTask;

enum class WaitKind : uint8_t { None, NextFrame, ScaledTime, RealTime, Until, While, Task };

struct RoutinePromise {
  Routine get_return_object() noexcept;
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> self) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { exception = std::current_exception(); }
  ~RoutinePromise();

  // What the innermost suspended routine waits for.
  WaitKind wait = WaitKind::None;
  int waitFrame = 0;          // frame in which the wait began
  int64_t waitUntilNs = 0;    // ScaledTime / RealTime deadline
  const std::function<bool()>* predicate = nullptr;  // Until / While; lives in the awaiter
  std::shared_ptr<RoutineTask> awaitedTask;           // Task

  std::coroutine_handle<RoutinePromise> parent;  // the routine awaiting this one (not owned)
  std::coroutine_handle<RoutinePromise> child;   // the routine this one awaits (owned)
  std::exception_ptr exception;
};

using RoutineCoro = std::coroutine_handle<RoutinePromise>;

// Marks the innermost routine as waiting; called by the awaitables.
void BeginWait(RoutineCoro coro, WaitKind kind);

}  // namespace detail

// The return type of a routine coroutine. Owns the coroutine until it is started or awaited.
class Routine {
 public:
  using promise_type = detail::RoutinePromise;

  Routine() = default;
  Routine(Routine&& other) noexcept : coro_(std::exchange(other.coro_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Runs `routine` inside the awaiting one and resumes it when the nested routine ends.
  struct Awaiter {
    detail::RoutineCoro child;
    bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(detail::RoutineCoro parent) noexcept;
    void await_resume();
  };
  Awaiter operator co_await() && noexcept { return Awaiter{std::exchange(coro_, {})}; }

 private:
  friend struct detail::RoutinePromise;
  friend class Scene;
  explicit Routine(detail::RoutineCoro coro) : coro_(coro) {}
  detail::RoutineCoro Release() { return std::exchange(coro_, {}); }

  detail::RoutineCoro coro_;
};

// A started routine. Copyable; empty when default-constructed.
class RoutineHandle {
 public:
  RoutineHandle() = default;

  bool IsRunning() const;
  bool IsDone() const { return !IsRunning(); }
  explicit operator bool() const { return IsRunning(); }
  void Reset() { task_.reset(); }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

  // `co_await handle` waits until that routine ends (at once when it already has).
  struct Awaiter {
    std::shared_ptr<detail::RoutineTask> task;
    bool await_ready() const noexcept;
    void await_suspend(detail::RoutineCoro coro);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{task_}; }

 private:
  friend class Scene;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineTask> task) : task_(std::move(task)) {}
  std::shared_ptr<detail::RoutineTask> task_;
};

namespace detail {
struct SuspendingWait {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame's routine step.
struct NextFrame : detail::SuspendingWait {
  void await_suspend(detail::RoutineCoro coro) const;
};

// Waits `seconds` of scaled game time.
struct WaitForSeconds : detail::SuspendingWait {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  void await_suspend(detail::RoutineCoro coro) const;
};

// Waits `seconds` of real (unscaled) time, as the frames' unscaled deltas add up.
struct WaitForSecondsRealtime : detail::SuspendingWait {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  double seconds;
  void await_suspend(detail::RoutineCoro coro) const;
};

// Waits until `predicate` returns true; checked once per routine step.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(detail::RoutineCoro coro) const;
  void await_resume() const noexcept {}
};

// Waits while `predicate` returns true.
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(detail::RoutineCoro coro) const;
  void await_resume() const noexcept {}
};

}  // namespace eng
