/*
 * Builds the shell's object tree in code and returns the component that sits on its root.
 * BuildShellScene registers the two cell templates, makes a camera outside the tree, then hangs
 * the play area and the menu, settings and account screens under one root. The sprites are drawn
 * from small formulas of radius and angle, which UnitSprite turns into textures. The play area
 * stays active, while the three screens and the end effect begin hidden.
 */
#include "src/shell/shell_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/world/camera.h"
#include "engine/world/renderer.h"
#include "engine/world/shape_raster.h"
#include "engine/world/sprite.h"
#include "engine/world/texture.h"
#include "engine/world/transform.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/cells/hexagon_cell_template.h"
#include "src/puzzle/numbers/puzzle_number_rules.h"
#include "src/puzzle/cells/square_cell_template.h"
#include "src/foundation/online_services.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_controller_script.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/settings_controller_script.h"

namespace qm {
namespace {

constexpr int kTextureSide = 128;
constexpr eng::Color kCameraBackground{0.09f, 0.12f, 0.18f, 1};
constexpr int kFireworkSortingOrder = 1100;

// A one-unit sprite whose alpha is `coverage(distance from the centre in units, angle)`.
std::shared_ptr<eng::Sprite> UnitSprite(const std::function<float(float, float)>& coverage) {
  constexpr float side = kTextureSide;
  // Passing the side as pixels per unit makes the sprite exactly one unit wide. Radii are
  // therefore 0.5 at the middle of an edge and about 0.71 in a corner, whatever the texture size.
  return eng::Sprite::Create(eng::shape_raster::Rasterize(kTextureSide, kTextureSide,
                                                          [&](float dx, float dy) {
                                                            return coverage(std::hypot(dx, dy) / side,
                                                                            std::atan2(dy, dx));
                                                          }),
                             side);
}

eng::GameObject* SpriteObject(const char* name, eng::GameObject* parent, std::shared_ptr<eng::Sprite> sprite) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  go->AddComponent<eng::SpriteRenderer>()->SetSprite(std::move(sprite));
  return go;
}

void AddField(const char* name, eng::GameObject* parent, const std::shared_ptr<eng::Sprite>& white) {
  eng::GameObject* field = eng::GameObject::Create(name, parent);
  // FieldScript gets its background through this pointer, and both fields share the one white
  // sprite.
  field->AddComponent<FieldScript>()->BackgroundGO = SpriteObject("Background", field, white);
}

// The firework glows and fades while it is shown.
class FireworkPulse final : public eng::Component {
 public:
  // Restarts the phase, so each showing begins at full brightness.
  void OnEnable() override { shownAt = eng::Time::time(); }
  void Update() override {
    auto* renderer = GetComponent<eng::SpriteRenderer>();
    if (!renderer) return;
    eng::Color color = renderer->color();
    // Alpha swings between 1.0 and 0.4, one and a half times per unit of engine time: a third of a
    // unit after showing, the cosine is -1 and alpha is 0.7 - 0.3 = 0.4. Only alpha is replaced,
    // so the tint set on the renderer survives.
    color.a = 0.7f + 0.3f * static_cast<float>(std::cos((eng::Time::time() - shownAt) * 2 * 3.14159265 * 1.5));
    renderer->SetColor(color);
  }

 private:
  double shownAt = 0;
};

}  // namespace

DispatcherScript* BuildShellScene() {
  SquareCellTemplate::Register();
  HexagonCellTemplate::Register();

  eng::GameObject* cameraObject = eng::GameObject::Create("Main Camera");
  eng::Transform::Of(*cameraObject).SetPosition({0, 0, -10});
  auto* camera = cameraObject->AddComponent<eng::Camera>();
  camera->SetOrthographicSize(10);
  camera->backgroundColor = kCameraBackground;

  eng::GameObject* root = eng::CreateUiObject("Dispatcher", static_cast<eng::GameObject*>(nullptr))->gameObject();
  // The service current at this moment supplies the controller, so a different one has to be set
  // before this function runs.
  BarsServices::Current().AddUpperMenuController(*eng::CreateUiObject("UpperMenuController", root)->gameObject());

  eng::GameObject* play = eng::GameObject::Create("GameController", root);
  play->AddComponent<GameControllerScript>();
  const std::shared_ptr<eng::Sprite> white = UnitSprite([](float, float) { return 1.0f; });
  AddField("PlayField", play, white);
  AddField("ChoiceField", play, white);
  // The lens ring's stroke runs at 0.7 of the sprite's half size, as the lens geometry expects.
  SpriteObject("FocusLens", play->FindChild("PlayField"), UnitSprite([](float r, float) {
                 // Coverage is 1 at radius 0.35 (0.7 of 0.5) and falls to 0 four pixels, or 0.031
                 // units, to either side.
                 return 1.0f - std::fabs(r - 0.35f) * kTextureSide / 4.0f;
               }));
  // A gold halo just outside the target cell's border with sparks into the corner gaps: it frames
  // the value and leaves the neighbours (the path) in view. The blink sizes it to the target.
  eng::GameObject* firework = SpriteObject("EndOfGamePositivEffect", play, UnitSprite([](float r, float a) {
                                             const float px = kTextureSide;
                                             const float halo = 1.0f - std::fabs(r - 0.285f) * px / 4.0f;
                                             // The high power keeps the sparks narrow: 1 on the
                                             // diagonals, about 0.23 ten degrees off them and 0
                                             // along the axes.
                                             const float diagonal = std::pow(std::fabs(std::sin(2 * a)), 24.0f);
                                             // On a diagonal the value stays at 1 or more up to
                                             // radius 0.41, is 0.5 at 0.45 and reaches 0 at 0.49,
                                             // just inside the sprite's edge, so the tips are not
                                             // cut off.
                                             const float spark = r > 0.29f && r < 0.49f ? diagonal * (0.49f - r) / 0.08f : 0;
                                             return std::max(halo, spark);
                                           }));
  firework->AddComponent<FireworkPulse>();
  auto* fireworkRenderer = firework->GetComponent<eng::SpriteRenderer>();
  fireworkRenderer->SetColor({1, 0.78f, 0.1f, 1});
  fireworkRenderer->SetSortingOrder(kFireworkSortingOrder);
  firework->SetActive(false);

  eng::GameObject* menu = eng::CreateUiObject("MenuController", root)->gameObject();
  menu->AddComponent<MenuControllerScript>();
  eng::GameObject* settings = eng::CreateUiObject("SettingsController", root)->gameObject();
  settings->AddComponent<SettingsControllerScript>();
  eng::GameObject* account = eng::CreateUiObject("LoginProfileController", root)->gameObject();
  OnlineServices::Current().AddLoginProfileController(*account);
  for (eng::GameObject* screen : {menu, settings, account}) screen->SetActive(false);

  // Added last, so the dispatcher finds the whole tree in place. The screens are not handed the
  // dispatcher here.
  return root->AddComponent<DispatcherScript>();
}

}  // namespace qm
