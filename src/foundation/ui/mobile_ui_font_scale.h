#pragma once

// Font sizes of the dialog toolkit, from the screen density and the width of the layout column.

#include <functional>
#include <optional>

#include "engine/core/draw.h"

namespace eng {
class Button;
class UiText;
}  // namespace eng

namespace qm {

struct DialogLayoutMetrics;

class MobileUiFontScale {
 public:
  static constexpr float MenuButtonBaseFontSize = 22;
  // No scaled font grows beyond this.
  static constexpr float MaxFontSize = 56;
  // Bounds of the button font size for the column (22 x 1.35 .. 56).
  static constexpr float MinColumnButtonFontSize = 29.7f;
  // Control-height fonts: 0.32 of the height, never below 16.5.
  static constexpr float ControlHeightFontRatio = 0.32f;
  static constexpr float MinControlHeightFontSize = 16.5f;
  // The body font size of the classic style, used until a style provider says otherwise.
  static constexpr float DefaultStyleBodyFontSize = 22;

  // min(baseSize x density scale, 56); a base size not above 0 means the current style's body size.
  static float ScaledTmpFontSize(float baseSize);
  // 22 x the column scale, within 29.7 .. 56; a width or height not above 0 means the current screen.
  static float ScaledTmpFontSizeForVirtualScreen(float minimalYXRatioPercent, float physicalWidth,
                                                 float physicalHeight);
  // A font that fits a control of that height on the current screen.
  static float FontSizeFromControlHeight(float controlHeight);

  // Fixes a label at ScaledTmpFontSize(baseFontSize), automatic sizing off, and colours it when a
  // colour is given. Nothing for a null label. (A label without a font uses the default font.)
  static void ApplyTmpLabel(eng::UiText* label, float baseFontSize, std::optional<eng::Color> colour);

  // The same with the metrics' body font size as the size (it is scaled already).
  static void ApplyTmpLabel(eng::UiText* label, const DialogLayoutMetrics& metrics, std::optional<eng::Color> colour);
  // The action-button style, the first label's font fixed at the metrics' button font size and the
  // layout height at the button height. Without metrics: those of the current screen.
  static void ApplyMenuActionButton(eng::Button* button);
  static void ApplyMenuActionButton(eng::Button* button, const DialogLayoutMetrics& metrics);
  // Body font plus spacing, rounded up.
  static float ScaledDropdownItemHeight(const DialogLayoutMetrics& metrics);

  // Where ScaledTmpFontSize reads the current style's body font size; the style provider installs
  // itself here. Null restores the classic size.
  static void SetStyleBodyFontSizeSource(std::function<float()> source);
};

}  // namespace qm
