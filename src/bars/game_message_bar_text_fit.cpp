/*
 * Styles labels and computes the font sizes, widths and heights that go with them, without keeping
 * any state. The other styles start from ApplyBaseTextStyle and then override parts of it, so the
 * base call has to come first or it would reset their alignment and overflow. They either give the
 * label a range to auto-size in or pin it to one size. Scaled sizes are worked out on each call,
 * so a label follows a changed scale only when its style is applied again.
 */
#include "src/bars/game_message_bar_text_fit.h"

#include <algorithm>

#include "engine/text/font.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/mobile_ui_font_scale.h"

namespace qm {

namespace {

// The caption and level-expression styles differ only in how overflow shows.
void ApplyCaption(eng::UiText* label, GameMessageBarTextFit::Alignment alignment, float fontSize,
                  eng::UiText::OverflowMode overflow) {
  if (!label) return;
  GameMessageBarTextFit::ApplyBaseTextStyle(label);
  // Keeps the maximum from falling below the minimum: a request of 5 gives the range 8 to 8, and
  // 20 gives 8 to 20.
  const float size = std::max(GameMessageBarTextFit::LevelExpressionFontSizeMin, fontSize);
  label->SetAutoSize(true);
  label->SetFontSizeMin(GameMessageBarTextFit::LevelExpressionFontSizeMin);
  label->SetFontSizeMax(size);
  label->SetFontSize(size);
  label->SetAlignment(alignment.horizontal, alignment.vertical);
  label->SetWordWrap(false);
  label->SetOverflowMode(overflow);
  // The text takes no pointer hits, so they can reach the control it labels.
  label->SetRaycastTarget(false);
  label->SetMargins({});
}

}  // namespace

void GameMessageBarTextFit::ApplyBaseTextStyle(eng::UiText* label) {
  if (!label) return;
  // A font already chosen for the label is kept.
  if (!label->font()) label->SetFont(eng::Font::Default());
  label->SetColor(KolvuUiTheme::ButtonText);
  label->SetAlignment(eng::HorizontalAlignment::Left, eng::VerticalAlignment::Middle);
  label->SetWordWrap(false);
  label->SetOverflowMode(eng::UiText::OverflowMode::Overflow);
}

void GameMessageBarTextFit::ApplyAutoSizeRange(eng::UiText* label) {
  if (!label) return;
  ApplyBaseTextStyle(label);
  label->SetAutoSize(true);
  label->SetFontSizeMin(ScaledFontSizeMin());
  label->SetFontSizeMax(ScaledFontSizeMax());
  label->SetFontSize(ScaledFontSizeMax());
}

void GameMessageBarTextFit::LockToMinFontSize(eng::UiText* label) {
  if (!label) return;
  ApplyBaseTextStyle(label);
  // With auto-sizing left on, the size set next could be recalculated. ApplyAutoSizeRange turns it
  // back on.
  label->SetAutoSize(false);
  label->SetFontSize(ScaledFontSizeMin());
}

float GameMessageBarTextFit::ScaledFontSizeMax() { return MobileUiFontScale::ScaledTmpFontSize(FontSizeMaxBase); }
float GameMessageBarTextFit::ScaledFontSizeMin() { return MobileUiFontScale::ScaledTmpFontSize(FontSizeMinBase); }

bool GameMessageBarTextFit::NeedsHorizontalScroll(float preferredWidth, float viewportWidth, float epsilon) {
  // The tolerance absorbs rounding: with a view of 300 and an epsilon of 1, a width of 301 still
  // fits and 301.5 does not.
  return preferredWidth > viewportWidth + epsilon;
}

float GameMessageBarTextFit::RepresentationCodeFontSize() {
  return MobileUiFontScale::ScaledTmpFontSize(RepresentationCodeFontSizeBase);
}
float GameMessageBarTextFit::RepresentationTooltipFontSize() { return RepresentationCodeFontSize(); }

float GameMessageBarTextFit::RepresentationTooltipMaxWidth(float appWidth) {
  // The fraction takes over at a width of about 509: 400 gives 220 and is raised to 280, while
  // 1080 gives 594.
  return std::max(RepresentationTooltipWidth, RepresentationTooltipWidthFraction * std::max(1.0f, appWidth));
}

float GameMessageBarTextFit::CaptionFontSizeForControlHeight(float preferredFontSize, float controlHeight) {
  const float preferred = std::max(LevelExpressionFontSizeMin, preferredFontSize);
  const float limit = std::max(LevelExpressionFontSizeMin, 0.85f * controlHeight);
  // Text may fill 85% of the control: a height of 20 limits a preferred 22 to 17 but leaves 14
  // alone. A height of 8 would give 6.8, which is raised to 8. Below a height of 1 the control is
  // taken as not laid out, and the preferred size stands.
  return controlHeight < 1 || preferred < limit ? preferred : limit;
}

void GameMessageBarTextFit::ApplyRepresentationCaptionStyle(eng::UiText* label, Alignment alignment, float fontSize) {
  ApplyCaption(label, alignment, fontSize, eng::UiText::OverflowMode::Ellipsis);
}

void GameMessageBarTextFit::ApplyLevelExpressionStyle(eng::UiText* label, Alignment alignment, float preferredFontSize) {
  ApplyCaption(label, alignment, preferredFontSize, eng::UiText::OverflowMode::Overflow);
}

void GameMessageBarTextFit::ApplyRepresentationCodeStyle(eng::UiText* label, Alignment alignment, float fontSize,
                                                         eng::UiText::OverflowMode overflowMode) {
  if (!label) return;
  ApplyBaseTextStyle(label);
  // Codes are never set smaller than 10. The minimum and maximum below equal this size, so
  // auto-sizing would have no room to change it.
  const float size = std::max(10.0f, fontSize);
  label->SetAutoSize(false);
  label->SetFontSize(size);
  label->SetFontSizeMin(size);
  label->SetFontSizeMax(size);
  label->SetAlignment(alignment.horizontal, alignment.vertical);
  label->SetWordWrap(false);
  label->SetOverflowMode(overflowMode);
  label->SetRaycastTarget(false);
  label->SetMargins({});
}

void GameMessageBarTextFit::ApplyRepresentationDropdownItemStyle(eng::UiText* label, Alignment alignment,
                                                                 float fontSize) {
  ApplyRepresentationCodeStyle(label, alignment, fontSize, eng::UiText::OverflowMode::Overflow);
}

float GameMessageBarTextFit::RepresentationDropdownItemHeight(float fontSize) {
  // The row never gets lower than the scaled minimum font plus padding: if that minimum is 16, a
  // font of 12 gives 20 and a font of 24 gives 28.
  return std::max(fontSize, ScaledFontSizeMin()) + RepresentationDropdownItemVerticalPadding;
}

}  // namespace qm
