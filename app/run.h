#pragma once

#include "app/options.h"

namespace qm {

// Runs the program: the engine, the backend, the scene and the frame loop, then the screenshot.
// Returns the process exit code (1 when the backend cannot start or the screenshot cannot be
// written).
int Run(const AppOptions& options);

}  // namespace qm
