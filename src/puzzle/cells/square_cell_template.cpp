#include "src/puzzle/cells/square_cell_template.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/platform/scene_templates.h"
#include "engine/world/renderer.h"
#include "engine/world/shape_raster.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"
#include "engine/world/transform.h"
#include "engine/world/world_text.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/hexa_presentation.h"
#include "src/puzzle/cells/hexa_script.h"

namespace qm {

namespace {

constexpr int kPictureSide = 64;

std::shared_ptr<eng::Sprite> RoundedSquare(float inset, float radius) {
  return eng::Sprite::Create(eng::shape_raster::RoundedSquare(kPictureSide, inset, radius), kPictureSide);
}

const std::shared_ptr<eng::Sprite>& FrameSprite() {
  static const std::shared_ptr<eng::Sprite> sprite = RoundedSquare(0, 10);
  return sprite;
}

const std::shared_ptr<eng::Sprite>& FillSprite() {
  static const std::shared_ptr<eng::Sprite> sprite = RoundedSquare(4, 7);
  return sprite;
}

eng::GameObject* Layer(std::string_view name, eng::GameObject* cell) {
  eng::GameObject* layer = eng::GameObject::Create(std::string(name), cell);
  eng::Transform::Of(*layer);
  return layer;
}

eng::SpriteRenderer* SpriteLayer(std::string_view name, eng::GameObject* cell,
                                 const std::shared_ptr<eng::Sprite>& sprite, int sortingOrder) {
  auto* renderer = Layer(name, cell)->AddComponent<eng::SpriteRenderer>();
  renderer->SetSprite(sprite);
  renderer->SetSortingOrder(sortingOrder);
  return renderer;
}

eng::GameObject* MakeSquareCell(eng::GameObject* parent) {
  eng::GameObject* cell = eng::GameObject::Create("Hexa", parent);
  eng::Transform::Of(*cell);
  SpriteLayer(HexaPresentation::Background1ChildName, cell, FrameSprite(), SquareCellTemplate::Background1SortingOrder);
  SpriteLayer(HexaPresentation::Background2ChildName, cell, FillSprite(), SquareCellTemplate::Background2SortingOrder);
  auto* label = Layer(HexaPresentation::TextChildName, cell)->AddComponent<eng::WorldText>();
  label->SetRectSize({1, 1});
  label->SetFontSize(SquareCellTemplate::TextFontSize);
  label->SetWordWrap(false);
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetSortingOrder(SquareCellTemplate::TextSortingOrder);
  cell->AddComponent<HexaScript>();
  return cell;
}

}  // namespace

void SquareCellTemplate::Register() {
  eng::SceneTemplates::Register(std::string(FieldScript::SquareCellTemplateName), MakeSquareCell);
}

}  // namespace qm
