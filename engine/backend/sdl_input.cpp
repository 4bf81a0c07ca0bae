/*
 * Turns one SDL event into at most one engine input event, keeping no state between calls.
 * TranslateInput picks the case by event type and fills a blank event made by Event or Touch, with
 * ToButton and ToKeyCode mapping SDL's numbers to the engine's. Buttons and keys the engine has no
 * number for, and mouse events SDL makes out of touches, come back as an empty optional, which the
 * caller can skip.
 */
#include "engine/backend/sdl_input.h"

#include <utility>

namespace eng {
namespace {

using Type = RawInputEvent::Type;

// SDL numbers printable keys by their ASCII code, as KeyCode does.
bool IsNamedAscii(SDL_Keycode key) {
  // The last two ranges leave out 'A' to 'Z' (65 to 90), since SDL names letter keys by their
  // lower-case codes. A key accepted here is cast straight to KeyCode, so widening a range needs a
  // KeyCode of the same value for each added key.
  return key == SDLK_BACKSPACE || key == SDLK_TAB || key == SDLK_RETURN || key == SDLK_ESCAPE ||
         key == SDLK_DELETE || (key >= SDLK_SPACE && key <= SDLK_AT) || (key >= SDLK_LEFTBRACKET && key <= SDLK_z);
}

// Keys outside the ASCII ranges, searched from top to bottom. One that is missing here too, such
// as F13, becomes KeyCode::None and TranslateInput drops its events.
constexpr std::pair<SDL_Keycode, KeyCode> kNamedKeys[] = {
    {SDLK_CLEAR, KeyCode::Clear},
    {SDLK_PAUSE, KeyCode::Pause},
    {SDLK_KP_0, KeyCode::Keypad0},
    {SDLK_KP_1, KeyCode::Keypad1},
    {SDLK_KP_2, KeyCode::Keypad2},
    {SDLK_KP_3, KeyCode::Keypad3},
    {SDLK_KP_4, KeyCode::Keypad4},
    {SDLK_KP_5, KeyCode::Keypad5},
    {SDLK_KP_6, KeyCode::Keypad6},
    {SDLK_KP_7, KeyCode::Keypad7},
    {SDLK_KP_8, KeyCode::Keypad8},
    {SDLK_KP_9, KeyCode::Keypad9},
    {SDLK_KP_PERIOD, KeyCode::KeypadPeriod},
    {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
    {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply},
    {SDLK_KP_MINUS, KeyCode::KeypadMinus},
    {SDLK_KP_PLUS, KeyCode::KeypadPlus},
    {SDLK_KP_ENTER, KeyCode::KeypadEnter},
    {SDLK_KP_EQUALS, KeyCode::KeypadEquals},
    {SDLK_UP, KeyCode::UpArrow},
    {SDLK_DOWN, KeyCode::DownArrow},
    {SDLK_RIGHT, KeyCode::RightArrow},
    {SDLK_LEFT, KeyCode::LeftArrow},
    {SDLK_INSERT, KeyCode::Insert},
    {SDLK_HOME, KeyCode::Home},
    {SDLK_END, KeyCode::End},
    {SDLK_PAGEUP, KeyCode::PageUp},
    {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_F1, KeyCode::F1},
    {SDLK_F2, KeyCode::F2},
    {SDLK_F3, KeyCode::F3},
    {SDLK_F4, KeyCode::F4},
    {SDLK_F5, KeyCode::F5},
    {SDLK_F6, KeyCode::F6},
    {SDLK_F7, KeyCode::F7},
    {SDLK_F8, KeyCode::F8},
    {SDLK_F9, KeyCode::F9},
    {SDLK_F10, KeyCode::F10},
    {SDLK_F11, KeyCode::F11},
    {SDLK_F12, KeyCode::F12},
    {SDLK_NUMLOCKCLEAR, KeyCode::Numlock},
    {SDLK_CAPSLOCK, KeyCode::CapsLock},
    {SDLK_SCROLLLOCK, KeyCode::ScrollLock},
    {SDLK_RSHIFT, KeyCode::RightShift},
    {SDLK_LSHIFT, KeyCode::LeftShift},
    {SDLK_RCTRL, KeyCode::RightControl},
    {SDLK_LCTRL, KeyCode::LeftControl},
    {SDLK_RALT, KeyCode::RightAlt},
    {SDLK_LALT, KeyCode::LeftAlt},
};

// SDL counts buttons 1 left, 2 middle, 3 right; the engine 0 left, 1 right, 2 middle.
std::optional<int> ToButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // Side buttons, such as SDL_BUTTON_X1, have no engine number, so their presses and releases
    // are dropped.
    default: return std::nullopt;
  }
}

RawInputEvent Event(Type type) {
  RawInputEvent out;
  out.type = type;
  return out;
}

RawInputEvent Touch(Type type, const SDL_TouchFingerEvent& finger, int width, int height) {
  RawInputEvent out = Event(type);
  out.fingerId = static_cast<long>(finger.fingerId);
  // SDL gives finger positions as fractions of the window, so x 0.25 on a 200 pixel wide screen
  // becomes 50.
  out.x = finger.x * static_cast<float>(width);
  out.y = finger.y * static_cast<float>(height);
  return out;
}

}  // namespace

KeyCode ToKeyCode(SDL_Keycode key) {
  if (IsNamedAscii(key)) return static_cast<KeyCode>(key);
  for (const auto& [sdl, code] : kNamedKeys) {
    if (sdl == key) return code;
  }
  return KeyCode::None;
}

std::optional<RawInputEvent> TranslateInput(const SDL_Event& event, int screenWidth, int screenHeight) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = event.button;
      const auto button = ToButton(b.button);
      // Must come before `*button` is read below, as the optional is empty for unmapped buttons.
      if (b.which == SDL_TOUCH_MOUSEID || !button) return std::nullopt;
      RawInputEvent out = Event(event.type == SDL_MOUSEBUTTONDOWN ? Type::MouseDown : Type::MouseUp);
      out.button = *button;
      out.x = static_cast<float>(b.x);
      out.y = static_cast<float>(b.y);
      return out;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      RawInputEvent out = Event(Type::MouseMove);
      out.x = static_cast<float>(event.motion.x);
      out.y = static_cast<float>(event.motion.y);
      return out;
    }
    case SDL_MOUSEWHEEL: {
      const SDL_MouseWheelEvent& w = event.wheel;
      if (w.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      // With flipped (natural) scrolling SDL reports the opposite signs; negating turns -1.5 back
      // into 1.5, so up stays positive.
      const float sign = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      RawInputEvent out = Event(Type::Wheel);
      out.x = static_cast<float>(w.mouseX);
      out.y = static_cast<float>(w.mouseY);
      // The precise fields keep fractions of a notch that the integer x and y would lose.
      out.wheelX = sign * w.preciseX;
      out.wheelY = sign * w.preciseY;
      return out;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode key = ToKeyCode(event.key.keysym.sym);
      if (key == KeyCode::None) return std::nullopt;
      RawInputEvent out = Event(event.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp);
      out.key = key;
      // Auto-repeat is passed on as a flag, not filtered, so a receiver that wants only first
      // presses must test it.
      out.repeat = event.key.repeat != 0;
      return out;
    }
    case SDL_TEXTINPUT: {
      RawInputEvent out = Event(Type::Text);
      out.text = event.text.text;
      return out;
    }
    case SDL_FINGERDOWN: return Touch(Type::TouchDown, event.tfinger, screenWidth, screenHeight);
    case SDL_FINGERMOTION: return Touch(Type::TouchMove, event.tfinger, screenWidth, screenHeight);
    case SDL_FINGERUP: return Touch(Type::TouchUp, event.tfinger, screenWidth, screenHeight);
    default: return std::nullopt;
  }
}

}  // namespace eng
