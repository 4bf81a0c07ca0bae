#pragma once

// Every dialog size, from the virtual screen: heights are percentages of the column height, the
// horizontal padding a percentage of its width, fonts follow the screen density. Computed afresh at
// every build and re-layout; a default-constructed record (all zero) means "not computed yet".

namespace qm {

struct DialogLayoutMetrics {
  float ButtonHeight = 0;
  float Spacing = 0;
  float TreeViewportHeight = 0;
  float PanelPaddingTop = 0;
  float PanelPaddingBottom = 0;
  float PanelPaddingHorizontal = 0;
  float LabelRowHeight = 0;
  float TitleRowHeight = 0;
  float InputFieldHeight = 0;
  float MessageHeight = 0;
  float TreeRowHeight = 0;
  float RadioButtonSize = 0;
  float ButtonFontSize = 0;
  float BodyFontSize = 0;
  float TitleFontSize = 0;
  float TreeFontSize = 0;
  float RadioFontSize = 0;
  float MinimalYXRatioPercent = 0;
  float VirtualScreenHeight = 0;
  float VirtualScreenWidth = 0;

  // For the current screen.
  static DialogLayoutMetrics Compute(float minimalYXRatioPercent);
  static DialogLayoutMetrics Compute(float minimalYXRatioPercent, float physicalWidth, float physicalHeight);
  // `percent` of the column height in layout units, for the current screen or the given size.
  float HeightLayoutUnits(float percent) const;
  float HeightLayoutUnits(float percent, float physicalWidth, float physicalHeight) const;
};

}  // namespace qm
