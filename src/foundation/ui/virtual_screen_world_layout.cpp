/*
 * Lays a sprite over the column by converting two opposite corners from screen to world
 * coordinates, so the camera has to be placed and sized beforehand.
 */
#include "src/foundation/ui/virtual_screen_world_layout.h"

#include <cmath>

#include "engine/world/camera.h"
#include "engine/world/transform.h"
#include "src/foundation/virtual_screen.h"

namespace qm {

void VirtualScreenWorldLayout::FitSpriteToVirtualScreen(eng::GameObject* target, float minimalYXRatioPercent) {
  const eng::Camera* camera = eng::Camera::main();
  if (!target || !camera) return;
  const VirtualScreenRect column = VirtualScreen::ComputeCurrent(minimalYXRatioPercent);
  const eng::Vec3 bottomLeft = camera->ScreenToWorldPoint({column.Left(), column.Bottom(), 0});
  const eng::Vec3 topRight = camera->ScreenToWorldPoint({column.Right(), column.Top(), 0});
  eng::Transform& transform = eng::Transform::Of(*target);
  // The midpoint of the corners is the centre; z is read back to keep the object's depth.
  transform.SetPosition({(bottomLeft.x + topRight.x) / 2, (bottomLeft.y + topRight.y) / 2, transform.position().z});
  transform.SetLocalScale({std::fabs(topRight.x - bottomLeft.x), std::fabs(topRight.y - bottomLeft.y), 1});
}

}  // namespace qm
