// A steady-state frame must not allocate: counts every global operator new in this test binary.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "testing/engine/engine_testing.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace eng::test {
namespace {

class Busy : public Component {
 public:
  void Start() override { StartRoutine(Loop(this)); }
  void Update() override { ++updates; }
  void LateUpdate() override { ++updates; }
  static Routine Loop(Busy* self) {
    for (;;) {
      co_await NextFrame();
      co_await WaitForSeconds(0.05);
      ++self->resumes;
    }
  }
  int updates = 0;
  int resumes = 0;
};

using SteadyFrame = EngineTest;

TEST_F(SteadyFrame, DoesNotAllocate) {
  auto* root = GameObject::Create("Root");
  for (int i = 0; i < 50; ++i) GameObject::Create("Item", root)->AddComponent<Busy>();
  int hookCalls = 0;
  Subscription hook = engine.AddPhaseHook(FramePhase::Render, [&] { ++hookCalls; });
  StepFrames(3);  // starts, first routine steps, capacities settle

  long before = allocations.load();
  GameObject::Create("Counted");
  ASSERT_GT(allocations.load(), before);  // the counter sees this binary's allocations

  StepFrames(3);
  before = allocations.load();
  StepFrames(20);
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(hookCalls, 26);
  EXPECT_GT(root->GetChild(0)->GetComponent<Busy>()->resumes, 5);
}

}  // namespace
}  // namespace eng::test
