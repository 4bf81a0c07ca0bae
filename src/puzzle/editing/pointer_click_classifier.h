#pragma once

#include "engine/core/draw.h"
#include "src/foundation/game_settings.h"

namespace qm {

// Whether a press was a click or a drag: it is a drag (or, on release, a drop) once it lasted longer
// than maxSeconds or moved more than maxPixels horizontally plus vertically. The limits themselves
// still count as a click.
class PointerClickClassifier {
 public:
  static bool IsDragOrDrop(eng::Vec2 downPos, eng::Vec2 currentPos, double elapsedSeconds,
                           double maxPixels = GameSettings::CLICK_DEFINITION_MAX_PIXELS_DIFF_FOR_CLICK,
                           double maxSeconds = GameSettings::CLICK_DEFINITION_MAX_SECONDS_DIFF_FOR_CLICK);
};

}  // namespace qm
