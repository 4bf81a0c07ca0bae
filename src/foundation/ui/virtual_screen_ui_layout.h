#pragma once

namespace eng {
class RectTransform;
}

namespace qm {

class VirtualScreenUiLayout {
 public:
  // Spans `rect` across the current column horizontally and from anchorMinY to anchorMaxY of the
  // screen height vertically, with zero offsets. Nothing for a null rectangle.
  static void ApplyHorizontalBounds(eng::RectTransform* rect, float anchorMinY, float anchorMaxY,
                                    float minimalYXRatioPercent);
};

}  // namespace qm
