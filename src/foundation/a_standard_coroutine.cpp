/*
 * Keeps started routines alive in one process-wide list and decides when they are over by
 * comparing a clock reading with a stored end time. InitBase has to come first; Start then prunes
 * the list, adds the routine and gives the host a driver coroutine that awaits Run. Stopping takes
 * the routine off the list and moves its end time to now, so Run ends by itself when it next
 * checks the time.
 */
#include "src/foundation/a_standard_coroutine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_name.h"

namespace qm {
namespace {

std::vector<std::shared_ptr<AStandardCoroutine>>& Registry() {
  static std::vector<std::shared_ptr<AStandardCoroutine>> routines;
  return routines;
}

}  // namespace

std::chrono::nanoseconds AStandardCoroutine::Now() { return eng::Time::Current().clock().Now(); }

void AStandardCoroutine::InitBase(eng::Component* host, std::function<void()> pre,
                                  std::function<void()> post, double maximalLifeTime) {
  baseOfCoroutine = host;
  preAction = std::move(pre);
  postAction = std::move(post);
  // The lifetime counts from this call, not from Start: 0.35 gives an end 350000000 ns from now,
  // and the largest value stands for no limit.
  endTime = maximalLifeTime > 0
                ? Now() + std::chrono::nanoseconds(std::llround(maximalLifeTime * 1e9))
                : std::chrono::nanoseconds::max();
  baseInitialized = true;
}

eng::RoutineHandle AStandardCoroutine::Start() {
  if (!baseInitialized) throw std::logic_error("AStandardCoroutine is not initialized");
  auto& routines = Registry();
  std::erase_if(routines, [](const auto& routine) { return routine->CheckTimeIsOver(); });
  routines.push_back(shared_from_this());
  eng::Component* host = baseOfCoroutine.get();
  if (host == nullptr) {
    eng::Log::Warning(ClassName() + ": the host is gone; the routine does not run");
    return {};
  }
  return host->StartRoutine(Drive(shared_from_this()));
}

void AStandardCoroutine::Stop() {
  const auto keepAlive = weak_from_this().lock();  // the list may hold the last owner
  eng::Log::Info(ClassName() + ".Stop");
  std::erase_if(Registry(), [this](const auto& routine) { return routine.get() == this; });
  endTime = Now();
}

bool AStandardCoroutine::CheckTimeIsOver() const { return Now() >= endTime; }

const std::vector<std::shared_ptr<AStandardCoroutine>>& AStandardCoroutine::AllRunningCoroutines() {
  return Registry();
}

void AStandardCoroutine::ClearAllRunningCoroutines() { Registry().clear(); }

void AStandardCoroutine::BeginRun() {
  if (!baseInitialized) throw std::logic_error(ClassName() + " is not initialized");
  if (preAction) preAction();
}

void AStandardCoroutine::FinishRun() {
  if (postAction) postAction();
}

std::string AStandardCoroutine::ClassName() const {
  return eng::TypeName(*this);
}

// The pointer is taken by value, so it lives in the coroutine frame and keeps the object alive
// across the waits in Run, even after the list has let it go.
eng::Routine AStandardCoroutine::Drive(std::shared_ptr<AStandardCoroutine> self) {
  co_await self->Run();
}

}  // namespace qm
