#pragma once

// The size factor of controls, from the screen density and the width of the layout column.

namespace qm {

class MobileUiDpiScale {
 public:
  static constexpr float ReferenceDpi = 160;
  static constexpr float MinScale = 1.5f;
  static constexpr float MaxScale = 3;
  static constexpr float FallbackScale = 2;
  static constexpr float DesignVirtualWidth = 400;
  static constexpr float MinVirtualScreenScale = 1;

  // The current screen density over 160, within 1.5 .. 3; 2 when the screen reports no density.
  static float ComputeScale();
  // The density scale, but no more than the column width over 400; within 1 .. 3.
  static float ComputeScaleForVirtualScreen(float physicalWidth, float physicalHeight, float minimalYXRatioPercent);
};

}  // namespace qm
