#pragma once

// The game's one scene: the orthographic main camera and the root "Dispatcher" with the play screen
// ("GameController" with "PlayField", "ChoiceField", the focus lens and the firework), the upper
// menu and the menu, settings and account screens (those three inactive). The upper menu's and
// the account screen's components come from their subsystems' seams, so those must be installed
// first (with the puzzle's number rules); the dispatcher is added last and wires everything up.

namespace qm {

class DispatcherScript;

DispatcherScript* BuildShellScene();

}  // namespace qm
