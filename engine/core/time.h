#pragma once

// Frame clocks and wall clocks. Both clock sources are injectable so headless runs step frames with
// exact deltas; the engine samples the monotonic clock once per frame. Internally time is whole
// nanoseconds, so sums of exact deltas stay exact and waits end on the frame they should.

#include <chrono>
#include <cstdint>
#include <memory>

namespace eng {

// Monotonic time source.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::nanoseconds Now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  std::chrono::nanoseconds Now() const override;
};

// A clock that moves only when told; tests advance it by exact deltas.
class ManualClock final : public Clock {
 public:
  std::chrono::nanoseconds Now() const override { return now_; }
  void Advance(double seconds);
  void Advance(std::chrono::nanoseconds delta) { now_ += delta; }

 private:
  std::chrono::nanoseconds now_{0};
};

// Broken-down civil time.
struct DateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;

  // `utc` shifted by `utcOffset`, broken down.
  static DateTime From(std::chrono::system_clock::time_point utc, std::chrono::seconds utcOffset);
};

// Wall clock: the current instant and the local zone's offset from UTC at an instant.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::chrono::system_clock::time_point UtcNow() const = 0;
  virtual std::chrono::seconds UtcOffset(std::chrono::system_clock::time_point at) const = 0;
};

class SystemWallClock final : public WallClock {
 public:
  std::chrono::system_clock::time_point UtcNow() const override;
  std::chrono::seconds UtcOffset(std::chrono::system_clock::time_point at) const override;
};

class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(std::chrono::system_clock::time_point start = {},
                           std::chrono::seconds utcOffset = std::chrono::seconds{0})
      : now_(start), offset_(utcOffset) {}
  std::chrono::system_clock::time_point UtcNow() const override { return now_; }
  std::chrono::seconds UtcOffset(std::chrono::system_clock::time_point) const override { return offset_; }
  void Set(std::chrono::system_clock::time_point utc) { now_ = utc; }
  void SetUtcOffset(std::chrono::seconds offset) { offset_ = offset; }
  void Advance(double seconds);

 private:
  std::chrono::system_clock::time_point now_;
  std::chrono::seconds offset_;
};

// The engine's per-frame clocks. One lives in each Engine; `Time` reads the current one.
class FrameTime {
 public:
  explicit FrameTime(std::unique_ptr<Clock> clock = nullptr, std::unique_ptr<WallClock> wallClock = nullptr);

  // Samples the clock and starts the next frame.
  void Advance();

  float deltaTime() const { return Seconds(scaledDelta_); }
  float unscaledDeltaTime() const { return Seconds(unscaledDelta_); }
  double time() const { return SecondsD(scaledTime_); }
  double unscaledTime() const { return SecondsD(unscaledTime_); }
  // Read from the clock at the moment of the call (not frozen per frame).
  double realtimeSinceStartup() const { return SecondsD((clock_->Now() - start_).count()); }
  // Frames begun so far: 1 during the first frame, 0 before it.
  int frameCount() const { return frameCount_; }

  float timeScale() const { return timeScale_; }
  // Negative scales count as 0.
  void SetTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0; }
  // Upper bound on one frame's scaled delta (a stall does not make game time jump); 0 = no bound.
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds > 0 ? seconds : 0; }

  std::chrono::system_clock::time_point UtcNow() const { return wallClock_->UtcNow(); }
  DateTime UtcNowDate() const;
  DateTime LocalNowDate() const;

  // Exact values, for routine waits.
  int64_t ScaledTimeNs() const { return scaledTime_; }
  int64_t UnscaledTimeNs() const { return unscaledTime_; }

  Clock& clock() const { return *clock_; }
  WallClock& wallClock() const { return *wallClock_; }

 private:
  static float Seconds(int64_t ns) { return static_cast<float>(static_cast<double>(ns) * 1e-9); }
  static double SecondsD(int64_t ns) { return static_cast<double>(ns) * 1e-9; }

  std::unique_ptr<Clock> clock_;
  std::unique_ptr<WallClock> wallClock_;
  std::chrono::nanoseconds start_{0};
  std::chrono::nanoseconds lastSample_{0};
  int64_t scaledDelta_ = 0;
  int64_t unscaledDelta_ = 0;
  int64_t scaledTime_ = 0;
  int64_t unscaledTime_ = 0;
  int frameCount_ = 0;
  float timeScale_ = 1;
  float maximumDeltaTime_ = 1.0f / 3.0f;
};

// Static view of the current engine's clocks. Without an engine, every value is zero (timeScale 1)
// and the wall clock is the system's.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static int frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);

  static std::chrono::system_clock::time_point UtcNow();
  static DateTime UtcNowDate();
  static DateTime LocalNowDate();

  // The clocks in use (the current engine's, or the fallback).
  static FrameTime& Current();
};

}  // namespace eng
