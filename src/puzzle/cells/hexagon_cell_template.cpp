#include "src/puzzle/cells/hexagon_cell_template.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/platform/scene_templates.h"
#include "engine/world/renderer.h"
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
constexpr float kCos30 = 0.8660254f;

// A white flat-topped hexagon filling the picture's width, drawn stretched to its full height,
// shrunk by `inset` pixels and with corners rounded by `radius`; edges antialiased.
std::shared_ptr<eng::Sprite> Hexagon(float inset, float radius) {
  auto texture = std::make_shared<eng::Texture2D>(kPictureSide, kPictureSide);
  const float circumradius = kPictureSide / 2.0f - inset / kCos30;
  // Distance from the centre to the edges, less the rounding that is added back below.
  const float apothem = circumradius * kCos30 - radius;
  for (int y = 0; y < kPictureSide; ++y) {
    for (int x = 0; x < kPictureSide; ++x) {
      // In the regular hexagon's space: the picture's rows are cos 30 degrees apart there.
      const float px = std::abs(x + 0.5f - kPictureSide / 2.0f);
      const float py = std::abs(y + 0.5f - kPictureSide / 2.0f) * kCos30;
      const float distance = std::max(py, px * kCos30 + py * 0.5f) - apothem - radius;
      texture->SetPixel(x, y, {1, 1, 1, std::clamp(0.5f - distance, 0.0f, 1.0f)});
    }
  }
  texture->Apply();
  return eng::Sprite::Create(texture, kPictureSide);
}

const std::shared_ptr<eng::Sprite>& FrameSprite() {
  static const std::shared_ptr<eng::Sprite> sprite = Hexagon(0, 4);
  return sprite;
}

const std::shared_ptr<eng::Sprite>& FillSprite() {
  static const std::shared_ptr<eng::Sprite> sprite = Hexagon(4, 3);
  return sprite;
}

eng::GameObject* MakeHexagonCell(eng::GameObject* parent) {
  eng::GameObject* cell = eng::GameObject::Create("Hexa", parent);
  eng::Transform::Of(*cell);
  const struct {
    std::string_view name;
    const std::shared_ptr<eng::Sprite>& sprite;
    int order;
  } layers[] = {
      {HexaPresentation::Background1ChildName, FrameSprite(), HexagonCellTemplate::Background1SortingOrder},
      {HexaPresentation::Background2ChildName, FillSprite(), HexagonCellTemplate::Background2SortingOrder},
  };
  for (const auto& layer : layers) {
    eng::GameObject* object = eng::GameObject::Create(std::string(layer.name), cell);
    eng::Transform::Of(*object);
    auto* renderer = object->AddComponent<eng::SpriteRenderer>();
    renderer->SetSprite(layer.sprite);
    renderer->SetSortingOrder(layer.order);
  }
  eng::GameObject* text = eng::GameObject::Create(std::string(HexaPresentation::TextChildName), cell);
  eng::Transform::Of(*text);
  auto* label = text->AddComponent<eng::WorldText>();
  // The width between the slanted edges at the label's height.
  label->SetRectSize({0.7f, 1});
  label->SetFontSize(HexagonCellTemplate::TextFontSize);
  label->SetWordWrap(false);
  label->SetAlignment(eng::HorizontalAlignment::Center, eng::VerticalAlignment::Middle);
  label->SetSortingOrder(HexagonCellTemplate::TextSortingOrder);
  cell->AddComponent<HexaScript>();
  return cell;
}

}  // namespace

void HexagonCellTemplate::Register() {
  eng::SceneTemplates::Register(std::string(FieldScript::HexagonCellTemplateName), MakeHexagonCell);
}

}  // namespace qm
