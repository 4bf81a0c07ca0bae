/*
 * Turns screen density, column width and control height into font sizes and writes them to labels
 * and buttons. Density-based sizes take their default base from a replaceable process-wide source,
 * while the column-based size also caps the one fitted to a control's height. Sizes from
 * DialogLayoutMetrics are used as they are, without scaling them again. Labels keep the size they
 * were given, so after a change of screen or source they have to be applied again.
 */
#include "src/foundation/ui/mobile_ui_font_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/platform/screen.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/mobile_ui_dpi_scale.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"

namespace qm {
namespace {

// Built on first use, so static initialisers in other files can install a source at any time.
// Returned by reference because the setter assigns through it.
std::function<float()>& StyleBodyFontSizeSource() {
  static std::function<float()> source;
  return source;
}

void FixLabelSize(eng::UiText* label, float size) {
  label->SetAutoSize(false);
  label->SetFontSize(size);
  label->SetFontSizeMin(size);
  label->SetFontSizeMax(size);
}

float StyleBodyFontSize() {
  const auto& source = StyleBodyFontSizeSource();
  // Calling an empty std::function would throw, so the default size steps in while no source is
  // set.
  return source ? source() : MobileUiFontScale::DefaultStyleBodyFontSize;
}

}  // namespace

void MobileUiFontScale::SetStyleBodyFontSizeSource(std::function<float()> source) {
  StyleBodyFontSizeSource() = std::move(source);
}

float MobileUiFontScale::ScaledTmpFontSize(float baseSize) {
  const float base = baseSize > 0 ? baseSize : StyleBodyFontSize();
  // The cap comes after scaling: base 22 at scale 2 gives 44, at scale 3 it would give 66 and is
  // held at 56. There is no lower limit.
  return std::min(base * MobileUiDpiScale::ComputeScale(), MaxFontSize);
}

float MobileUiFontScale::ScaledTmpFontSizeForVirtualScreen(float minimalYXRatioPercent, float physicalWidth,
                                                           float physicalHeight) {
  // One unusable side discards both, so a caller's width is never paired with the screen's height.
  if (physicalWidth <= 0 || physicalHeight <= 0) {
    physicalWidth = static_cast<float>(eng::Screen::width());
    physicalHeight = static_cast<float>(eng::Screen::height());
  }
  const float scale =
      MobileUiDpiScale::ComputeScaleForVirtualScreen(physicalWidth, physicalHeight, minimalYXRatioPercent);
  // Scale 1 gives 22, raised to 29.7; scale 1.5 gives 33; scale 2.625 gives 57.75, cut to 56.
  return std::clamp(MenuButtonBaseFontSize * scale, MinColumnButtonFontSize, MaxFontSize);
}

float MobileUiFontScale::FontSizeFromControlHeight(float controlHeight) {
  const float fitted = ControlHeightFontRatio * controlHeight;
  // Height 40 gives 12.8 and so 16.5. The column size is at least 29.7 and could not lower this,
  // so the screen need not be read.
  if (fitted < MinControlHeightFontSize) return MinControlHeightFontSize;
  const float ratio = GameSettings::Standard().MinimalYXRatioPercent;
  return std::min(fitted, ScaledTmpFontSizeForVirtualScreen(ratio, static_cast<float>(eng::Screen::width()),
                                                            static_cast<float>(eng::Screen::height())));
}

void MobileUiFontScale::ApplyTmpLabel(eng::UiText* label, float baseFontSize, std::optional<eng::Color> colour) {
  if (!label) return;
  FixLabelSize(label, ScaledTmpFontSize(baseFontSize));
  if (colour) label->SetColor(*colour);
}

void MobileUiFontScale::ApplyTmpLabel(eng::UiText* label, const DialogLayoutMetrics& metrics,
                                      std::optional<eng::Color> colour) {
  if (!label) return;
  FixLabelSize(label, metrics.BodyFontSize);
  if (colour) label->SetColor(*colour);
}

void MobileUiFontScale::ApplyMenuActionButton(eng::Button* button) {
  if (button) ApplyMenuActionButton(button, DialogLayoutMetrics::Compute(GameSettings::Standard().MinimalYXRatioPercent));
}

void MobileUiFontScale::ApplyMenuActionButton(eng::Button* button, const DialogLayoutMetrics& metrics) {
  if (!button) return;
  // The style also reaches the label, so the font size is set after it and has the last word.
  KolvuUgUiStyles::ApplyActionButton(button);
  if (auto* label = button->GetComponentInChildren<eng::UiText>(true)) FixLabelSize(label, metrics.ButtonFontSize);
  // Reuses an existing layout element, so repeated calls do not pile up components.
  auto* layout = button->gameObject()->GetOrAddComponent<eng::LayoutElement>();
  layout->SetMinHeight(metrics.ButtonHeight);
  layout->SetPreferredHeight(metrics.ButtonHeight);
}

float MobileUiFontScale::ScaledDropdownItemHeight(const DialogLayoutMetrics& metrics) {
  return std::ceil(metrics.BodyFontSize + metrics.Spacing);
}

}  // namespace qm
