/*
 * Tests the curtain's build, its rise and fall, and a hold with no panel built. Build makes a
 * fresh world with a Host on the root and the curtain on a child object; the routines run on Host,
 * not on the curtain's own object, which is inactive while hidden. Frame counts take 60 frames as
 * one second. Offsets are compared with the travel distance: zero covers the screen, the full
 * distance is off it.
 */
#include "src/foundation/ui/brand_curtain_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "testing/harness.h"

namespace qm {
namespace {

class Host final : public eng::Component {};

class CurtainTest : public ::testing::Test {
 protected:
  void Build(int width, int height) {
    // The old harness goes first, since a plain assignment would construct the new one while the
    // old one still existed. The pointers below belong to the old world until Build sets them
    // again.
    harness.reset();
    harness = std::make_unique<qm::testing::Harness>(qm::testing::Harness::Options{.width = width, .height = height});
    eng::UiSystem::Install();
    root = eng::CreateUiObject("Dispatcher", static_cast<eng::GameObject*>(nullptr));
    host = root->gameObject()->AddComponent<Host>();
    curtain = eng::CreateUiObject("BrandCurtainOverlay", root)->gameObject()->AddComponent<BrandCurtainOverlay>();
    curtain->EnsureBuilt(root);
  }
  bool Shown() const { return curtain->gameObject()->activeInHierarchy(); }
  // Pixels over the scale factor give canvas units, the unit TravelDistance is compared in.
  float CanvasHeight() const {
    const eng::Canvas* canvas = curtain->GetComponent<eng::Canvas>();
    return canvas->pixelRect().h / canvas->scaleFactor();
  }

  std::unique_ptr<qm::testing::Harness> harness;
  eng::RectTransform* root = nullptr;
  Host* host = nullptr;
  BrandCurtainOverlay* curtain = nullptr;
};

TEST_F(CurtainTest, BuiltHiddenAboveEverythingWithTheLogoAndABackgroundThatTakesTheHits) {
  Build(540, 960);
  EXPECT_FALSE(Shown());
  const eng::Canvas* canvas = curtain->GetComponent<eng::Canvas>();
  EXPECT_EQ(canvas->sortingOrder(), BrandCurtainOverlay::CurtainSortingOrder);
  EXPECT_TRUE(canvas->overrideSorting());
  EXPECT_TRUE(harness->FindComponent<eng::UiImage>("CurtainBackground")->raycastTarget());
  const auto* logo = harness->FindComponent<eng::UiImage>("Logo");
  EXPECT_FALSE(logo->raycastTarget());
  EXPECT_NE(logo->sprite(), nullptr);
  curtain->EnsureBuilt(root);  // once only
  EXPECT_EQ(harness->Find("BrandCurtainOverlay")->childCount(), 1);
}

TEST_F(CurtainTest, RiseLeavesEvenATallScreenAndFallCoversItAndStays) {
  for (const auto& [width, height] : {std::pair{1080, 1920}, {1080, 2400}, {1920, 1080}}) {
    Build(width, height);
    host->StartRoutine(curtain->RiseRoutine(2));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(curtain->PanelOffset(), 0);  // first frame covers
    harness->StepFrames(60);
    EXPECT_NEAR(curtain->PanelOffset(), curtain->TravelDistance() * 0.5f, curtain->TravelDistance() * 0.02f);
    EXPECT_GE(curtain->TravelDistance(), 1920);
    EXPECT_GE(curtain->TravelDistance(), CanvasHeight() - 0.5f) << width << "x" << height;
    // 60 + 61 = 121 frames, one past the 120 that two seconds take, so the rise has ended.
    harness->StepFrames(61);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(curtain->PanelOffset(), curtain->TravelDistance());

    host->StartRoutine(curtain->FallRoutine(1.5));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(curtain->PanelOffset(), curtain->TravelDistance());
    harness->StepFrames(91);
    EXPECT_NEAR(curtain->PanelOffset(), 0, 1e-3);
    // Frames after the end must not hide the curtain: unlike a rise, a finished fall leaves it
    // covering.
    harness->StepFrames(30);
    EXPECT_TRUE(Shown());
  }
}

TEST_F(CurtainTest, MotionFollowsRealTimeAndZeroDurationsJump) {
  Build(540, 960);
  host->StartRoutine(curtain->RiseRoutine(2));
  // One step of 0.5 s out of 2 s must give a quarter of the way; counting frames would give far
  // less.
  harness->Step(0.5);  // one slow frame
  EXPECT_NEAR(curtain->PanelOffset(), curtain->TravelDistance() * 0.25f, 1);

  for (const double none : {0.0, -1.0}) {
    // No frame is stepped from here on, so a zero or negative duration has to finish inside
    // StartRoutine.
    host->StartRoutine(curtain->RiseRoutine(none));
    EXPECT_FALSE(Shown());
    host->StartRoutine(curtain->FallRoutine(none));
    EXPECT_NEAR(curtain->PanelOffset(), 0, 1e-3);
    EXPECT_TRUE(Shown());
    bool held = false;
    // The values come in as parameters, which are copied into the coroutine frame; captures would
    // live in the temporary lambda, gone once this statement ends.
    host->StartRoutine([](BrandCurtainOverlay* c, double s, bool* done) -> eng::Routine {
      co_await c->HoldAfterFallRoutine(s);
      *done = true;
    }(curtain, none, &held));
    EXPECT_TRUE(held);
  }
}

TEST_F(CurtainTest, AHoldWithoutABuiltCurtainOnlyWaits) {
  harness = std::make_unique<qm::testing::Harness>();
  eng::UiSystem::Install();
  auto* loose = eng::CreateUiObject("Loose", static_cast<eng::GameObject*>(nullptr))->gameObject();
  auto* unbuilt = loose->AddComponent<BrandCurtainOverlay>();
  auto* waiter = loose->AddComponent<Host>();
  unbuilt->ShowCovering();
  EXPECT_FALSE(unbuilt->IsBuilt());
  // A wait of 1 s is 60 frames: still running after 30, over after 61 in all.
  const eng::RoutineHandle hold = waiter->StartRoutine(unbuilt->HoldRoutine(1));
  harness->StepFrames(30);
  EXPECT_TRUE(hold.IsRunning());
  harness->StepFrames(31);
  EXPECT_FALSE(hold.IsRunning());
  EXPECT_EQ(harness->Find("CurtainPanel"), nullptr);
}

}  // namespace
}  // namespace qm
