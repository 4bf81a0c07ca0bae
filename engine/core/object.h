#pragma once

// Scene objects and their components.
//
// Lifecycle of a component, in creation order across the scene:
//   Awake       when it is added (even to an inactive object);
//   OnEnable    whenever it becomes enabled and its object active in hierarchy (also at AddComponent);
//   Start       once, at the next frame's start step after it is first enabled, before its first Update;
//   Update, LateUpdate   every frame while enabled and active, once started;
//   OnDisable   whenever it stops being enabled and active (through a parent too, and before OnDestroy);
//   OnDestroy   when it or its object is destroyed.
// Components on inactive objects still accept direct method calls. An exception escaping any callback
// is logged as an error with the object's name; the frame goes on.
//
// Objects are created in the current engine's scene with GameObject::Create. Destroy(x) runs the
// callbacks at once and detaches the object; handles read null right after; memory is freed at the
// end of the frame, so raw pointers held within one frame step stay valid.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"

namespace eng {

class GameObject;
class Scene;

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  // The object's name.
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;

  // Shortcuts to the same calls on gameObject().
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Starts `routine` on this component and runs it up to its first wait. When this component is not
  // enabled on an active object the routine is not run: a warning is logged and the handle is done.
  RoutineHandle StartRoutine(Routine routine);
  // Stops a routine started on this component; done or foreign handles are ignored.
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  // Keeps `subscription` until this component is destroyed.
  void OwnSubscription(Subscription subscription);

  // Lifecycle callbacks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Hierarchy callbacks, for transforms and layout: this component's object got a new parent
  // (`worldPositionStays` as passed to SetParent), or its list of children changed (added, removed,
  // reordered).
  virtual void OnParentChanged(GameObject* /*oldParent*/, bool /*worldPositionStays*/) {}
  virtual void OnChildrenChanged() {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool enableNotified_ = false;  // OnEnable ran and OnDisable has not since
  bool started_ = false;
  bool startQueued_ = false;
  int routineCount_ = 0;
  std::vector<Subscription> subscriptions_;
};

class GameObject final : public Object {
 public:
  // Creates an active object in the current engine's scene, as the last child of `parent` (a root
  // when null). Throws std::logic_error without an engine or when `parent` is destroyed.
  static GameObject* Create(std::string name, GameObject* parent = nullptr);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Scene& scene() const { return *scene_; }

  // A plain tag (e.g. the user-interface layer).
  int layer = 0;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  // Moves this object to the end of `parent`'s children (roots when null). Ignored when `parent` is
  // already its parent, when it would make a cycle, or when either object is destroyed. This
  // object's components get OnParentChanged, both parents' components OnChildrenChanged.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  // Children in order, inactive ones included.
  const std::vector<GameObject*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  // Throws std::out_of_range for a bad index.
  GameObject* GetChild(int index) const;
  // -1 once destroyed (detached).
  int GetSiblingIndex() const;
  // Clamped to the valid range.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // True when `ancestor` is this object or one of its parents.
  bool IsChildOf(const GameObject* ancestor) const;

  // Relative path of child names, e.g. "Viewport/Content/Item"; inactive objects included.
  GameObject* Find(std::string_view path) const;
  // Direct child by name.
  GameObject* FindChild(std::string_view name) const;
  // First object named `name` below this one, depth first in child order, inactive included.
  GameObject* FindDescendant(std::string_view name) const;

  // Constructs T(args...), attaches it, runs Awake and, when active, OnEnable.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetOrAddComponent();
  // This object and its descendants, depth first; inactive objects only with `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object and its ancestors, nearest first; inactive objects only with `includeInactive`.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // In the order added.
  const std::vector<Component*>& components() const { return components_; }

  // Changes whenever any object gets a new parent, gains or loses a component or is destroyed, so
  // look-ups up or down the hierarchy (such as the nearest transform above) can be cached while it
  // stays the same.
  static uint64_t StructureVersion() { return structureVersion_; }

 private:
  friend class Scene;
  GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}
  static inline uint64_t structureVersion_ = 0;
  void Attach(std::unique_ptr<Component> component);
  template <class F>
  bool VisitDown(bool includeInactive, F&& visit) const;

  Scene* scene_;
  std::string name_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;      // owned
  std::vector<Component*> components_;     // owned
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
};

// Destroys an object with its subtree, or one component. Null and already destroyed are ignored.
void Destroy(GameObject* object);
void Destroy(Component* component);
template <class T>
void Destroy(const Handle<T>& handle) {
  Destroy(handle.get());
}

// ---- templates ----

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T derives from eng::Component");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  Attach(std::move(component));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (Component* c : components_) {
    if (T* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (Component* c : components_) {
    if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetOrAddComponent() {
  if (T* t = GetComponent<T>()) return t;
  return AddComponent<T>();
}

template <class F>
bool GameObject::VisitDown(bool includeInactive, F&& visit) const {
  if (!includeInactive && !activeInHierarchy_) return false;
  if (visit(*this)) return true;
  for (const GameObject* child : children_) {
    if (child->VisitDown(includeInactive, visit)) return true;
  }
  return false;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitDown(includeInactive, [&](const GameObject& o) { return (found = o.GetComponent<T>()) != nullptr; });
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitDown(includeInactive, [&](const GameObject& o) {
    for (Component* c : o.components_) {
      if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return false;
  });
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}

template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace eng
