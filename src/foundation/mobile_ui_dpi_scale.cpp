/*
 * Derives a size factor for controls from the screen density and, for a layout column, caps it by
 * the column's width.
 */
#include "src/foundation/mobile_ui_dpi_scale.h"

#include <algorithm>

#include "engine/platform/screen.h"
#include "src/foundation/virtual_screen.h"

namespace qm {

float MobileUiDpiScale::ComputeScale() {
  const float dpi = eng::Screen::dpi();
  if (dpi <= 0) return FallbackScale;
  return std::clamp(dpi / ReferenceDpi, MinScale, MaxScale);
}

float MobileUiDpiScale::ComputeScaleForVirtualScreen(float physicalWidth, float physicalHeight,
                                                     float minimalYXRatioPercent) {
  const VirtualScreenRect column = VirtualScreen::Compute(physicalWidth, physicalHeight, minimalYXRatioPercent);
  // With density 480 and a column 480 wide, the factors are 3 and 1.2, so the result is 1.2, below
  // ComputeScale's own minimum.
  return std::clamp(std::min(ComputeScale(), column.Width() / DesignVirtualWidth), MinVirtualScreenScale, MaxScale);
}

}  // namespace qm
