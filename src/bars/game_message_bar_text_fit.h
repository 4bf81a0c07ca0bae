#pragma once

// The font rules the play-screen bars and the upper menu's tooltips share: the auto-size range of
// one-line texts, the fixed minimum they fall back to, the horizontal-scroll test and the styles
// of captions, codes and dropdown rows. Sizes are canvas units at the 1080 x 1920 reference;
// "scaled n" is MobileUiFontScale::ScaledTmpFontSize(n). Every style does nothing for a null label.

#include "engine/text/text_layout.h"
#include "engine/ui/ui_text.h"

namespace qm {

class GameMessageBarTextFit {
 public:
  static constexpr float FontSizeMaxBase = 22;
  static constexpr float FontSizeMinBase = 16;
  static constexpr float RepresentationCodeFontSizeBase = 16;
  static constexpr float LevelExpressionFontSizeMin = 8;
  static constexpr float MessageZoneWidthPercent = 0.75f;
  static constexpr float ProgressZoneStartPercent = 0.75f;
  static constexpr float ProgressZoneEndPercent = 1.0f;
  static constexpr float EdgeZoneWidthPercent = 0.1f;
  static constexpr float ScrollStepNormalized = 0.25f;
  static constexpr float RepresentationDropdownMinWidth = 108;
  static constexpr float AverageRepresentationGlyphWidthEm = 0.55f;
  static constexpr float RepresentationTooltipWidth = 280;
  static constexpr float RepresentationTooltipWidthFraction = 0.55f;
  static constexpr float RepresentationDropdownItemVerticalPadding = 4;
  static constexpr float InfoTooltipVisibleSeconds = 4;

  struct Alignment {
    eng::HorizontalAlignment horizontal = eng::HorizontalAlignment::Left;
    eng::VerticalAlignment vertical = eng::VerticalAlignment::Middle;
  };

  // The default font when the label has none, the theme's button-text colour, midline-left, no
  // wrapping, text allowed past the rectangle.
  static void ApplyBaseTextStyle(eng::UiText* label);
  // Auto-sizing between scaled 16 and scaled 22.
  static void ApplyAutoSizeRange(eng::UiText* label);
  // Fixed at scaled 16.
  static void LockToMinFontSize(eng::UiText* label);
  static float ScaledFontSizeMax();
  static float ScaledFontSizeMin();
  static bool NeedsHorizontalScroll(float preferredWidth, float viewportWidth, float epsilon);
  static float RepresentationCodeFontSize();
  static float RepresentationTooltipFontSize();
  static float RepresentationTooltipMaxWidth(float appWidth);
  static float CaptionFontSizeForControlHeight(float preferredFontSize, float controlHeight);
  static void ApplyRepresentationCaptionStyle(eng::UiText* label, Alignment alignment, float fontSize);
  static void ApplyLevelExpressionStyle(eng::UiText* label, Alignment alignment, float preferredFontSize);
  static void ApplyRepresentationCodeStyle(eng::UiText* label, Alignment alignment, float fontSize,
                                           eng::UiText::OverflowMode overflowMode);
  static void ApplyRepresentationDropdownItemStyle(eng::UiText* label, Alignment alignment, float fontSize);
  static float RepresentationDropdownItemHeight(float fontSize);
};

}  // namespace qm
