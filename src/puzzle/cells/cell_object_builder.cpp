/*
 * Puts a cell together from the root down: each layer becomes a child object and passes through
 * the transform call before it gets its renderer or label.
 */
#include "src/puzzle/cells/cell_object_builder.h"

#include <string>
#include <string_view>

#include "engine/world/renderer.h"
#include "engine/world/sprite.h"
#include "engine/world/transform.h"
#include "engine/world/world_text.h"
#include "src/puzzle/cells/hexa_presentation.h"
#include "src/puzzle/cells/hexa_script.h"

namespace qm {

namespace {

eng::GameObject* Layer(std::string_view name, eng::GameObject* cell) {
  eng::GameObject* layer = eng::GameObject::Create(std::string(name), cell);
  eng::Transform::Of(*layer);
  return layer;
}

void SpriteLayer(std::string_view name, eng::GameObject* cell, const std::shared_ptr<eng::Sprite>& sprite,
                 int sortingOrder) {
  auto* renderer = Layer(name, cell)->AddComponent<eng::SpriteRenderer>();
  renderer->SetSprite(sprite);
  renderer->SetSortingOrder(sortingOrder);
}

}  // namespace

// The look is read only during the call, but its sprites are references, so the caller's pointers
// have to live until this returns.
eng::GameObject* BuildCellObject(eng::GameObject* parent, const CellObjectLook& look) {
  eng::GameObject* cell = eng::GameObject::Create("Hexa", parent);
  eng::Transform::Of(*cell);
  SpriteLayer(HexaPresentation::Background1ChildName, cell, look.frame, look.frameSortingOrder);
  SpriteLayer(HexaPresentation::Background2ChildName, cell, look.fill, look.fillSortingOrder);
  auto* label = Layer(HexaPresentation::TextChildName, cell)->AddComponent<eng::WorldText>();
  // The height of 1 is the whole cell, so middle alignment centres the text vertically in it.
  label->SetRectSize({look.textWidth, 1});
  label->SetFontSize(look.textFontSize);
  label->SetWordWrap(false);
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetSortingOrder(look.textSortingOrder);
  // Added last, so that the three child layers already stand under the root when the script is
  // attached.
  cell->AddComponent<HexaScript>();
  return cell;
}

}  // namespace qm
