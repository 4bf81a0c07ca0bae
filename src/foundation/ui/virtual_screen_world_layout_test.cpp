/*
 * Checks the fit under a camera of known scale, and that a missing camera or target is tolerated.
 */
#include "src/foundation/ui/virtual_screen_world_layout.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/screen.h"
#include "engine/world/camera.h"
#include "engine/world/transform.h"

namespace qm {
namespace {

TEST(VirtualScreenWorldLayout, StretchesOverTheColumn) {
  eng::Engine engine;
  eng::GameObject* target = eng::GameObject::Create("Background");
  VirtualScreenWorldLayout::FitSpriteToVirtualScreen(target, 100);  // no camera yet: unchanged
  EXPECT_EQ(eng::Transform::Of(*target).localScale(), (eng::Vec3{1, 1, 1}));

  eng::Screen::Set(2000, 1000, 0);
  eng::GameObject* cameraObject = eng::GameObject::Create("Main Camera");
  eng::Transform::Of(*cameraObject).SetPosition({1, 2, -10});
  // Half a height of 5 shows 10 units over 1000 pixels.
  cameraObject->AddComponent<eng::Camera>()->SetOrthographicSize(5);  // 100 px per unit
  // The x and y must be replaced, while z 4 must survive although the camera sits at -10.
  eng::Transform::Of(*target).SetPosition({7, 7, 4});

  VirtualScreenWorldLayout::FitSpriteToVirtualScreen(target, 100);  // column 500 .. 1500
  const eng::Transform& t = eng::Transform::Of(*target);
  // The column is centred on the screen, so its middle is the camera's (1, 2), and 1000 / 100 = 10
  // units each way.
  EXPECT_NEAR(t.position().x, 1, 1e-5);
  EXPECT_NEAR(t.position().y, 2, 1e-5);
  EXPECT_FLOAT_EQ(t.position().z, 4);
  EXPECT_NEAR(t.localScale().x, 10, 1e-4);
  EXPECT_NEAR(t.localScale().y, 10, 1e-4);
  EXPECT_EQ(t.localScale().z, 1);
  VirtualScreenWorldLayout::FitSpriteToVirtualScreen(nullptr, 100);
  eng::Screen::Set(540, 960, 0);
}

}  // namespace
}  // namespace qm
