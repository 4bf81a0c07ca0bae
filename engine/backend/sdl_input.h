#pragma once

// SDL events to the engine's raw input events.

#include <SDL_events.h>

#include <optional>

#include "engine/input/input_events.h"

namespace eng {

// KeyCode::None for keys the engine does not name.
KeyCode ToKeyCode(SDL_Keycode key);

// The input event for a mouse, wheel, key, text or touch event; none for everything else (window
// events included) and for mouse events SDL synthesises from touches, which arrive as touches.
// Touch positions are scaled to `screenWidth` x `screenHeight`.
std::optional<RawInputEvent> TranslateInput(const SDL_Event& event, int screenWidth, int screenHeight);

}  // namespace eng
