/*
 * Keeps the tree of game objects and runs the callbacks of their components. Changes to enabling,
 * activation, parentage and lifetime lead to SyncEnabled, which compares the state a component
 * should have with the one it was last told and sends OnEnable or OnDisable on a difference.
 * Callbacks go through Invoke, which logs what they throw; they may also change the tree, so the
 * loops allow for lists that shift. Destroyed objects are only set aside, and FreeDestroyed
 * deletes them later, so it must not run while a loop still uses their pointers.
 */
#include "engine/core/scene.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_internal.h"

namespace eng {

namespace detail {

// Rethrows the exception being handled to learn its type. Call it only from within a catch block:
// with no exception in flight, a bare throw terminates the program.
std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace detail

namespace {

std::string TypeName(const Component& component) {
  const char* mangled = typeid(component).name();
  int status = 0;
  // The demangled text is allocated with malloc, so it is copied into a string and then released
  // with free. On failure the mangled name is used.
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

// Calls f on each element of `list` (a child or component list) while callbacks may remove the
// current element or append new ones.
template <class T, class F>
void ForEachSafely(const std::vector<T*>& list, F&& f) {
  for (size_t i = 0; i < list.size();) {
    T* item = list[i];
    f(*item);
    // Advances only if the slot still holds the item just visited. If A removes itself from {A, B,
    // C}, B moves into slot 0 and is visited next instead of being skipped.
    if (i < list.size() && list[i] == item) ++i;
  }
}

// Splits "a/b/c" into "a" and "b/c". Without a slash, rest gets a null data pointer; for "a/" it
// is empty but not null, which lets FindPath tell the last segment from a trailing slash.
std::string_view FirstSegment(std::string_view path, std::string_view& rest) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) {
    rest = {};
    return path;
  }
  rest = path.substr(slash + 1);
  return path.substr(0, slash);
}

// The object at `path` below any of `candidates`, trying every child that matches a segment.
GameObject* FindPath(const std::vector<GameObject*>& candidates, std::string_view path) {
  if (path.empty()) return nullptr;
  std::string_view rest;
  const std::string_view name = FirstSegment(path, rest);
  const bool last = rest.data() == nullptr;
  for (GameObject* candidate : candidates) {
    if (candidate->name() != name) continue;
    if (last) return candidate;
    // A failed branch does not end the search. With two siblings named "A" of which only the
    // second has a child "B", "A/B" still finds it.
    if (GameObject* found = FindPath(candidate->children(), rest)) return found;
  }
  return nullptr;
}

// Searches depth first, so a match deep under the first object wins over a later sibling of that
// object.
GameObject* FindByNameIn(const std::vector<GameObject*>& objects, std::string_view name) {
  for (GameObject* object : objects) {
    if (object->name() == name) return object;
    if (GameObject* found = FindByNameIn(object->children(), name)) return found;
  }
  return nullptr;
}

}  // namespace

// ---- Component ----

Component::~Component() = default;

const std::string& Component::name() const { return gameObject_->name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored even when there is no object yet; Attach calls SyncEnabled, which then takes the value
  // into account.
  enabled_ = enabled;
  if (gameObject_) gameObject_->scene().SyncEnabled(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !IsDestroyed() && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::OwnSubscription(Subscription subscription) {
  if (IsDestroyed()) return;  // dropping it disconnects at once
  subscriptions_.push_back(std::move(subscription));
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // A component without an object has no scene to run on, so the routine is freed unrun and the
  // caller gets an empty handle.
  if (!gameObject_) return {};
  return gameObject_->scene().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& routine) {
  if (gameObject_) gameObject_->scene().StopRoutine(*this, routine);
}

void Component::StopAllRoutines() {
  if (gameObject_) gameObject_->scene().StopRoutines(*this);
}

// ---- GameObject ----

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  Scene& scene = parent ? parent->scene() : Engine::Current().scene();
  return scene.CreateObject(std::move(name), parent);
}

// Owns its components and children, so deleting one object deletes the subtree. DestroyComponent
// and DestroyObject therefore unlink what they set aside, or it would be deleted twice.
GameObject::~GameObject() {
  for (Component* component : components_) delete component;
  for (GameObject* child : children_) delete child;
}

void GameObject::SetActive(bool active) { scene_->SetActive(*this, active); }

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  scene_->Reparent(*this, parent, worldPositionStays);
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) throw std::out_of_range("child index out of range");
  return children_[static_cast<size_t>(index)];
}

int GameObject::GetSiblingIndex() const {
  const auto& siblings = scene_->SiblingsOf(*this);
  const auto it = std::find(siblings.begin(), siblings.end(), this);
  return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void GameObject::SetSiblingIndex(int index) { scene_->Reorder(*this, index); }

// Reorder clamps the index to the last position.
void GameObject::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_) {
    // An object counts as a child of itself, which Reparent relies on to refuse making an object
    // its own parent.
    if (o == ancestor) return true;
  }
  return false;
}

GameObject* GameObject::Find(std::string_view path) const { return FindPath(children_, path); }

GameObject* GameObject::FindChild(std::string_view name) const {
  for (GameObject* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

GameObject* GameObject::FindDescendant(std::string_view name) const { return FindByNameIn(children_, name); }

void GameObject::Attach(std::unique_ptr<Component> component) { scene_->Attach(*this, std::move(component)); }

void Destroy(GameObject* object) {
  if (object) object->scene().DestroyObject(*object);
}

void Destroy(Component* component) {
  if (component && component->gameObject()) component->gameObject()->scene().DestroyComponent(*component);
}

// ---- Scene ----

Scene::Scene(FrameTime& time) : time_(time), routines_(std::make_unique<Routines>()) {}

Scene::~Scene() { Clear(); }

// An exception ends only the callback that threw it; the calling loop goes on to the next
// component.
template <class F>
void Scene::Invoke(Component& component, const char* callback, F&& call) {
  try {
    call();
  } catch (...) {
    Log::Error(std::string("Exception in ") + callback + " of '" + component.gameObject()->name() + "' (" +
               TypeName(component) + "): " + detail::CurrentExceptionText());
  }
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  if (parent && parent->IsDestroyed()) {
    throw std::logic_error("cannot create '" + name + "' under destroyed object '" + parent->name() + "'");
  }
  std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
  GameObject* object = owned.get();
  object->parent_ = parent;
  object->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
  (parent ? parent->children_ : roots_).push_back(owned.release());
  NotifyChildrenChanged(parent);
  objectCreated.Emit(object);
  return object;
}

GameObject* Scene::FindByName(std::string_view name) const { return FindByNameIn(roots_, name); }

GameObject* Scene::FindByPath(std::string_view path) const { return FindPath(roots_, path); }

std::vector<GameObject*>& Scene::SiblingsOf(const GameObject& object) {
  return object.parent_ ? object.parent_->children_ : roots_;
}

void Scene::Attach(GameObject& object, std::unique_ptr<Component> owned) {
  if (object.IsDestroyed()) {
    throw std::logic_error("cannot add a component to destroyed object '" + object.name() + "'");
  }
  Component& component = *owned;
  component.gameObject_ = &object;
  object.components_.push_back(owned.release());
  ++GameObject::structureVersion_;
  components_.push_back(&component);
  ++liveComponents_;
  // The component is linked and listed before Awake, so Awake can already use its object and start
  // routines. Awake runs even on an inactive object, while OnEnable waits for SyncEnabled to find
  // the component active.
  Invoke(component, "Awake", [&] { component.Awake(); });
  SyncEnabled(component);
}

bool Scene::SyncEnabled(Component& component) {
  const bool desired = component.isActiveAndEnabled();
  // Comes before the early return because Awake may start a routine and then disable its
  // component. No OnEnable has been sent at that point, so no OnDisable is due, yet the routine
  // must end.
  if (!desired) StopRoutines(component);
  if (desired == component.enableNotified_) return false;
  // Updated before the callback, so an OnEnable that disables its own component re-enters here,
  // sees a change and gets its OnDisable at once.
  component.enableNotified_ = desired;
  if (desired) {
    // One flag prevents a second entry in the queue when a component is toggled before its Start;
    // the other keeps Start from being queued again once it has run.
    if (!component.started_ && !component.startQueued_) {
      component.startQueued_ = true;
      pendingStarts_.push_back(&component);
    }
    Invoke(component, "OnEnable", [&] { component.OnEnable(); });
  } else {
    Invoke(component, "OnDisable", [&] { component.OnDisable(); });
  }
  return true;
}

// Updates flags for the whole subtree without running callbacks, so the first callback already
// sees the final state of each object in it.
void Scene::SetHierarchyFlags(GameObject& object, bool parentActive) {
  object.activeInHierarchy_ = parentActive && object.activeSelf_ && !object.IsDestroyed();
  for (GameObject* child : object.children_) SetHierarchyFlags(*child, object.activeInHierarchy_);
}

bool Scene::SyncSubtree(GameObject& object) {
  bool changed = false;
  ForEachSafely(object.components_, [&](Component& c) { changed |= SyncEnabled(c); });
  ForEachSafely(object.children_, [&](GameObject& child) { changed |= SyncSubtree(child); });
  return changed;
}

void Scene::RefreshActivation(GameObject& object) {
  const bool parentActive = !object.parent_ || object.parent_->activeInHierarchy_;
  SetHierarchyFlags(object, parentActive);
  // Callbacks may change the tree while we walk it; walk again until nothing is left to notify.
  while (SyncSubtree(object)) {
  }
}

void Scene::SetActive(GameObject& object, bool active) {
  if (object.IsDestroyed() || object.activeSelf_ == active) return;
  // Under an inactive parent only this object's own flag changes: activeInHierarchy_ stays false
  // and no component is notified.
  object.activeSelf_ = active;
  RefreshActivation(object);
}

void Scene::NotifyChildrenChanged(GameObject* parent) {
  if (!parent) return;
  ForEachSafely(parent->components_, [&](Component& c) { Invoke(c, "OnChildrenChanged", [&] { c.OnChildrenChanged(); }); });
}

void Scene::Reparent(GameObject& object, GameObject* parent, bool worldPositionStays) {
  if (object.IsDestroyed() || (parent && parent->IsDestroyed())) return;
  // Moving an object below itself or one of its descendants would make a cycle and leave the
  // recursive walks without an end.
  if (parent && parent->IsChildOf(&object)) return;
  GameObject* oldParent = object.parent_;
  if (oldParent == parent) return;
  // SiblingsOf picks the list through parent_, so the object must leave the old list before
  // parent_ changes and join the new one after.
  std::erase(SiblingsOf(object), &object);
  object.parent_ = parent;
  ++GameObject::structureVersion_;
  SiblingsOf(object).push_back(&object);
  ForEachSafely(object.components_, [&](Component& c) {
    Invoke(c, "OnParentChanged", [&] { c.OnParentChanged(oldParent, worldPositionStays); });
  });
  NotifyChildrenChanged(oldParent);
  NotifyChildrenChanged(parent);
  // Done last, so components hear about the new parent before any OnEnable or OnDisable that the
  // move causes.
  RefreshActivation(object);
}

void Scene::Reorder(GameObject& object, int index) {
  if (object.IsDestroyed()) return;
  auto& siblings = SiblingsOf(object);
  const auto it = std::find(siblings.begin(), siblings.end(), &object);
  if (it == siblings.end()) return;
  const int current = static_cast<int>(it - siblings.begin());
  const int target = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (target == current) return;
  // The target is the final position, counted after removal. Moving A to 2 in {A, B, C, D} gives
  // {B, C, D} and then {B, C, A, D}.
  siblings.erase(it);
  siblings.insert(siblings.begin() + target, &object);
  NotifyChildrenChanged(object.parent_);
}

namespace {

// Pre-order over a subtree. Only for marked (destroyed) subtrees, whose shape callbacks cannot change.
template <class F>
void ForSubtree(GameObject& object, F&& f) {
  f(object);
  for (GameObject* child : object.children()) ForSubtree(*child, f);
}

}  // namespace

void Scene::Release(Component& component) {
  component.KillHandles();
  component.subscriptions_.clear();
  --liveComponents_;
  // The pointer stays in components_ until FreeDestroyed, so index loops under way neither skip
  // nor repeat a component.
  componentsDirty_ = true;
}

void Scene::DestroyObject(GameObject& object) {
  if (object.IsDestroyed()) return;
  // Mark first: while the callbacks run, nothing can be added to or moved into this subtree.
  ForSubtree(object, [](GameObject& o) {
    o.destroyed_ = true;
    for (Component* c : o.components_) c->destroyed_ = true;
  });
  // From here each phase covers the whole subtree before the next begins: OnDisable, then
  // OnDestroy, then release. An OnDestroy callback can thus still use handles to other objects of
  // the subtree.
  SetHierarchyFlags(object, false);
  ForSubtree(object, [&](GameObject& o) {
    for (Component* c : o.components_) SyncEnabled(*c);
  });
  ForSubtree(object, [&](GameObject& o) {
    for (Component* c : o.components_) Invoke(*c, "OnDestroy", [c] { c->OnDestroy(); });
  });
  ForSubtree(object, [&](GameObject& o) {
    o.KillHandles();
    for (Component* c : o.components_) Release(*c);
  });
  GameObject* parent = object.parent_;
  // Unlinked from its siblings before being set aside, so the parent's destructor cannot delete it
  // as well.
  std::erase(SiblingsOf(object), &object);
  ++GameObject::structureVersion_;
  destroyed_.emplace_back(&object);  // frees its subtree and components with it
  NotifyChildrenChanged(parent);
}

void Scene::DestroyComponent(Component& component) {
  if (component.IsDestroyed()) return;
  component.destroyed_ = true;
  // With the destroyed flag set the wanted state is off, so this stops the component's routines
  // and sends OnDisable if it had been told it was enabled.
  SyncEnabled(component);
  Invoke(component, "OnDestroy", [&] { component.OnDestroy(); });
  Release(component);
  std::erase(component.gameObject_->components_, &component);
  ++GameObject::structureVersion_;
  destroyed_.emplace_back(&component);
}

void Scene::RunStarts() {
  // Index loop: a Start may enable further components, which start in this same step.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component& c = *pendingStarts_[i];
    // Cleared before the checks, so a component skipped here because it is disabled can be queued
    // again later.
    c.startQueued_ = false;
    // One disabled meanwhile is queued again by its next OnEnable.
    if (c.started_ || !c.enableNotified_) continue;
    // Set before the call, so a Start that throws is not tried again and the component still gets
    // its updates.
    c.started_ = true;
    Invoke(c, "Start", [&] { c.Start(); });
  }
  pendingStarts_.clear();
}

void Scene::RunUpdates() {
  // Components added during the loop are not started yet, so the size is fixed here.
  for (size_t i = 0, n = components_.size(); i < n; ++i) {
    Component& c = *components_[i];
    // A component destroyed earlier in this loop is still listed, but SyncEnabled has cleared its
    // enableNotified_, so it is passed over.
    if (c.started_ && c.enableNotified_) Invoke(c, "Update", [&] { c.Update(); });
  }
}

void Scene::RunLateUpdates() {
  for (size_t i = 0, n = components_.size(); i < n; ++i) {
    Component& c = *components_[i];
    if (c.started_ && c.enableNotified_) Invoke(c, "LateUpdate", [&] { c.LateUpdate(); });
  }
}

// Unlike the update loops this does not ask for started_, so an enabled component can get these
// callbacks before its Start.
template <class F>
void Scene::Broadcast(const char* callback, F&& call) {
  for (size_t i = 0, n = components_.size(); i < n; ++i) {
    Component& c = *components_[i];
    if (c.enableNotified_) Invoke(c, callback, [&] { call(c); });
  }
}

void Scene::BroadcastApplicationFocus(bool hasFocus) {
  Broadcast("OnApplicationFocus", [&](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void Scene::BroadcastApplicationPause(bool paused) {
  Broadcast("OnApplicationPause", [&](Component& c) { c.OnApplicationPause(paused); });
}

void Scene::BroadcastApplicationQuit() {
  Broadcast("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
}

void Scene::FreeDestroyed() {
  // Destructors may destroy more; loop until nothing is left.
  while (!destroyed_.empty() || componentsDirty_) {
    if (componentsDirty_) {
      // Runs before the deletion below because the test reads each component, which must still
      // exist.
      std::erase_if(components_, [](const Component* c) { return c->IsDestroyed(); });
      std::erase_if(pendingStarts_, [](const Component* c) { return c->IsDestroyed(); });
      componentsDirty_ = false;
    }
    // Swapping first means that destructors which destroy more append to destroyed_ and not to the
    // vector being cleared; the outer loop then picks those up.
    freeing_.swap(destroyed_);
    freeing_.clear();
  }
}

// DestroyObject takes the front object out of roots_, so the loop moves forward, and it also
// reaches new roots that OnDestroy callbacks create on the way.
void Scene::Clear() {
  while (!roots_.empty()) DestroyObject(*roots_.front());
  FreeDestroyed();
}

}  // namespace eng
