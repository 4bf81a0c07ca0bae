#pragma once

// How the play screen turns a click into the frame's user event: the keypad's hit area wins, then
// the play field's cell borders, else nothing. The play screen and the editing tests share it.

#include "engine/core/draw.h"
#include "src/puzzle/editing/user_event.h"

namespace qm {

class FieldScript;

// World rectangle in which a click belongs to the keypad; borders included.
struct KeypadHitArea {
  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;
};

// `world` is the press position in world units, `layout` the same position with the play field's
// pan and zoom undone. A click on the play field raises an event also where no cell stands; one on
// the keypad only when it hits a key.
void RoutePlayScreenClick(UserEvent& event, eng::Vec2 world, eng::Vec2 layout, const FieldScript& playField,
                          const FieldScript& keypad, const KeypadHitArea& keypadHitArea);

}  // namespace qm
