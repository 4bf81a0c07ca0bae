#pragma once

// Test fixture for engine/core's own tests: an Engine on a manual clock. (Tests of higher layers
// use qm::testing::Harness.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng::test {

// Members are public: routine bodies (free functions) reach them through a pointer.
class EngineTest : public ::testing::Test {
 public:
  EngineTest() {
    engine.time().SetMaximumDeltaTime(0);
    Log::SetQuiet(true);
  }
  ~EngineTest() override { Log::SetQuiet(false); }

  void Step(double dt = 0.1) {
    clock->Advance(dt);
    engine.RunFrame();
  }
  void StepFrames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) Step(dt);
  }

  // Declared before the engine: its teardown still records.
  LogCapture log;
  std::vector<std::string> events;
  ManualClock* clock = new ManualClock;
  Engine engine{std::unique_ptr<Clock>(clock)};
};

// Records its callbacks as "<tag>.<Callback>" into a shared list.
class Recorder : public Component {
 public:
  Recorder(std::string tag, std::vector<std::string>& events) : tag_(std::move(tag)), events_(events) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationFocus(bool focus) override { Note(focus ? "Focus" : "Blur"); }

 protected:
  void Note(const char* what) { events_.push_back(tag_ + "." + what); }

  std::string tag_;
  std::vector<std::string>& events_;
};

}  // namespace eng::test
