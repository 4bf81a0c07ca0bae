#pragma once

namespace qm {

struct AppOptions;

// Builds the game's scene in the current engine, before the first frame. Until the game provides
// its scene the screen shows the plain background.
void BuildScene(const AppOptions& options);

}  // namespace qm
