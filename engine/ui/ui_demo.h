#pragma once

// A demonstration dialog that exercises the UI: a scroll list of 40 rows with a scrollbar, a row
// of buttons, a toggle group, a slider, a dropdown and a text input, with a status line that
// reports what was used. It lays itself out for any screen (reference 1080 x 1920, match 0.5).

#include <vector>

#include "engine/core/object.h"

namespace eng {

class Button;
class Canvas;
class Dropdown;
class InputField;
class ScrollRect;
class Slider;
class Toggle;
class UiText;

struct UiDemo {
  GameObject* root = nullptr;  // the canvas object, "UiDemo"
  Canvas* canvas = nullptr;
  ScrollRect* list = nullptr;
  std::vector<Button*> rows;     // the 40 list rows
  std::vector<Button*> buttons;  // OK, Cancel, Reset
  std::vector<Toggle*> sizes;    // Small, Medium, Large
  Slider* slider = nullptr;
  UiText* sliderValue = nullptr;
  Dropdown* dropdown = nullptr;
  InputField* input = nullptr;
  UiText* status = nullptr;
};

// Builds the dialog as a root canvas with the given sorting order; makes an "EventSystem" object
// with an input module when there is no event system yet.
UiDemo BuildUiDemo(int sortingOrder = 100);

}  // namespace eng
