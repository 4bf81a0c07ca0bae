/*
 * Hooks a drawing pass onto the Render phase. The pass gathers the scene's active renderers with
 * their camera depths, sorts them, then has each add to the draw list through one shared camera
 * view.
 */
#include "engine/world/world_renderer.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"

namespace eng {

WorldRenderer::WorldRenderer(Engine& engine)
    : hook_(engine.AddPhaseHook(FramePhase::Render, [&engine] { Draw(engine.scene(), engine.drawList()); })) {}

void WorldRenderer::Draw(const Scene& scene, DrawList& list) {
  Camera* camera = Camera::main();
  // Scenes are compared by address. Leaving here also keeps the list's previous clear colour.
  if (!camera || &camera->gameObject()->scene() != &scene) return;
  list.clearColor = camera->backgroundColor;

  struct Entry {
    Renderer* renderer;
    float depth;
  };
  std::vector<Entry> entries;
  for (Renderer* r : Renderer::All()) {
    if (!r->gameObject() || &r->gameObject()->scene() != &scene || !r->isActiveAndEnabled()) continue;
    entries.push_back({r, camera->Depth(r->worldMatrix().Apply({}))});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.renderer->sortingOrder() != b.renderer->sortingOrder()) return a.renderer->sortingOrder() < b.renderer->sortingOrder();
    if (a.depth != b.depth) return a.depth > b.depth;
    // std::sort is not stable, so without this last key renderers of equal order and depth could
    // swap places.
    return a.renderer->creationSerial() < b.renderer->creationSerial();
  });
  const CameraView view = camera->View();
  for (const Entry& e : entries) e.renderer->Draw(view, list);
}

}  // namespace eng
