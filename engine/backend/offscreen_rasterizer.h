#pragma once

#include "engine/core/draw.h"

namespace eng {

// Draws `list` into `target`'s pixels (cleared to the list's colour first) with the software
// renderer, for render textures. False when the renderer cannot be made.
bool RasterizeOffscreen(const DrawList& list, Image& target);

}  // namespace eng
