/*
 * Copies a UI subtree in two passes. The first creates the objects and components depth first and
 * records which copy belongs to which original. The second lets the copied components remap their
 * references, which has to wait for the full map because a reference may lead to an object visited
 * later.
 */
#include "engine/ui/ui_clone.h"

#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"

namespace eng {
namespace {

struct Copier {
  CloneMap map;
  std::vector<Component*> clones;

  void CloneComponent(const Component& original, GameObject& copy) {
    const auto* cloneable = dynamic_cast<const ICloneable*>(&original);
    if (!cloneable) {
      Log::Warning("CloneUiObject: a " + std::string(typeid(original).name()) + " on '" + original.name() +
                   "' cannot be copied; left out");
      return;
    }
    Component* clone = cloneable->CloneTo(copy);
    if (!clone) return;
    clone->SetEnabled(original.enabled());
    // A component that was left out has no entry, so references to it keep pointing at the
    // original.
    map.Add(&original, clone);
    clones.push_back(clone);
  }

  GameObject* Copy(const GameObject& original, GameObject* parent, bool root) {
    GameObject* copy = GameObject::Create(original.name(), parent);
    // Built inactive: callbacks wait until the copy is whole.
    copy->SetActive(root ? false : original.activeSelf());
    copy->layer = original.layer;
    map.Add(&original, copy);
    // The rect transform first, so components that need one find it.
    const RectTransform* rect = original.GetComponent<RectTransform>();
    if (rect && !rect->IsDestroyed()) CloneComponent(*rect, *copy);
    for (const Component* c : original.components()) {
      if (c != rect && !c->IsDestroyed()) CloneComponent(*c, *copy);
    }
    for (const GameObject* child : original.children()) Copy(*child, copy, false);
    return copy;
  }
};

}  // namespace

GameObject* CloneUiObject(const GameObject& original, GameObject* parent, CloneMap* map) {
  Copier copier;
  GameObject* copy = copier.Copy(original, parent, true);
  for (Component* clone : copier.clones) dynamic_cast<ICloneable*>(clone)->RemapReferences(copier.map);
  // Activation comes last, so callbacks that it triggers see remapped references. A copy of an
  // inactive object stays inactive.
  copy->SetActive(original.activeSelf());
  if (map) *map = std::move(copier.map);
  return copy;
}

}  // namespace eng
