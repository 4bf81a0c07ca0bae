#pragma once

// The UI's place in the frame, one per engine, made on first use:
//   UiEvents phase: the current EventSystem processes input;
//   Layout phase:   root canvases follow the screen, dirty layouts rebuild, then post-layout
//                   listeners (scroll views) run, colour fades advance;
//   Render phase:   every canvas appends its quads to the engine's draw list, lowest sorting
//                   order first. The UI's render hook is added when the system is made; call
//                   UiSystem::Install() after the world renderer has added its own hook so that
//                   canvases draw above the world.
// Everything here besides Install and the epoch counters is for the UI's own components.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/signal.h"

namespace eng {

class Canvas;
class EventSystem;
class Graphic;
class RectTransform;
class Engine;
class GameObject;

class UiSystem {
 public:
  // The system of the current engine; made (and its hooks added) on first use. Throws
  // std::logic_error without an engine.
  static UiSystem& Get();
  // Makes the system now, so its render hook comes after the hooks added before this call.
  static void Install() { Get(); }
  // The current engine's system when it exists.
  static UiSystem* Find();

  // Bumped on every geometry change and every change of the canvas hierarchy; caches compare them.
  static uint64_t geometryEpoch() { return geometryEpoch_; }
  static uint64_t hierarchyEpoch() { return hierarchyEpoch_; }
  static void GeometryChanged() { ++geometryEpoch_; }
  static void HierarchyChanged() {
    ++hierarchyEpoch_;
    ++geometryEpoch_;
  }

  // ---- canvases ----
  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);
  // Canvases that own a draw list (root or override-sorting), enabled and active, in drawing
  // order: ascending sorting order, ties in hierarchy order.
  std::vector<Canvas*> DrawCanvases() const;
  // Root canvases follow the screen size and their scalers.
  void SyncRootCanvases();
  // Marks the draw canvases whose head lies inside `object`'s subtree (or holds it) as dirty.
  void MarkCanvasesBelow(const GameObject* object, bool structure);
  // `object` joined or left a canvas, or a canvas appeared, vanished or changed its sorting mode
  // there: redraw around it before and after the change.
  void HierarchyChangedAt(const GameObject* object);

  // ---- layout ----
  void QueueLayoutRoot(RectTransform* root);
  void Dequeue(RectTransform* rect);
  // Rebuilds every queued root, shallow first, until none is left.
  void RebuildQueuedLayouts();
  // Rebuilds `root` now, then any layout inside it that the rebuild left queued.
  void RebuildNow(RectTransform* root);
  // The root being rebuilt right now (marks for it are dropped), or null.
  RectTransform* rebuildingRoot() const { return rebuildingRoot_; }
  // A rectangle's size changed: layouts inside it must run again.
  void RectSizeChanged(RectTransform* rect);
  // Runs after each layout pass (ForceUpdateCanvases and the Layout phase).
  Signal<> afterLayout;
  // Everything a frame's layout phase does; Canvas::ForceUpdateCanvases calls it.
  void UpdateCanvases();

  // ---- colour fades (selectable transitions) ----
  void StartFade(Graphic* graphic);
  void StopFade(Graphic* graphic);

  // ---- events ----
  EventSystem* currentEventSystem() const { return eventSystem_; }
  void SetCurrentEventSystem(EventSystem* system) { eventSystem_ = system; }

  // Appends every visible canvas's quads to `list` (the Render phase does this).
  void Render(DrawList& list);

  ~UiSystem();

 private:
  UiSystem();
  void AdvanceFades();
  void RunRoot(RectTransform* root);
  // Rebuilds the queued roots inside `within` (all when null) until none is left.
  void RebuildQueued(const GameObject* within);

  static inline uint64_t geometryEpoch_ = 1;
  static inline uint64_t hierarchyEpoch_ = 1;

  std::vector<Canvas*> canvases_;
  std::vector<RectTransform*> layoutQueue_;
  RectTransform* rebuildingRoot_ = nullptr;
  std::vector<Graphic*> fades_;
  EventSystem* eventSystem_ = nullptr;
  std::vector<Subscription> hooks_;
};

}  // namespace eng
