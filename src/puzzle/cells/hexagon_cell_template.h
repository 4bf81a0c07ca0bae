#pragma once

// The hexagon cell object as a scene template, the one a field falls back to without the square
// one. Its pictures are flat-topped hexagons stretched over one unit square, so a cell scaled by
// the settings' hexagon multipliers (1 by cos 30 degrees) is regular. The children are those of
// the square cell: "Background1" (the frame), "Background2" (the fill, inset) and "Text".

namespace qm {

class HexagonCellTemplate {
 public:
  static constexpr int Background1SortingOrder = 0;
  static constexpr int Background2SortingOrder = 1;
  static constexpr int TextSortingOrder = 2;
  static constexpr float TextFontSize = 0.42f;

  // Registers the template under FieldScript::HexagonCellTemplateName (again: replaces it).
  static void Register();
};

}  // namespace qm
