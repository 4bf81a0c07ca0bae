#pragma once

// Applies the current palette to the toolkit's controls, and makes the shared sprites it draws
// with: one solid white pixel, filled circles and circle rings (cached per size for the process).

#include <memory>

#include "engine/core/draw.h"

namespace eng {
class Button;
class Dropdown;
class InputField;
class Selectable;
class Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace qm {

class KolvuUgUiStyles {
 public:
  static constexpr eng::Color FocusedInputBorder{0.75f, 0.88f, 1, 1};
  static constexpr eng::Color InputSelectionColor{0.35f, 0.55f, 0.95f, 0.45f};
  static constexpr float InputCaretBlinkRate = 0.85f;

  static void ApplyPanelBackground(eng::UiImage* image);
  static void ApplySolidFill(eng::UiImage* image, eng::Color colour);
  static std::shared_ptr<const eng::Sprite> SolidWhiteSprite();
  static std::shared_ptr<const eng::Sprite> GetFilledCircleSprite(int diameter);
  static std::shared_ptr<const eng::Sprite> GetCircleRingSprite(int diameter, int thickness);
  static void ApplyActionButton(eng::Button* button);
  // The selected state looks like the normal one; the focus ring shows keyboard focus instead.
  static void SuppressKeyboardSelectionTint(eng::Selectable* control);
  static void ApplyTitleLabel(eng::UiText* label);
  static void ApplyBodyLabel(eng::UiText* label);
  static void ApplyWarningLabel(eng::UiText* label);
  static void SetWordWrapping(eng::UiText* label, bool on);
  static void ApplyInputField(eng::InputField* input, eng::UiImage* border);
  static void WireInputFieldFocusBorder(eng::InputField* input, eng::UiImage* border);
  static void ApplyDropdown(eng::Dropdown* dropdown);
  // max(3, round(dpi scale x 1.5)), the caret width of text inputs.
  static int InputCaretWidth(float dpiScale);
};

}  // namespace qm
