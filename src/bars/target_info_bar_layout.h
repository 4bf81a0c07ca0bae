/*
 * Holds the proportions and pure functions that place the target bar's zones, size its chip and
 * word its labels. Callers create no object: they pass in heights, widths, a transform or a game,
 * and get back a value or a changed transform. The bar height is the root input from which the
 * chip's fonts, slot and padding follow, and their summed width is then capped when the chip's
 * root is placed.
 */
#pragma once

// Geometry of the target bar: the zones as fractions of the bar's width (each spans the full
// height) and the sizing rules of the target chip, whose text widths are estimated from the font
// size so that a refresh never waits for text layout.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/draw.h"
#include "src/foundation/game_modes.h"

namespace eng {
// Forward declarations are enough here, because these types appear in the signatures as pointers.
class Canvas;
class RectTransform;
}  // namespace eng

namespace qm {

class Game;

class TargetInfoBarLayout {
 public:
  // Despite the names, the zone values are fractions from 0 to 1. This zone and the level
  // expression zone (0.01 to 0.11) both use the left end, so showing the two together would
  // overlap them.
  static constexpr float GameListChipsZoneStartPercent = 0.0f;
  static constexpr float GameListChipsZoneEndPercent = 0.18f;
  static constexpr float CreatorTargetValuesZoneStartPercent = 0.19f;
  static constexpr float CreatorTargetValuesZoneEndPercent = 0.50f;
  static constexpr float CreatorTargetingModeZoneStartPercent = 0.53f;
  static constexpr float CreatorTargetingModeZoneEndPercent = 0.68f;
  static constexpr float AllowedNumbersZoneStartPercent = 0.69f;
  static constexpr float AllowedNumbersZoneEndPercent = 0.89f;
  static constexpr float RepresentationZoneStartPercent = 0.90f;
  static constexpr float RepresentationZoneEndPercent = 1.00f;
  static constexpr float LevelExpressionLeftPadPercent = 0.01f;
  static constexpr float LevelExpressionZoneWidthPercent = 0.10f;
  static constexpr float TargetZoneWidthPercent = 0.15f;
  static constexpr eng::Color WidgetZoneBackgroundColor{1, 1, 1, 0.5f};
  static constexpr eng::Color PlayerCaptionBackgroundColor{0, 0, 0, 0};

  // The least on-screen size of captions and the chip's neighbours, and its cap in bar heights.
  static constexpr float ReadableTextPixels = 18;
  static constexpr float ReadableTextMaxBarShare = 0.6f;

  // Above 1, so the current slot is higher than the bar: 46 in a bar of 40, which is 3 over on
  // each side when centred.
  static constexpr float TargetChipGroupHeightOverBar = 1.15f;
  // Relative to the current value's font, not to the bar.
  static constexpr float TargetChipNeighborFontScale = 0.32f;
  // Measured in the neighbour font's size, per side.
  static constexpr float TargetChipGroupPadEm = 0.25f;
  static constexpr int TargetChipSortingOrder = 40;
  // The estimated width of one character in font sizes. It drives both the slot width and
  // EstimateChipTextWidth, so changing it moves the whole chip.
  static constexpr float TargetChipDigitEmWidth = 0.62f;
  // Taken from each side, it leaves 1 - 2 * 0.12 = 0.76 of the slot, the same factor the font size
  // uses.
  static constexpr float TargetChipInnerPadFraction = 0.12f;
  // Centred, the widest chip runs from 0.315 to 0.685 of the bar and so ends before the allowed
  // numbers zone at 0.69. It does cover parts of the creator zones, but ShouldShowTargetChip is
  // false in Hexcreator mode.
  static constexpr float TargetChipMaxWidthFraction() { return 0.37f; }

  // The side strings already carry their blank or dots; an empty one means there is nothing to
  // show on that side.
  struct TargetChipSides {
    std::string Left;
    std::string Current;
    std::string Right;
  };

  static float BarHeightFromVirtualScreen(float virtualScreenHeight);
  static bool ShouldShowLevelExpression(FieldSessionMode mode) { return mode == FieldSessionMode::GeneratedPlay; }
  static std::string FormatLevelExpression(int32_t level) { return "L" + std::to_string(level); }

  static void ApplyLevelExpressionZoneAnchors(eng::RectTransform* rt);
  static void ApplyAllowedNumbersZoneAnchors(eng::RectTransform* rt);
  static void ApplyRepresentationZoneAnchors(eng::RectTransform* rt);
  static void ApplyCreatorTargetingModeZoneAnchors(eng::RectTransform* rt);
  static void ApplyCreatorTargetValuesZoneAnchors(eng::RectTransform* rt);
  static void ApplyGameListChipsZoneAnchors(eng::RectTransform* rt);

  // ---- target chip ----
  static float TargetChipFontSize(float barHeight);
  static float TargetChipNeighborFontSize(float barHeight);
  static float TargetChipCurrentSlotSize(float barHeight);
  // Counts below 1 are taken as 1, so the slot is never narrower than a square.
  static float TargetChipCurrentSlotWidth(float barHeight, int32_t digitCount);
  static float TargetChipCurrentSlotWidth(float barHeight, std::string_view currentText);
  static float TargetChipGroupPadX(float barHeight);
  static float TargetChipGroupContentWidth(float leftW, float slotWidth, float rightW, float padX);
  static float EstimateChipTextWidth(std::string_view text, float fontSize);
  static eng::Vec2 TargetChipLabelPadding(float zoneWidth, float zoneHeight);
  static void ApplyCenteredChipRoot(eng::RectTransform* rt, float contentWidthPx, float barWidthPx, float barHeight,
                                    float groupHeightPx);
  static void ApplyTargetChipFrontCanvas(eng::Canvas* canvas);
  static void ApplyTargetChipEllipse(eng::RectTransform* ringRt, eng::RectTransform* labelRt, float zoneWidth,
                                     float zoneHeight);
  static bool ShouldShowTargetChip(GameModeType gameMode, bool hasTarget);
  // The value in `format`'s notation (decimal without one); "" without a required value.
  static std::string FormatTargetChipLabel(bool hasRequiredTargetValue, int32_t value,
                                           std::string (*format)(int32_t) = nullptr);
  // Gives "" for a null game, an index out of range or a target without a required value.
  static std::string FormatTargetValueAt(const Game* game, int32_t index, std::string (*format)(int32_t) = nullptr);
  // The index is clamped into the target list, so one past the end shows the last target.
  static TargetChipSides BuildTargetChipSides(const Game* game, int32_t currentIndex,
                                              std::string (*format)(int32_t) = nullptr);
};

}  // namespace qm
