#include "src/foundation/ui/mobile_ui_font_scale.h"

#include <algorithm>
#include <utility>

#include "engine/platform/screen.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/mobile_ui_dpi_scale.h"

namespace qm {
namespace {

std::function<float()>& StyleBodyFontSizeSource() {
  static std::function<float()> source;
  return source;
}

float StyleBodyFontSize() {
  const auto& source = StyleBodyFontSizeSource();
  return source ? source() : MobileUiFontScale::DefaultStyleBodyFontSize;
}

}  // namespace

void MobileUiFontScale::SetStyleBodyFontSizeSource(std::function<float()> source) {
  StyleBodyFontSizeSource() = std::move(source);
}

float MobileUiFontScale::ScaledTmpFontSize(float baseSize) {
  const float base = baseSize > 0 ? baseSize : StyleBodyFontSize();
  return std::min(base * MobileUiDpiScale::ComputeScale(), MaxFontSize);
}

float MobileUiFontScale::ScaledTmpFontSizeForVirtualScreen(float minimalYXRatioPercent, float physicalWidth,
                                                           float physicalHeight) {
  if (physicalWidth <= 0 || physicalHeight <= 0) {
    physicalWidth = static_cast<float>(eng::Screen::width());
    physicalHeight = static_cast<float>(eng::Screen::height());
  }
  const float scale =
      MobileUiDpiScale::ComputeScaleForVirtualScreen(physicalWidth, physicalHeight, minimalYXRatioPercent);
  return std::clamp(MenuButtonBaseFontSize * scale, MinColumnButtonFontSize, MaxFontSize);
}

float MobileUiFontScale::FontSizeFromControlHeight(float controlHeight) {
  const float fitted = ControlHeightFontRatio * controlHeight;
  if (fitted < MinControlHeightFontSize) return MinControlHeightFontSize;
  const float ratio = GameSettings::Standard().MinimalYXRatioPercent;
  return std::min(fitted, ScaledTmpFontSizeForVirtualScreen(ratio, static_cast<float>(eng::Screen::width()),
                                                            static_cast<float>(eng::Screen::height())));
}

void MobileUiFontScale::ApplyTmpLabel(eng::UiText* label, float baseFontSize, std::optional<eng::Color> colour) {
  if (!label) return;
  const float size = ScaledTmpFontSize(baseFontSize);
  label->SetAutoSize(false);
  label->SetFontSize(size);
  label->SetFontSizeMin(size);
  label->SetFontSizeMax(size);
  if (colour) label->SetColor(*colour);
}

}  // namespace qm
