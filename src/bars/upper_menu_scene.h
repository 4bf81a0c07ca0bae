#pragma once

// What the scene holds for the upper menu: the canvas on "UpperMenuController", the bar
// "UpperPanel" above the play-screen bars, the menu, settings and account buttons with their
// pictures, the "LevelInfo" label, the menu button's binding and the ten pictures of the component.

namespace eng {
class GameObject;
}

namespace qm {

class UpperMenuControllerScript;

class UpperMenuScene {
 public:
  static constexpr int CanvasSortingOrder = 30;
  // The bar lies over the screen's top strip, from the awards bar's top edge up.
  static float PanelFromY();

  // Builds the objects under `upperMenu` and adds the component with its pictures assigned.
  static UpperMenuControllerScript* Build(eng::GameObject& upperMenu);
};

}  // namespace qm
