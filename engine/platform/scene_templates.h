#pragma once

// Scene templates: named factories that build an object tree (the square cell and the like), as
// the stand-in for prefabs loaded by resource path.

#include <functional>
#include <string>
#include <string_view>

namespace eng {

class GameObject;

// Builds a fresh instance under `parent` (a root when null) and returns its top object.
using TemplateFactory = std::function<GameObject*(GameObject* parent)>;

class SceneTemplates {
 public:
  // Registers or replaces the template `name`.
  static void Register(std::string name, TemplateFactory factory);
  static bool Has(std::string_view name);
  // A new instance of `name`; null when no such template is registered.
  static GameObject* Instantiate(std::string_view name, GameObject* parent = nullptr);
  // Forgets every template (for tests).
  static void Clear();
};

}  // namespace eng
