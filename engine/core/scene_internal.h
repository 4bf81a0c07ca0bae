#pragma once

// Shared by the scene, routine and engine sources; not part of the public API.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace eng {

namespace detail {

// One routine started on a host, with the routines it awaits chained below its root.
struct RoutineTask {
  Component* host = nullptr;
  RoutineCoro root;
  bool running = false;        // one of its frames is executing; stopping is deferred
  bool stopRequested = false;
  bool done = false;
};

// "what() text" of the exception being handled.
std::string CurrentExceptionText();

}  // namespace detail

struct Scene::Routines {
  std::vector<std::shared_ptr<detail::RoutineTask>> tasks;  // start order
};

}  // namespace eng
