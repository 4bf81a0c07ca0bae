/*
 * Feeds hand-built SDL events to the translation and checks the engine events that come back. No
 * window or SDL start-up is needed, because the functions under test read only their arguments and
 * constant tables. Each event is zero-filled first, so fields a test leaves alone have known
 * values, and results are tested for presence before they are dereferenced.
 */
#include "engine/backend/sdl_input.h"

#include <gtest/gtest.h>

#include <cstring>

namespace eng {
namespace {

using Type = RawInputEvent::Type;

TEST(ToKeyCode, MapsPrintableAndNamedKeys) {
  // Covers both routes through ToKeyCode: the direct ASCII cast and the table. The last three must
  // give None: Menu and F13 are in neither, and 'A' (65) falls in the gap between '@' and '['.
  const std::pair<SDL_Keycode, KeyCode> cases[] = {
      {SDLK_a, KeyCode::A},           {SDLK_z, KeyCode::Z},          {SDLK_0, KeyCode::Alpha0},
      {SDLK_9, KeyCode::Alpha9},      {SDLK_SPACE, KeyCode::Space},  {SDLK_RETURN, KeyCode::Return},
      {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_TAB, KeyCode::Tab},      {SDLK_BACKSPACE, KeyCode::Backspace},
      {SDLK_DELETE, KeyCode::Delete}, {SDLK_MINUS, KeyCode::Minus},  {SDLK_BACKQUOTE, KeyCode::BackQuote},
      {SDLK_KP_0, KeyCode::Keypad0},  {SDLK_KP_9, KeyCode::Keypad9}, {SDLK_KP_ENTER, KeyCode::KeypadEnter},
      {SDLK_UP, KeyCode::UpArrow},    {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_PAGEDOWN, KeyCode::PageDown},
      {SDLK_F1, KeyCode::F1},         {SDLK_F12, KeyCode::F12},      {SDLK_LSHIFT, KeyCode::LeftShift},
      {SDLK_RALT, KeyCode::RightAlt}, {SDLK_MENU, KeyCode::None},    {SDLK_F13, KeyCode::None},
      {'A', KeyCode::None},
  };
  for (const auto& [sdl, expected] : cases) EXPECT_EQ(ToKeyCode(sdl), expected) << sdl;
}

// `which` defaults to 0, an ordinary mouse; passing SDL_TOUCH_MOUSEID marks the event as made from
// a touch. The position 12, 34 must come back unscaled.
SDL_Event Button(Uint32 type, Uint8 button, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = 12;
  e.button.y = 34;
  return e;
}

TEST(TranslateInput, MouseButtonsAndMotion) {
  auto down = TranslateInput(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), 100, 100);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, Type::MouseDown);
  // SDL's right button is 3 and its middle is 2; the engine swaps their order to 1 and 2.
  EXPECT_EQ(down->button, 1);
  EXPECT_EQ(down->x, 12);
  EXPECT_EQ(down->y, 34);
  auto up = TranslateInput(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE), 100, 100);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->type, Type::MouseUp);
  EXPECT_EQ(up->button, 2);
  EXPECT_FALSE(TranslateInput(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), 100, 100));
  // Mouse events SDL makes from touches would count every tap twice.
  EXPECT_FALSE(TranslateInput(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), 100, 100));

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 5;
  move.motion.y = 6;
  auto moved = TranslateInput(move, 100, 100);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->type, Type::MouseMove);
  EXPECT_EQ(moved->x, 5);
  EXPECT_EQ(moved->y, 6);
}

TEST(TranslateInput, WheelUpIsPositiveEvenWhenFlipped) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Only the precise field is set, so the test would fail if the integer `y` were read.
  wheel.wheel.preciseY = -1.5f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  wheel.wheel.mouseX = 7;
  auto out = TranslateInput(wheel, 100, 100);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->type, Type::Wheel);
  EXPECT_EQ(out->wheelY, 1.5f);
  EXPECT_EQ(out->x, 7);
}

TEST(TranslateInput, KeysTextAndTouches) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.repeat = 1;
  auto down = TranslateInput(key, 100, 100);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, Type::KeyDown);
  EXPECT_EQ(down->key, KeyCode::Escape);
  EXPECT_TRUE(down->repeat);
  // The same key-down with an unmapped key yields no event, rather than one carrying
  // KeyCode::None.
  key.key.keysym.sym = SDLK_MENU;
  EXPECT_FALSE(TranslateInput(key, 100, 100));

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "é");
  auto typed = TranslateInput(text, 100, 100);
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->type, Type::Text);
  EXPECT_EQ(typed->text, "é");

  SDL_Event finger{};
  finger.type = SDL_FINGERMOTION;
  finger.tfinger.fingerId = 3;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.5f;
  auto touch = TranslateInput(finger, 200, 400);
  ASSERT_TRUE(touch);
  EXPECT_EQ(touch->type, Type::TouchMove);
  EXPECT_EQ(touch->fingerId, 3);
  // 0.25 of 200 and 0.5 of 400; the unequal sides would expose a swapped width and height.
  EXPECT_EQ(touch->x, 50);
  EXPECT_EQ(touch->y, 200);

  SDL_Event window{};
  window.type = SDL_WINDOWEVENT;
  EXPECT_FALSE(TranslateInput(window, 100, 100));
}

}  // namespace
}  // namespace eng
