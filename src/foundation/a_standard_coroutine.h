#pragma once

// Base of timed routines: a routine that runs across frames on a host component, with an optional
// lifetime after which it ends on its own, an action before and one after it, and a process-wide
// list of the routines started.
//
// Subclasses are made by a factory as std::shared_ptr (Start keeps the object alive while its
// routine runs), call InitBase first, and write Run so that it calls BeginRun, checks
// CheckTimeIsOver before every step, waits between steps and calls FinishRun after the last one.
// Lifetimes are measured on the engine's monotonic clock, so a wall clock that jumps neither ends
// nor extends them.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace qm {

class AStandardCoroutine : public std::enable_shared_from_this<AStandardCoroutine> {
 public:
  virtual ~AStandardCoroutine() = default;

  // A lifetime of 0 or less means no limit.
  void InitBase(eng::Component* host, std::function<void()> preAction,
                std::function<void()> postAction, double maximalLifeTime);

  // Drops listed routines whose time is over, lists this one and starts Run on the host. Throws
  // std::logic_error "AStandardCoroutine is not initialized" before InitBase.
  eng::RoutineHandle Start();
  // Ends the routine at its next step.
  virtual void Stop();
  bool CheckTimeIsOver() const;

  // The routines started and not yet known to be over.
  static const std::vector<std::shared_ptr<AStandardCoroutine>>& AllRunningCoroutines();
  // Empties the list (tests).
  static void ClearAllRunningCoroutines();

 protected:
  virtual eng::Routine Run() = 0;

  // Throws std::logic_error naming the class before InitBase; then runs preAction.
  void BeginRun();
  // Runs postAction.
  void FinishRun();
  // The dynamic class name, for log lines and errors.
  std::string ClassName() const;

  eng::Handle<eng::Component> baseOfCoroutine;
  std::function<void()> preAction;
  std::function<void()> postAction;
  std::chrono::nanoseconds endTime = std::chrono::nanoseconds::max();
  bool baseInitialized = false;

 private:
  static eng::Routine Drive(std::shared_ptr<AStandardCoroutine> self);
  static std::chrono::nanoseconds Now();
};

}  // namespace qm
