/*
 * Builds the fixed part of the upper menu: canvas, coloured bar panel, three icon buttons and an
 * empty label, then hands the component its pictures. The component is added first, because the
 * canvas helper and the menu button's click handler both need it. The settings and account buttons
 * get no click handler here.
 */
#include "src/bars/upper_menu_scene.h"

#include <string>

#include "engine/text/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "engine/world/sprite.h"
#include "src/bars/upper_menu_controller_script.h"
#include "src/foundation/field_background_config.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"

namespace qm {
namespace {

// The name is only the middle of the path: "menu" loads "UpperMenu/menu_256x256".
std::shared_ptr<const eng::Sprite> Picture(const char* name) {
  return eng::LoadSprite(std::string("UpperMenu/") + name + "_256x256");
}

// The picture is also the button's target graphic, so one image both draws the icon and stands for
// the button's state.
eng::Button* IconButton(eng::RectTransform* panel, const char* name, const char* picture) {
  eng::GameObject* go = eng::CreateUiObject(name, panel)->gameObject();
  go->layer = 5;
  auto* image = go->AddComponent<eng::UiImage>();
  image->SetSprite(Picture(picture));
  // Slots are rarely square, so the picture keeps its proportions instead of stretching.
  image->SetPreserveAspect(true);
  auto* button = go->AddComponent<eng::Button>();
  button->SetTargetGraphic(image);
  return button;
}

}  // namespace

// The setting is a percentage, while anchors run from 0 to 1.
float UpperMenuScene::PanelFromY() { return GameSettings::AwardsBarToYPercent / 100; }

UpperMenuControllerScript* UpperMenuScene::Build(eng::GameObject& upperMenu) {
  auto* upper = upperMenu.AddComponent<UpperMenuControllerScript>();
  KolvuUgUiDialogScaffold::EnsureOverlayCanvas(upper, CanvasSortingOrder);
  eng::RectTransform* panel = eng::CreateUiObject("UpperPanel", &upperMenu);
  panel->gameObject()->layer = 5;
  panel->SetAnchorMin({0, PanelFromY()});
  panel->SetAnchorMax({1, 1});
  // With zero offsets the panel's edges lie exactly on its anchors, so it follows the screen's
  // size.
  panel->SetOffsetMin({0, 0});
  panel->SetOffsetMax({0, 0});
  panel->gameObject()->AddComponent<eng::UiImage>()->SetColor(FieldBackgroundConfig::UpperMenuBar());

  eng::Button* menu = IconButton(panel, "MenuButton", "menu");
  // The handler holds a plain pointer to the component, and the connection is handed to the button
  // to own.
  menu->OwnSubscription(menu->onClick.Connect([upper] { upper->MenuButtonClick(); }));
  IconButton(panel, "SettingsButton", "settings");
  IconButton(panel, "LoginProfileButton", "account");

  auto* label = eng::CreateUiObject("LevelInfo", panel)->gameObject()->AddComponent<eng::UiText>();
  label->SetFont(eng::Font::Default());

  upper->pictures = {.onlineStatusOnlineSprite = Picture("online"),
                     .onlineStatusOfflineSprite = Picture("offline"),
                     .scoreIconSprite = Picture("score"),
                     .gameManagerSprite = Picture("games"),
                     .emptyMailboxSprite = Picture("mailbox_empty"),
                     .fullMailboxSprite = Picture("mailbox_full"),
                     .portraitMenuBarSprite = Picture("portrait_menu"),
                     .zintolaGameLogoSprite = Picture("logo_zintola"),
                     .pombrelGameLogoSprite = Picture("logo_pombrel"),
                     .quelmiraGameLogoSprite = Picture("logo_quelmira")};
  return upper;
}

}  // namespace qm
