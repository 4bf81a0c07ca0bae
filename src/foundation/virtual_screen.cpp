/*
 * Fits a centred layout column into a screen of given pixel size and converts percentages of that
 * column into canvas units. Compute builds the rectangle, which the metrics functions then take as
 * input together with the raw screen size. Sizes below 1 are raised to 1 before they divide or
 * enter a logarithm.
 */
#include "src/foundation/virtual_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/screen.h"

namespace qm {

VirtualScreenRect VirtualScreen::Compute(float physicalWidth, float physicalHeight, float minimalYXRatioPercent) {
  const float w = std::max(physicalWidth, 1.0f);
  const float h = std::max(physicalHeight, 1.0f);
  const float ratio = std::max(minimalYXRatioPercent, 1.0f);
  if (h / w * 100 >= ratio) return VirtualScreenRect(0, w, w, h);
  // For 1920 x 1080 at ratio 100 the column is 1080 * 100 / 100 = 1080 wide and runs from 420 to
  // 1500. The min keeps rounding from making it wider than the screen.
  const float column = std::min(h * 100 / ratio, w);
  const float left = (w - column) / 2;
  return VirtualScreenRect(left, left + column, w, h);
}

VirtualScreenRect VirtualScreen::ComputeCurrent(float minimalYXRatioPercent) {
  return Compute(static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height()),
                 minimalYXRatioPercent);
}

float VirtualScreenMetrics::ComputeCanvasScaleFactor(float physicalWidth, float physicalHeight) {
  const double w = std::max(physicalWidth, 1.0f);
  const double h = std::max(physicalHeight, 1.0f);
  const double logWidth = std::log2(w / CanvasReferenceWidth);
  const double logHeight = std::log2(h / CanvasReferenceHeight);
  const double match = CanvasMatchWidthOrHeight;
  // Averaging the logarithms weights both axes as ratios: at match 0.5, twice the width and half
  // the height cancel out to 1.
  return static_cast<float>(std::exp2(logWidth * (1 - match) + logHeight * match));
}

float VirtualScreenMetrics::HeightLayoutUnits(float percent, const VirtualScreenRect& virtualScreen,
                                              float physicalWidth, float physicalHeight) {
  const float scale = ComputeCanvasScaleFactor(physicalWidth, physicalHeight);
  return virtualScreen.Height() * percent / 100 / std::max(scale, 0.0001f);
}

float VirtualScreenMetrics::WidthCanvasUnits(float percent, const VirtualScreenRect& virtualScreen) {
  return virtualScreen.Width() / std::max(virtualScreen.PhysicalWidth(), 1.0f) * CanvasReferenceWidth * percent / 100;
}

}  // namespace qm
