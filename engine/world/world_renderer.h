#pragma once

// Draws the world through the main camera: every enabled renderer of the scene, sorted, into the
// draw list, after setting its clear colour to the camera's background.

#include "engine/core/draw.h"
#include "engine/core/scene.h"
#include "engine/core/signal.h"

namespace eng {

class Engine;

class WorldRenderer {
 public:
  // Draws into the engine's draw list in each frame's Render phase. Construct it before anything
  // that draws over the world (UI canvases) or presents the list, so its hook runs first.
  explicit WorldRenderer(Engine& engine);

  // One pass over `scene`; nothing without a main camera in it.
  static void Draw(const Scene& scene, DrawList& list);

 private:
  Subscription hook_;
};

}  // namespace eng
