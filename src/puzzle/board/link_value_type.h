#pragma once

namespace qm {

// Direction from a first cell to a second cell on one line. Distance-2 values are the distance-1
// values times 100; other integers may arrive from outside and count as no line.
enum class LinkValueType : int {
  None = 0,
  Up = 1,
  UpLeft = 3,
  DownLeft = 5,
  Down = 7,
  DownRight = 9,
  UpRight = 11,
  Left = 13,
  Right = 15,
  Up2 = 100,
  UpLeft2 = 300,
  DownLeft2 = 500,
  Down2 = 700,
  DownRight2 = 900,
  UpRight2 = 1100,
  Left2 = 1300,
  Right2 = 1500,
};

}  // namespace qm
