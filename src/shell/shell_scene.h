#pragma once

// The game's one scene: the orthographic main camera and the root "Dispatcher" with the play screen
// ("GameController" with "PlayField", "ChoiceField", the focus lens and the firework), the upper
// menu and the menu, settings and account screens (those three inactive). The cell template and
// the puzzle's number rules are installed first. `addHigherComponents` runs before the dispatcher
// is added (which wires everything up), so the subsystems above the shell can put their screens'
// components on the named objects.

#include <functional>

namespace eng {
class GameObject;
}

namespace qm {

class DispatcherScript;

DispatcherScript* BuildShellScene(const std::function<void(eng::GameObject& root)>& addHigherComponents = {});

}  // namespace qm
