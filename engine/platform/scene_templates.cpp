/*
 * Keeps one process-wide table from template name to factory; whatever Register stores,
 * Instantiate can run until Clear empties the table.
 */
#include "engine/platform/scene_templates.h"

#include <map>

namespace eng {
namespace {
// Built on first use, so registering from another file's static initialiser works too.
std::map<std::string, TemplateFactory, std::less<>>& Registry() {
  static std::map<std::string, TemplateFactory, std::less<>> registry;
  return registry;
}
}  // namespace

void SceneTemplates::Register(std::string name, TemplateFactory factory) {
  Registry().insert_or_assign(std::move(name), std::move(factory));
}

bool SceneTemplates::Has(std::string_view name) { return Registry().find(name) != Registry().end(); }

GameObject* SceneTemplates::Instantiate(std::string_view name, GameObject* parent) {
  const auto it = Registry().find(name);
  // An empty factory counts as missing here, though Has still reports its name; calling it would
  // throw std::bad_function_call.
  if (it == Registry().end() || !it->second) return nullptr;
  // A copy, so a factory may register templates while it runs.
  const TemplateFactory factory = it->second;
  return factory(parent);
}

void SceneTemplates::Clear() { Registry().clear(); }

}  // namespace eng
