#pragma once

// The square cell object as a scene template: the root carries the HexaScript; its children are
// "Background1" (the frame, a full rounded square), "Background2" (the fill, inset so the frame
// shows as a border) and "Text" (the centred label). The cell measures one unit before the field
// scales it to its grid pitch.

namespace qm {

class SquareCellTemplate {
 public:
  static constexpr int Background1SortingOrder = 0;
  static constexpr int Background2SortingOrder = 1;
  static constexpr int TextSortingOrder = 2;
  static constexpr float TextFontSize = 0.5f;

  // Registers the template under FieldScript::SquareCellTemplateName (again: replaces it).
  static void Register();
};

}  // namespace qm
