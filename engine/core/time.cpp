/*
 * Turns clock samples into per-frame deltas and running totals, and wall clock instants into
 * calendar fields. FrameTime::Advance takes one monotonic sample per frame and derives an unscaled
 * and a scaled delta from it, both summed as whole nanoseconds. The static Time functions look up
 * the current engine's FrameTime on each call and fall back to a shared one when there is no
 * engine.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/engine.h"

namespace eng {
namespace {

// Rounds to the nearest nanosecond instead of truncating, so 0.1 becomes exactly 100000000 and ten
// such steps add up to one second.
std::chrono::nanoseconds ToNs(double seconds) {
  return std::chrono::nanoseconds(std::llround(seconds * 1e9));
}

}  // namespace

std::chrono::nanoseconds SteadyClock::Now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void ManualClock::Advance(double seconds) { now_ += ToNs(seconds); }

void ManualWallClock::Advance(double seconds) {
  // system_clock may tick more coarsely than a nanosecond, so the conversion has to be explicit;
  // anything below one tick is dropped.
  now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(ToNs(seconds));
}

DateTime DateTime::From(std::chrono::system_clock::time_point utc, std::chrono::seconds utcOffset) {
  using namespace std::chrono;
  const auto local = utc + utcOffset;
  // floor, unlike a truncating cast, keeps inDay non-negative before 1970: one millisecond before
  // the epoch gives 1969-12-31 and 86399999 ms, hence 23:59:59.999.
  const auto day = floor<days>(local);
  const year_month_day ymd{day};
  const auto inDay = duration_cast<milliseconds>(local - day);
  DateTime d;
  d.year = static_cast<int>(ymd.year());
  d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  d.hour = static_cast<int>(inDay.count() / 3'600'000);
  d.minute = static_cast<int>(inDay.count() / 60'000 % 60);
  d.second = static_cast<int>(inDay.count() / 1000 % 60);
  d.millisecond = static_cast<int>(inDay.count() % 1000);
  return d;
}

std::chrono::system_clock::time_point SystemWallClock::UtcNow() const { return std::chrono::system_clock::now(); }

std::chrono::seconds SystemWallClock::UtcOffset(std::chrono::system_clock::time_point at) const {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  // A failed conversion counts as offset zero, so local time then equals UTC.
  if (!localtime_r(&t, &local)) return std::chrono::seconds{0};
  return std::chrono::seconds{local.tm_gmtoff};
}

FrameTime::FrameTime(std::unique_ptr<Clock> clock, std::unique_ptr<WallClock> wallClock)
    : clock_(clock ? std::move(clock) : std::make_unique<SteadyClock>()),
      wallClock_(wallClock ? std::move(wallClock) : std::make_unique<SystemWallClock>()) {
  // The first Advance measures from construction, so time spent before the first frame is part of
  // its delta.
  start_ = clock_->Now();
  lastSample_ = start_;
}

void FrameTime::Advance() {
  const std::chrono::nanoseconds now = clock_->Now();
  // A clock that stands still or steps back yields a zero delta, so the totals don't decrease.
  unscaledDelta_ = now > lastSample_ ? (now - lastSample_).count() : 0;
  lastSample_ = now;
  int64_t bounded = unscaledDelta_;
  // The bound applies before scaling and leaves unscaled time alone. With the default bound of
  // 333333343 ns and a scale of 0.5, a 2 s stall adds 2 s unscaled but 166666672 ns scaled.
  if (maximumDeltaTime_ > 0) bounded = std::min(bounded, ToNs(maximumDeltaTime_).count());
  scaledDelta_ = timeScale_ == 1 ? bounded : std::llround(static_cast<double>(bounded) * timeScale_);
  unscaledTime_ += unscaledDelta_;
  scaledTime_ += scaledDelta_;
  ++frameCount_;
}

DateTime FrameTime::UtcNowDate() const { return DateTime::From(UtcNow(), std::chrono::seconds{0}); }

DateTime FrameTime::LocalNowDate() const {
  // One reading serves both the offset lookup and the breakdown, so the two can't fall on
  // different sides of an offset change.
  const auto now = UtcNow();
  return DateTime::From(now, wallClock_->UtcOffset(now));
}

// The fallback is built on first use and then kept, so a time scale set without an engine stays in
// it and doesn't carry over to an engine's own FrameTime.
FrameTime& Time::Current() {
  if (Engine* engine = Engine::CurrentOrNull()) return engine->time();
  // Without an engine: a clock that never advances, so every frame value stays zero.
  static FrameTime fallback(std::make_unique<ManualClock>(), nullptr);
  return fallback;
}

float Time::deltaTime() { return Current().deltaTime(); }
float Time::unscaledDeltaTime() { return Current().unscaledDeltaTime(); }
double Time::time() { return Current().time(); }
double Time::unscaledTime() { return Current().unscaledTime(); }
double Time::realtimeSinceStartup() { return Current().realtimeSinceStartup(); }
int Time::frameCount() { return Current().frameCount(); }
float Time::timeScale() { return Current().timeScale(); }
void Time::SetTimeScale(float scale) { Current().SetTimeScale(scale); }
float Time::maximumDeltaTime() { return Current().maximumDeltaTime(); }
void Time::SetMaximumDeltaTime(float seconds) { Current().SetMaximumDeltaTime(seconds); }
std::chrono::system_clock::time_point Time::UtcNow() { return Current().UtcNow(); }
DateTime Time::UtcNowDate() { return Current().UtcNowDate(); }
DateTime Time::LocalNowDate() { return Current().LocalNowDate(); }

}  // namespace eng
