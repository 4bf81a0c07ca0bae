/*
 * Registers a factory under the field's hexagon template name; each instantiation then builds a
 * cell object from two hexagon pictures that are drawn once and shared.
 */
#include "src/puzzle/cells/hexagon_cell_template.h"

#include <memory>
#include <string>

#include "engine/platform/scene_templates.h"
#include "engine/world/shape_raster.h"
#include "engine/world/sprite.h"
#include "src/puzzle/cells/cell_object_builder.h"
#include "src/puzzle/cells/field_script.h"

namespace qm {

namespace {

constexpr int kPictureSide = 64;

// The side goes to both calls, so picture and sprite cannot disagree about it.
std::shared_ptr<eng::Sprite> Hexagon(float inset, float radius) {
  return eng::Sprite::Create(eng::shape_raster::StretchedHexagon(kPictureSide, inset, radius), kPictureSide);
}

// Created on the first call and kept for the rest of the program.
const std::shared_ptr<eng::Sprite>& FrameSprite() {
  static const std::shared_ptr<eng::Sprite> sprite = Hexagon(0, 4);
  return sprite;
}

// Inset by 4 where the frame has 0, and sorted above it, so the frame stays visible as a rim.
const std::shared_ptr<eng::Sprite>& FillSprite() {
  static const std::shared_ptr<eng::Sprite> sprite = Hexagon(4, 3);
  return sprite;
}

eng::GameObject* MakeHexagonCell(eng::GameObject* parent) {
  using T = HexagonCellTemplate;
  // The label's width is that between the slanted edges at its height.
  return BuildCellObject(parent, {FrameSprite(), FillSprite(), T::Background1SortingOrder, T::Background2SortingOrder,
                                  T::TextSortingOrder, T::TextFontSize, 0.7f});
}

}  // namespace

void HexagonCellTemplate::Register() {
  eng::SceneTemplates::Register(std::string(FieldScript::HexagonCellTemplateName), MakeHexagonCell);
}

}  // namespace qm
