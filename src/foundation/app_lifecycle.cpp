/*
 * Ends the application by passing the request to the engine.
 */
#include "src/foundation/app_lifecycle.h"

#include "engine/platform/application.h"

namespace qm {

void AppLifecycle::Quit() { eng::Application::Quit(); }

}  // namespace qm
