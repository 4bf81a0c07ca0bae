#pragma once

#include <string_view>

#include "engine/core/object.h"

namespace qm {

class HierarchyUtil {
 public:
  // The first object named exactly `name` below `parent` (never `parent` itself), depth first in
  // child order, each child tested before its own children; inactive objects count. Null when none,
  // or when `parent` is null.
  static eng::GameObject* FindByNameInHierarchy(const eng::GameObject* parent, std::string_view name);
};

}  // namespace qm
