/*
 * Checks the harness's promises to scene tests: injected screen, seed and clocks, the order of
 * hooks within a frame, object lookup and log capture. Each test builds its own Harness and reads
 * the effects through the engine's static accessors or through the harness itself.
 */
#include "testing/harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/platform/screen.h"

namespace qm::testing {
namespace {

using ::testing::ElementsAre;

TEST(Harness, StepsExactFramesOnInjectedScreenAndClocks) {
  Harness h({.width = 720, .height = 1280, .dpi = 320, .seed = 7});
  EXPECT_EQ(eng::Screen::width(), 720);
  EXPECT_EQ(eng::Screen::height(), 1280);
  EXPECT_EQ(eng::Screen::dpi(), 320.0f);
  // A separate generator with the same seed must give the same first number, which shows that the
  // shared one was seeded and not yet drawn from.
  eng::Random expected(7);
  EXPECT_EQ(eng::Random::Shared().NextU64(), expected.NextU64());

  // One step of 0.5 s and three of 0.25 s make 4 frames and 1.25 s in total, hence the 1 s 250 ms
  // past midnight below.
  h.Step(0.5);
  h.StepFrames(3, 0.25);
  EXPECT_EQ(eng::Time::frameCount(), 4);
  EXPECT_FLOAT_EQ(eng::Time::deltaTime(), 0.25f);
  EXPECT_DOUBLE_EQ(eng::Time::unscaledTime(), 1.25);
  // The wall clock moves with the steps.
  EXPECT_EQ(eng::Time::UtcNowDate(), (eng::DateTime{2024, 1, 1, 0, 0, 1, 250}));

  h.SetScreen(1080, 1920, 0);
  EXPECT_EQ(eng::Screen::width(), 1080);
}

TEST(Harness, BeforeFrameHooksRunBeforeTheInputPhase) {
  Harness h;
  std::vector<std::string> order;
  eng::Subscription before = h.BeforeFrame([&] { order.push_back("before " + std::to_string(eng::Time::frameCount())); });
  eng::Subscription input = h.engine().AddPhaseHook(eng::FramePhase::Input, [&] {
    order.push_back("input " + std::to_string(eng::Time::frameCount()));
  });
  h.StepFrames(2);
  // The frame count rises between the two hooks, so the early hook still sees the previous frame's
  // number.
  EXPECT_THAT(order, ElementsAre("before 0", "input 1", "before 1", "input 2"));
}

TEST(Harness, FindsByNameOrPathIncludingInactiveAndCapturesLogs) {
  struct Marker : eng::Component {};
  Harness h;
  auto* canvas = eng::GameObject::Create("Canvas");
  auto* panel = eng::GameObject::Create("Panel", canvas);
  auto* button = eng::GameObject::Create("Button", panel);
  button->AddComponent<Marker>();
  // Deactivating the parent leaves the button inactive in the hierarchy, so the lookups below
  // cover inactive objects.
  panel->SetActive(false);
  EXPECT_EQ(h.Find("Canvas/Panel/Button"), button);
  EXPECT_EQ(h.Find("Button"), button);
  EXPECT_EQ(h.Find("Panel/Button"), nullptr);  // paths start at a root
  EXPECT_EQ(h.Find("Missing"), nullptr);
  EXPECT_NE(h.FindComponent<Marker>("Button"), nullptr);
  EXPECT_EQ(h.FindComponent<Marker>("Panel"), nullptr);

  eng::Log::Warning("careful");
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Warning, "careful"));
}

}  // namespace
}  // namespace qm::testing
