/*
 * Turns the bar's size and a game's targets into anchors, pixel sizes and short strings for the
 * target bar. Zones are stretched between two fractions of the parent's width, so they follow a
 * resize by themselves. The chip starts from the bar height: slot and font sizes come from it,
 * text widths are estimated from the font size, and the sum goes to the chip's root. The chip's
 * texts come from BuildTargetChipSides, which asks FormatTargetValueAt for the current target and
 * its neighbours. No state is kept between calls, and a null transform or canvas is skipped.
 */
#include "src/bars/target_info_bar_layout.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/text_util.h"
#include "src/puzzle/record/game.h"

namespace qm {

namespace {

// Anchors are fractions of the parent, so a zone from 0.69 to 0.89 in a bar 540 wide runs from
// 372.6 to 480.6.
void ApplyZone(eng::RectTransform* rt, float from, float to) {
  if (!rt) return;
  rt->SetAnchorMin({from, 0});
  rt->SetAnchorMax({to, 1});
  // Offsets are measured from the anchors; a leftover value would push the zone's edges off its
  // fractions.
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
}

}  // namespace

float TargetInfoBarLayout::BarHeightFromVirtualScreen(float virtualScreenHeight) {
  // These two settings run from 0 to 100, unlike the zone fractions, hence the division. The floor
  // of 1 keeps the sizes derived from the height above zero when the screen has no height yet.
  return std::max((GameSettings::TargetInfoBarToYPercent - GameSettings::TargetInfoBarFromYPercent) *
                      virtualScreenHeight / 100,
                  1.0f);
}

void TargetInfoBarLayout::ApplyLevelExpressionZoneAnchors(eng::RectTransform* rt) {
  // This zone is stored as a pad and a width, so its end is their sum: 0.01 + 0.10 = 0.11.
  ApplyZone(rt, LevelExpressionLeftPadPercent, LevelExpressionLeftPadPercent + LevelExpressionZoneWidthPercent);
}
void TargetInfoBarLayout::ApplyAllowedNumbersZoneAnchors(eng::RectTransform* rt) {
  ApplyZone(rt, AllowedNumbersZoneStartPercent, AllowedNumbersZoneEndPercent);
}
void TargetInfoBarLayout::ApplyRepresentationZoneAnchors(eng::RectTransform* rt) {
  ApplyZone(rt, RepresentationZoneStartPercent, RepresentationZoneEndPercent);
}
void TargetInfoBarLayout::ApplyCreatorTargetingModeZoneAnchors(eng::RectTransform* rt) {
  ApplyZone(rt, CreatorTargetingModeZoneStartPercent, CreatorTargetingModeZoneEndPercent);
}
void TargetInfoBarLayout::ApplyCreatorTargetValuesZoneAnchors(eng::RectTransform* rt) {
  ApplyZone(rt, CreatorTargetValuesZoneStartPercent, CreatorTargetValuesZoneEndPercent);
}
void TargetInfoBarLayout::ApplyGameListChipsZoneAnchors(eng::RectTransform* rt) {
  ApplyZone(rt, GameListChipsZoneStartPercent, GameListChipsZoneEndPercent);
}

float TargetInfoBarLayout::TargetChipFontSize(float barHeight) {
  // The font takes 0.76 of the slot: a bar of 40 gives 40 * 1.15 * 0.76 = 34.96. The outer floor
  // matters for tiny bars, where 1 * 1.15 * 0.76 would be 0.874.
  return std::max(std::max(barHeight, 1.0f) * TargetChipGroupHeightOverBar * 0.76f, 1.0f);
}

float TargetInfoBarLayout::TargetChipNeighborFontSize(float barHeight) {
  // A bar of 40 gives 34.96 * 0.32, about 11.2; a bar of 10 would give about 2.8 and is raised to
  // 8.
  return std::max(TargetChipFontSize(barHeight) * TargetChipNeighborFontScale, 8.0f);
}

float TargetInfoBarLayout::TargetChipCurrentSlotSize(float barHeight) {
  return std::max(barHeight, 1.0f) * TargetChipGroupHeightOverBar;
}

float TargetInfoBarLayout::TargetChipCurrentSlotWidth(float barHeight, int32_t digitCount) {
  // Dividing by 0.76 undoes the factor in TargetChipFontSize, so the text part is slot size * 0.62
  // * digits. One digit stays below the square slot; two make it 1.24 times as wide. The literal
  // here and the one in the font size have to change together.
  return std::max(TargetChipCurrentSlotSize(barHeight),
                  TargetChipFontSize(barHeight) * TargetChipDigitEmWidth * static_cast<float>(std::max(digitCount, 1)) /
                      0.76f);
}

float TargetInfoBarLayout::TargetChipCurrentSlotWidth(float barHeight, std::string_view currentText) {
  // The length comes from Utf16Length and not from the view's size in bytes; an empty text gives
  // 0, which the other overload counts as one digit.
  return TargetChipCurrentSlotWidth(barHeight, static_cast<int32_t>(Utf16Length(currentText)));
}

float TargetInfoBarLayout::TargetChipGroupPadX(float barHeight) {
  // The floor of 8 wins until the neighbour font exceeds 32, which takes a bar higher than about
  // 114.
  return std::max(TargetChipNeighborFontSize(barHeight) * TargetChipGroupPadEm, 8.0f);
}

float TargetInfoBarLayout::TargetChipGroupContentWidth(float leftW, float slotWidth, float rightW, float padX) {
  // A negative width counts as nothing instead of eating into the others: 8 + 10 + 46 + 0 + 8 = 72
  // for a right side of -5.
  const auto pos = [](float v) { return std::max(v, 0.0f); };
  return pos(padX) + pos(leftW) + pos(slotWidth) + pos(rightW) + pos(padX);
}

float TargetInfoBarLayout::EstimateChipTextWidth(std::string_view text, float fontSize) {
  if (text.empty()) return 0;
  // The dots of an ellipsis count like digits: "...12" at size 20 is 5 * 0.62 * 20 = 62.
  return fontSize * TargetChipDigitEmWidth * static_cast<float>(Utf16Length(text));
}

eng::Vec2 TargetInfoBarLayout::TargetChipLabelPadding(float zoneWidth, float zoneHeight) {
  // A zone of 100 by 10 gets 12 at the sides and 2 above and below, since 1.2 is under the
  // vertical floor.
  return {std::max(zoneWidth * TargetChipInnerPadFraction, 4.0f), std::max(zoneHeight * TargetChipInnerPadFraction, 2.0f)};
}

void TargetInfoBarLayout::ApplyCenteredChipRoot(eng::RectTransform* rt, float contentWidthPx, float barWidthPx,
                                                float /*barHeight*/, float groupHeightPx) {
  if (!rt) return;
  rt->SetAnchorMin({0.5f, 0.5f});
  rt->SetAnchorMax({0.5f, 0.5f});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition({0, 0});
  // With both anchors on one point the size delta is the size itself. The cap is applied after the
  // floor and so wins: content of 500 in a bar of 540 is cut to 0.37 * 540 = 199.8.
  rt->SetSizeDelta({std::min(std::max(contentWidthPx, 1.0f), TargetChipMaxWidthFraction() * std::max(barWidthPx, 1.0f)),
                    std::max(groupHeightPx, 1.0f)});
}

void TargetInfoBarLayout::ApplyTargetChipFrontCanvas(eng::Canvas* canvas) {
  if (!canvas) return;
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(TargetChipSortingOrder);
}

void TargetInfoBarLayout::ApplyTargetChipEllipse(eng::RectTransform* ringRt, eng::RectTransform* labelRt, float zoneWidth,
                                                 float zoneHeight) {
  // Ring and label are handled apart, so a caller may pass just one of them.
  if (ringRt) {
    ringRt->SetAnchorMin({0, 0});
    ringRt->SetAnchorMax({1, 1});
    ringRt->SetOffsetMin({0, 0});
    ringRt->SetOffsetMax({0, 0});
  }
  if (labelRt) {
    const eng::Vec2 pad = TargetChipLabelPadding(zoneWidth, zoneHeight);
    labelRt->SetAnchorMin({0, 0});
    labelRt->SetAnchorMax({1, 1});
    labelRt->SetOffsetMin({pad.x, pad.y});
    // The upper offset counts from the top right anchor, so an inset there is negative.
    labelRt->SetOffsetMax({-pad.x, -pad.y});
  }
}

bool TargetInfoBarLayout::ShouldShowTargetChip(GameModeType gameMode, bool hasTarget) {
  return hasTarget && gameMode != GameModeType::Hexcreator && gameMode != GameModeType::Tutorial;
}

std::string TargetInfoBarLayout::FormatTargetChipLabel(bool hasRequiredTargetValue, int32_t value,
                                                       std::string (*format)(int32_t)) {
  if (!hasRequiredTargetValue) return "";
  return format ? format(value) : std::to_string(value);
}

std::string TargetInfoBarLayout::FormatTargetValueAt(const Game* game, int32_t index, std::string (*format)(int32_t)) {
  // The range check stands before HasRequiredTargetValue, so the game is not asked about an index
  // outside its list.
  if (!game || index < 0 || index >= game->TargetCount() || !game->HasRequiredTargetValue(index)) return "";
  return FormatTargetChipLabel(true, game->getTargetValue(index), format);
}

TargetInfoBarLayout::TargetChipSides TargetInfoBarLayout::BuildTargetChipSides(const Game* game, int32_t currentIndex,
                                                                               std::string (*format)(int32_t)) {
  TargetChipSides sides;
  if (!game || game->TargetCount() < 1) return sides;
  const int32_t n = game->TargetCount();
  // std::clamp needs a lower bound no higher than the upper one; the early return for an empty
  // list guarantees it. With five targets, 9 becomes 4 and -3 becomes 0.
  const int32_t i = std::clamp(currentIndex, 0, n - 1);
  sides.Current = FormatTargetValueAt(game, i, format);
  if (i >= 1) {
    const std::string before = FormatTargetValueAt(game, i - 1, format);
    // At index 1 the left neighbour is the first target, so a blank is enough; further on, the
    // dots stand for the targets before it. A neighbour without a value leaves the side empty,
    // with no stray dots.
    if (!before.empty()) sides.Left = i == 1 ? before + " " : "..." + before;
  }
  if (i + 1 < n) {
    const std::string after = FormatTargetValueAt(game, i + 1, format);
    // n == i + 2 means that the right neighbour is the last target: for n = 5 and i = 3 it is "
    // 11", for i = 2 it is "9...".
    if (!after.empty()) sides.Right = n == i + 2 ? " " + after : after + "...";
  }
  return sides;
}

}  // namespace qm
