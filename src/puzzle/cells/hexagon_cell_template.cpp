#include "src/puzzle/cells/hexagon_cell_template.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/platform/scene_templates.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"
#include "src/puzzle/cells/cell_object_builder.h"
#include "src/puzzle/cells/field_script.h"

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
