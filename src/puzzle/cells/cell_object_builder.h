#pragma once

// The cell object both cell templates build: the root "Hexa" with the HexaScript, the frame and
// the fill as sprite layers "Background1" and "Background2", and the centred one-line label
// "Text". The templates differ only in what is passed here.

#include <memory>

namespace eng {
class GameObject;
class Sprite;
}  // namespace eng

namespace qm {

struct CellObjectLook {
  const std::shared_ptr<eng::Sprite>& frame;
  const std::shared_ptr<eng::Sprite>& fill;
  int frameSortingOrder;
  int fillSortingOrder;
  int textSortingOrder;
  float textFontSize;
  // The label's width in cell units (the cell measures one unit).
  float textWidth;
};

eng::GameObject* BuildCellObject(eng::GameObject* parent, const CellObjectLook& look);

}  // namespace qm
