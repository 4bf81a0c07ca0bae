#pragma once

// The scene: root objects, every component in creation order, and the routines running on them.
// The Engine drives its steps once per frame; game code mostly uses GameObject and Component.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace eng {

class FrameTime;

class Scene {
 public:
  explicit Scene(FrameTime& time);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Root objects in order, inactive ones included.
  const std::vector<GameObject*>& roots() const { return roots_; }

  // First object named `name`, depth first over the roots in order, inactive included.
  GameObject* FindByName(std::string_view name) const;
  // "Root/Child/Grandchild" from a root object; inactive objects included.
  GameObject* FindByPath(std::string_view path) const;

  // Raised for every object made by CreateObject, before it is returned (engine modules attach
  // their per-object components here).
  Signal<GameObject*> objectCreated;

  // Live components and running routines, for tests and diagnostics.
  int componentCount() const { return liveComponents_; }
  int routineCount() const;

 private:
  friend class Engine;
  friend class GameObject;
  friend class Component;
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  struct Routines;

  // Frame steps, driven by the Engine.
  void RunStarts();
  void RunUpdates();
  void RunRoutines();
  void RunLateUpdates();
  // Frees the memory of everything destroyed so far.
  void FreeDestroyed();
  void BroadcastApplicationFocus(bool hasFocus);
  void BroadcastApplicationPause(bool paused);
  void BroadcastApplicationQuit();
  // Destroys every object (callbacks run) and frees them.
  void Clear();

  void Attach(GameObject& object, std::unique_ptr<Component> component);
  void DestroyObject(GameObject& object);
  void DestroyComponent(Component& component);
  void Reparent(GameObject& object, GameObject* parent, bool worldPositionStays);
  void Reorder(GameObject& object, int index);
  std::vector<GameObject*>& SiblingsOf(const GameObject& object);
  void SetActive(GameObject& object, bool active);
  // Recomputes activeInHierarchy below `object` and runs the enable and disable callbacks it implies.
  void RefreshActivation(GameObject& object);
  void SetHierarchyFlags(GameObject& object, bool parentActive);
  // Both return true when they ran a callback.
  bool SyncSubtree(GameObject& object);
  // Runs OnEnable or OnDisable when the component's effective state differs from the last notified.
  bool SyncEnabled(Component& component);
  // Handles die and subscriptions end; the memory goes with its owner.
  void Release(Component& component);
  void NotifyChildrenChanged(GameObject* parent);

  RoutineHandle StartRoutine(Component& host, Routine routine);
  void StopRoutine(Component& host, const RoutineHandle& routine);
  void StopRoutines(Component& host);
  // Runs one step of `task` from `coro` (its innermost routine), then ends it if it is over.
  void Resume(detail::RoutineTask& task, detail::RoutineCoro coro);
  void AfterStep(detail::RoutineTask& task);
  void Stop(detail::RoutineTask& task);
  void Finish(detail::RoutineTask& task);

  template <class F>
  void Invoke(Component& component, const char* callback, F&& call);
  template <class F>
  void Broadcast(const char* callback, F&& call);

  FrameTime& time_;
  std::vector<GameObject*> roots_;                    // owned
  std::vector<Component*> components_;                // creation order; destroyed ones until freed
  std::vector<Component*> pendingStarts_;
  std::vector<std::unique_ptr<Object>> destroyed_;    // detached, waiting to be freed
  std::vector<std::unique_ptr<Object>> freeing_;
  std::unique_ptr<Routines> routines_;
  int liveComponents_ = 0;
  bool componentsDirty_ = false;                      // components_ holds destroyed entries
};

}  // namespace eng
