/*
 * Looks up a descendant by name and answers null for a null parent.
 */
#include "src/foundation/hierarchy_util.h"

namespace qm {

eng::GameObject* HierarchyUtil::FindByNameInHierarchy(const eng::GameObject* parent, std::string_view name) {
  return parent ? parent->FindDescendant(name) : nullptr;
}

}  // namespace qm
