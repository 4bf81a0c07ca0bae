/*
 * Checks the camera's conversions in both directions, its response to screen and position changes,
 * and the choice of the main camera. The fixture puts the camera at (2, 1, -10) on a 900 x 1600
 * screen, so screen pixel (450, 800) shows world (2, 1).
 */
#include "engine/world/camera.h"

#include <gtest/gtest.h>

#include "testing/harness.h"

namespace eng {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    GameObject* object = GameObject::Create("Main Camera");
    Transform::Of(*object).SetPosition({2, 1, -10});
    camera = object->AddComponent<Camera>();
    camera->SetOrthographicSize(8);  // 1600 px high: 100 px per unit
  }
  // Members are initialised before the constructor body runs, so the harness already exists when
  // the camera object is created there.
  qm::testing::Harness harness{{.width = 900, .height = 1600}};
  Camera* camera = nullptr;
};

TEST_F(CameraTest, ConvertsBetweenScreenAndWorld) {
  EXPECT_FLOAT_EQ(camera->pixelsPerUnit(), 100);
  EXPECT_FLOAT_EQ(camera->aspect(), 900.0f / 1600.0f);
  struct Case {
    Vec3 screen;
    Vec3 world;
  };
  // In the last case x is 2 + (550 - 450) / 100 = 3, y is 1 + (1000 - 800) / 100 = 3 and z is -10
  // + 10 = 0.
  const Case cases[] = {
      {{450, 800, 10}, {2, 1, 0}},          // the centre, 10 in front of the camera
      {{0, 0, 0}, {-2.5f, -7, -10}},        // bottom-left corner
      {{900, 1600, 5}, {6.5f, 9, -5}},      // top-right corner
      {{550, 1000, 10}, {3, 3, 0}},
  };
  for (const Case& c : cases) {
    const Vec3 w = camera->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
    EXPECT_NEAR(w.z, c.world.z, 1e-4);
    const Vec3 s = camera->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3);
    EXPECT_NEAR(s.z, c.screen.z, 1e-4);
  }
  const Vec3 viewport = camera->WorldToViewportPoint({6.5f, 9, 0});
  EXPECT_NEAR(viewport.x, 1, 1e-5);
  EXPECT_NEAR(viewport.y, 1, 1e-5);
  EXPECT_NEAR(viewport.z, 10, 1e-5);
  // The draw list counts y from the top.
  const Vec2 draw = camera->WorldToDrawPoint({2, 8, 0});
  EXPECT_NEAR(draw.x, 450, 1e-3);
  // World y 8 is 7 units above the eye, so 800 - 7 * 100 = 100.
  EXPECT_NEAR(draw.y, 100, 1e-3);
}

TEST_F(CameraTest, FollowsTheScreenAndItsObject) {
  harness.SetScreen(1080, 1920, 0);
  // 1920 / (2 * 8) = 120, so the point 120 pixels above the centre below is one unit up.
  EXPECT_FLOAT_EQ(camera->pixelsPerUnit(), 120);
  Transform::Of(*camera->gameObject()).SetPosition({0, 0, -10});
  const Vec3 w = camera->ScreenToWorldPoint({540, 960 + 120, 0});
  EXPECT_NEAR(w.y, 1, 1e-5);
  camera->SetOrthographicSize(-1);  // ignored
  EXPECT_FLOAT_EQ(camera->orthographicSize(), 8);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCamera) {
  EXPECT_EQ(Camera::main(), camera);
  Camera* second = GameObject::Create("Second")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), camera);
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Destroy(second->gameObject());
  // Disabling did not take the camera off the list, so it comes back as the first.
  camera->SetEnabled(true);
  EXPECT_EQ(Camera::main(), camera);
}

}  // namespace
}  // namespace eng
