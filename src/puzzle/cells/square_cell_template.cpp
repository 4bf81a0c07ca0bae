/*
 * Builds the square cell from two rounded-square pictures and registers the building function as a
 * scene template under a fixed name. Register passes on the function itself, so the pictures are
 * made when the first cell is built, and later cells share them.
 */
#include "src/puzzle/cells/square_cell_template.h"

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

std::shared_ptr<eng::Sprite> RoundedSquare(float inset, float radius) {
  return eng::Sprite::Create(eng::shape_raster::RoundedSquare(kPictureSide, inset, radius), kPictureSide);
}

const std::shared_ptr<eng::Sprite>& FrameSprite() {
  // A function-local static is initialised once, at the first call, so the returned reference can
  // be kept for the rest of the run.
  static const std::shared_ptr<eng::Sprite> sprite = RoundedSquare(0, 10);
  return sprite;
}

const std::shared_ptr<eng::Sprite>& FillSprite() {
  static const std::shared_ptr<eng::Sprite> sprite = RoundedSquare(4, 7);
  return sprite;
}

eng::GameObject* MakeSquareCell(eng::GameObject* parent) {
  using T = SquareCellTemplate;
  return BuildCellObject(parent, {FrameSprite(), FillSprite(), T::Background1SortingOrder, T::Background2SortingOrder,
                                  T::TextSortingOrder, T::TextFontSize, 1});
}

}  // namespace

void SquareCellTemplate::Register() {
  eng::SceneTemplates::Register(std::string(FieldScript::SquareCellTemplateName), MakeSquareCell);
}

}  // namespace qm
