#pragma once

// The small decisions about how a cell is shown and whether it may be typed into: read-only cells,
// the state whose colours a cell is drawn with, the state of an ungrounded filled cell, and the
// target bullseye.

#include <memory>
#include <string_view>

#include "engine/core/draw.h"
#include "src/foundation/game_modes.h"
#include "src/foundation/hexa_state.h"

namespace eng {
class Sprite;
}

namespace qm {

class GameSettings;

class PlayFieldPresentation {
 public:
  static constexpr float TargetBullseyeLocalZ = -3.0f;
  static constexpr int TargetBullseyeSortingOrder = 250;
  static constexpr std::string_view TargetBullseyeResourcePath = "PlayField/target";
  static constexpr std::string_view TargetBullseyeResourcePathFallback = "PlayField/target_512x512";
  static constexpr eng::Color TargetBullseyeTint{1, 0, 1, 0.5f};

  static bool IsReadOnly(HexaState state, const GameSettings* settings, bool isPlayField,
                         bool isStrictConstructionLocked);
  static HexaState VisualStateForColors(HexaState state, const GameSettings* settings, bool isPlayField,
                                        bool isStrictConstructionLocked);
  // Error under the baseless-cell treatment Error on the play field; else SetAndUngrounded.
  static HexaState UngroundedFilledState(const GameSettings* settings, bool isPlayField);
  static bool ShouldShowTargetBullseye(HexaState state, const GameSettings* settings, bool isPlayField,
                                       GameModeType gameMode, bool hasRequiredTargetValue);
  static bool ShouldHideTargetNumber() { return false; }

  // The bullseye picture at its resource path, else at the fallback path; null when neither exists.
  static std::shared_ptr<eng::Sprite> LoadTargetBullseyeSprite();
  // The sprite at `path`, else the first of all sprites there; null when there is none.
  static std::shared_ptr<eng::Sprite> LoadSprite(std::string_view path);
};

}  // namespace qm
