#pragma once

// The layout column: on screens wider than the design proportion allows, everything is laid out
// in a centred column of the full height, with margins left and right. Nothing is cached: every
// value comes from the screen size at the moment of the call.

namespace qm {

// The column in physical pixels; the bottom is always 0 and the top the physical height.
class VirtualScreenRect {
 public:
  VirtualScreenRect(float left, float right, float physicalWidth, float physicalHeight)
      : left_(left),
        right_(right),
        top_(physicalHeight),
        physicalWidth_(physicalWidth),
        physicalHeight_(physicalHeight) {}

  float Left() const { return left_; }
  float Bottom() const { return 0; }
  float Right() const { return right_; }
  float Top() const { return top_; }
  float PhysicalWidth() const { return physicalWidth_; }
  float PhysicalHeight() const { return physicalHeight_; }

  float Width() const { return right_ - left_; }
  float Height() const { return top_ - Bottom(); }
  bool UsesSideMargins() const { return Width() < physicalWidth_ - 0.5f; }
  float LeftMarginWidth() const { return left_; }
  float RightMarginWidth() const { return physicalWidth_ - right_; }
  float NormalizedLeft() const { return left_ / physicalWidth_; }
  float NormalizedRight() const { return right_ / physicalWidth_; }
  // The screen fraction of the point at fraction f across the column.
  float NormalizedX(float f) const { return NormalizedLeft() + (NormalizedRight() - NormalizedLeft()) * f; }

 private:
  float left_;
  float right_;
  float top_;
  float physicalWidth_;
  float physicalHeight_;
};

class VirtualScreen {
 public:
  // Sizes and the ratio below 1 count as 1.
  static VirtualScreenRect Compute(float physicalWidth, float physicalHeight, float minimalYXRatioPercent);
  // For the current screen size.
  static VirtualScreenRect ComputeCurrent(float minimalYXRatioPercent);
};

// Percentages of the column in units of the 1080 x 1920 reference canvas.
class VirtualScreenMetrics {
 public:
  static constexpr float CanvasReferenceWidth = 1080;
  static constexpr float CanvasReferenceHeight = 1920;
  static constexpr float CanvasMatchWidthOrHeight = 0.5f;

  // The factor by which a reference canvas with match 0.5 scales its units into pixels.
  static float ComputeCanvasScaleFactor(float physicalWidth, float physicalHeight);
  // `percent` of the column height, in canvas units.
  static float HeightLayoutUnits(float percent, const VirtualScreenRect& virtualScreen, float physicalWidth,
                                 float physicalHeight);
  // `percent` of the column width, in reference canvas units.
  static float WidthCanvasUnits(float percent, const VirtualScreenRect& virtualScreen);
};

}  // namespace qm
