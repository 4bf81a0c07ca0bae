#pragma once

// The settings screen, so far a toolkit page with its title, the game level with minus and plus
// buttons, and Back (or Escape), which saves the settings and returns to the play screen. A changed
// level takes effect with the next new game.

#include "engine/core/object.h"

namespace eng {
class Button;
class UiText;
}  // namespace eng

namespace qm {

class DispatcherScript;

class SettingsControllerScript final : public eng::Component {
 public:
  static constexpr int CanvasSortingOrder = 100;

  void Init(DispatcherScript& disp);
  void ApplyLocalizedLabels();
  // Moves the level by `delta` within the allowed levels.
  void ChangeLevel(int delta);
  void Back();

 private:
  DispatcherScript* disp = nullptr;
  eng::UiText* title = nullptr;
  eng::UiText* levelLabel = nullptr;
  eng::Button* backButton = nullptr;
};

}  // namespace qm
