#pragma once

// Copying a UI subtree (the dropdown clones its template this way). UI components copy their
// settings; references to objects and components inside the copied subtree point at the copies,
// references outside it stay. Listeners connected to events are not copied.

#include <string>
#include <unordered_map>

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace eng {

class CloneMap {
 public:
  void Add(const Object* original, Object* clone) { map_[original] = clone; }
  // The copy of `original`, or `original` itself when it lies outside the copied subtree.
  template <class T>
  T* Find(T* original) const {
    const auto it = map_.find(original);
    return it == map_.end() ? original : static_cast<T*>(it->second);
  }
  template <class T>
  void Remap(Handle<T>& handle) const {
    if (T* target = handle.get()) handle = Find(target);
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

// Implemented by the UI components that can be copied.
class ICloneable {
 public:
  virtual ~ICloneable() = default;
  // Adds a component with this one's settings to `target`; null leaves it out of the copy.
  virtual Component* CloneTo(GameObject& target) const = 0;
  virtual void RemapReferences(const CloneMap& /*map*/) {}
};

// A copy of `original` and its subtree as the last child of `parent`, with the same names, active
// flags and layers. Components that cannot be copied are left out with a warning. Callbacks of the
// copies run once the copy is complete. `map`, when given, receives original -> copy.
GameObject* CloneUiObject(const GameObject& original, GameObject* parent, CloneMap* map = nullptr);

}  // namespace eng
