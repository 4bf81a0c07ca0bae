#pragma once

// A few builders for the shell's plain screens: a scaled screen-space canvas, stretched panels,
// labels and buttons in one look (dark panel, light rounded buttons, large legible type).

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "engine/ui/rect_transform.h"

namespace eng {
class Button;
class Canvas;
class UiImage;
class UiText;
}  // namespace eng

namespace qm::plain_ui {

inline constexpr eng::Color PanelColor{0.10f, 0.14f, 0.22f, 1};
inline constexpr eng::Color BarColor{0.13f, 0.19f, 0.30f, 1};
inline constexpr eng::Color ButtonColor{0.17f, 0.33f, 0.60f, 1};
inline constexpr eng::Color ButtonLabelColor{1, 1, 1, 1};
// Dark text on light bars.
inline constexpr eng::Color ButtonTextColor{0.12f, 0.12f, 0.14f, 1};
inline constexpr eng::Color TextColor{0.95f, 0.95f, 0.97f, 1};
// Button height in canvas units of the 1080 x 1920 reference: about 64 dp on a phone.
inline constexpr float ButtonHeight = 150;
// The dialog toolkit's button and body font sizes on the current screen, scaled from its density.
float ButtonFontSize();
float BodyFontSize();

// Canvas, scaler (1080 x 1920, match 0.5) and ray caster on `go`, which becomes a UI object.
eng::RectTransform* EnsureScreenCanvas(eng::GameObject* go, int sortingOrder);
// A child anchored from (xMin, yMin) to (xMax, yMax) of its parent, with zero offsets.
eng::RectTransform* Area(std::string name, eng::Component* parent, eng::Vec2 anchorMin, eng::Vec2 anchorMax);
eng::UiImage* Fill(eng::RectTransform* r, eng::Color color, bool rounded = false);
// Without a size, at BodyFontSize().
eng::UiText* Label(eng::RectTransform* r, std::string_view text, eng::Color color, std::optional<float> size = {});
// A rounded button with a centred label at ButtonFontSize(); its label is the child "Text".
eng::Button* MakeButton(eng::RectTransform* r, std::string_view text);
void SetButtonText(eng::Button* button, std::string_view text);

}  // namespace qm::plain_ui
