/*
 * Runs the upper bar: action buttons, online and mailbox icons, the user's name and the game logo
 * with its tooltip. Init finds the panel, adds what it lacks and wires the clicks; Update lays the
 * bar out again when the screen's size changes. In portrait the action buttons move into a
 * dropdown behind a toggle, and two flags, for the mode and for the open dropdown, decide where
 * they sit and whether they show. Keyboard focus walks the same buttons through an input scope
 * that is released in LateUpdate. Actions close dropdown and focus first, then call the
 * dispatcher.
 */
#include "src/bars/upper_menu_controller_script.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/bars/awards_bar_controller.h"
#include "src/bars/bar_text_line.h"
#include "src/bars/competition_mailbox_service.h"
#include "src/bars/game_message_bar_text_fit.h"
#include "src/bars/target_info_bar_controller.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/field_background_config.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hierarchy_util.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_selectable_focus_ring.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/foundation/ui/kolvu_ui_theme.h"
#include "src/foundation/ui/virtual_screen_ui_layout.h"
#include "src/foundation/user_conf.h"
#include "src/foundation/virtual_screen.h"
#include "src/online/auth_session.h"
#include "src/online/vestro_connectivity_service.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/menu_controller_script.h"
#include "src/shell/screen_settings.h"
#include "src/shell/settings_controller_script.h"

namespace qm {
namespace {

using LevelLayout = UpperMenuLevelLayout;
using PortraitLayout = UpperMenuPortraitLayout;

constexpr eng::Color kWhite{1, 1, 1, 1};
// Fully transparent: an image in this colour shows nothing but can still catch taps.
constexpr eng::Color kClear{1, 1, 1, 0};
// Around the white user name, which the light bar would swallow.
constexpr eng::Color kUserLabelOutline{0.14f, 0.2f, 0.32f, 0.9f};
// The icons' ink, and a wash of it behind the button the keys are on.
constexpr eng::Color kFocusRing{0.14f, 0.2f, 0.32f, 1};
constexpr eng::Color kKeyboardHighlight{0.14f, 0.2f, 0.32f, 0.16f};

// Returns the image already there when there is one, so the Ensure methods can run again without
// stacking components.
eng::UiImage* AddImage(eng::GameObject* go) {
  auto* image = go->GetOrAddComponent<eng::UiImage>();
  return image;
}

// `image` shows `sprite` and draws exactly when there is one.
void ShowSprite(eng::UiImage* image, const UpperMenuControllerScript::SpritePtr& sprite) {
  if (!image) return;
  image->SetSprite(sprite);
  image->SetEnabled(sprite != nullptr);
}

// With a null target the button keeps whatever target graphic it has.
eng::Button* AddButtonOn(eng::GameObject* go, eng::UiImage* target) {
  auto* button = go->GetOrAddComponent<eng::Button>();
  if (target) button->SetTargetGraphic(target);
  return button;
}

// The direct child `name` of `parent`, or a new one with an aspect-keeping image (and a button
// on it when `withButton`).
eng::GameObject* EnsurePanelChild(eng::RectTransform* parent, std::string_view name, bool withButton) {
  // A child that exists is returned untouched, with neither image nor button added. That is why
  // the callers ask for both again.
  if (eng::GameObject* existing = parent->gameObject()->FindChild(name)) return existing;
  eng::GameObject* go = eng::CreateUiObject(std::string(name), parent)->gameObject();
  go->layer = 5;
  eng::UiImage* image = AddImage(go);
  image->SetPreserveAspect(true);
  // Plain pictures let taps pass through to what lies behind them.
  image->SetRaycastTarget(withButton);
  if (withButton) AddButtonOn(go, image);
  return go;
}

void ReplaceClick(eng::Button* button, std::function<void()> action) {
  if (!button) return;
  // Old handlers go first; otherwise wiring a button twice would run its action twice per tap.
  button->onClick.DisconnectAll();
  // The button owns the connection, so no handle has to be kept here.
  button->OwnSubscription(button->onClick.Connect(std::move(action)));
}

void Deactivate(eng::GameObject* go) {
  if (go) go->SetActive(false);
}

}  // namespace

// ---- set-up ----

void UpperMenuControllerScript::Init(DispatcherScript& dispatcher) {
  disp = &dispatcher;
  eng::GameObject* panel = HierarchyUtil::FindByNameInHierarchy(gameObject(), "UpperPanel");
  upperPanelRect = panel ? panel->GetComponent<eng::RectTransform>() : nullptr;
  // Without the panel nothing is built. The later methods therefore test upperPanelRect or the
  // part they need.
  if (!upperPanelRect) return;
  canvasTransform = upperPanelRect->parentRect();
  // Taken before the first layout changes the anchors. Each later layout starts from these values,
  // so repeated resizing does not add up.
  originalAnchorMinY = upperPanelRect->anchorMin().y;
  originalAnchorMaxY = upperPanelRect->anchorMax().y;
  // This pass sets the panel's bounds, on which the sizes of the parts depend. The orientation is
  // applied once more further down, when the remaining parts are there.
  ApplyVirtualScreenLayout();
  if (auto* image = panel->GetComponent<eng::UiImage>()) image->SetColor(FieldBackgroundConfig::UpperMenuBar());
  WireUpperBarButton("SettingsButton", &UpperMenuControllerScript::SettingsButtonClick);
  WireUpperBarButton("LoginProfileButton", &UpperMenuControllerScript::LoginProfileButtonClick);
  EnsureOnlineStatusIcon();
  EnsureMailboxButton();
  EnsureGameManagerButton();
  // The bar shows neither level nor score through these children, so those that exist are switched
  // off.
  for (const char* name : {"LevelIcon", "LevelLetter", "LevelValue", "ScoreIcon", "ScoreValue"}) {
    Deactivate(panel->FindChild(name));
  }
  EnsureInfoLabels();
  EnsureGameLogo();
  EnsurePortraitUi();
  // Repeated now that the logo, label, icons and buttons exist, so that they too get their places
  // for the current orientation.
  ApplyPortraitOrLandscapeLayout();
  RefreshLevelInfo();
  RefreshOnlineStatusIcon();
  RefreshMailboxIcon();
}

// Searched by name on each call and through the whole hierarchy below this object, because
// portrait mode takes the buttons out of the panel and puts them under the dropdown.
eng::GameObject* UpperMenuControllerScript::ActionButton(std::string_view name) const {
  return HierarchyUtil::FindByNameInHierarchy(gameObject(), name);
}

// The action is a pointer to a member function, called on this object at each tap. A missing
// button is logged and skipped, so the rest of the bar still works.
void UpperMenuControllerScript::WireUpperBarButton(std::string_view name, void (UpperMenuControllerScript::*action)()) {
  eng::GameObject* go = ActionButton(name);
  if (!go) {
    eng::Log::Warning("UpperMenuController: button not found: " + std::string(name));
    return;
  }
  auto* button = go->GetComponent<eng::Button>();
  // A bare object becomes a button here, with its own image, if it has one, as the target graphic.
  if (!button) button = AddButtonOn(go, go->GetComponent<eng::UiImage>());
  ReplaceClick(button, [this, action] { (this->*action)(); });
}

void UpperMenuControllerScript::ApplyButtonSlot(std::string_view name, UpperMenuSlot slot) {
  eng::GameObject* go = ActionButton(name);
  if (!go) return;
  eng::RectTransform* rect = eng::RectTransform::Of(go);
  // A slot gives the horizontal share of the parent; vertically the button fills it. The pivot is
  // left as it was.
  PlaceUpperMenuRect(rect, {slot.from, 0}, {slot.to, 1}, rect->pivot());
}

// These slots are shares of the bar, so they suit buttons that sit on the panel; inside the
// dropdown LayoutDropdownButtons sets rows instead.
void UpperMenuControllerScript::LayoutActionButtons() {
  ApplyButtonSlot("MailboxButton", MailboxSlot);
  ApplyButtonSlot("LoginProfileButton", LoginSlot);
  ApplyButtonSlot("SettingsButton", SettingsSlot);
  ApplyButtonSlot("GameManagerButton", GameManagerSlot);
  ApplyButtonSlot("MenuButton", MenuSlot);
}

void UpperMenuControllerScript::EnsureOnlineStatusIcon() {
  eng::GameObject* go = EnsurePanelChild(upperPanelRect, "OnlineStatusIcon", false);
  onlineStatusIcon = AddImage(go);
  onlineStatusIcon->SetPreserveAspect(true);
  onlineStatusIcon->SetRaycastTarget(false);
  // A provisional place; LayoutGameLogo replaces it with a slot computed from the bar's real size.
  PlaceUpperMenuRect(eng::RectTransform::Of(go), {0, 0.1f}, {0.05f, 0.9f}, {0.5f, 0.5f});
}

void UpperMenuControllerScript::EnsureMailboxButton() {
  // Asked before EnsurePanelChild, which would create the button and make the answer always false.
  const bool created = !upperPanelRect->gameObject()->FindChild("MailboxButton");
  eng::GameObject* go = EnsurePanelChild(upperPanelRect, "MailboxButton", true);
  mailboxIcon = AddImage(go);
  mailboxIcon->SetPreserveAspect(true);
  mailboxButton = AddButtonOn(go, mailboxIcon);
  ApplyButtonSlot("MailboxButton", MailboxSlot);
  ReplaceClick(mailboxButton, [this] { MailboxButtonClick(); });
  // A new icon has no picture yet, so it gets one at once.
  if (created) RefreshMailboxIcon();
}

void UpperMenuControllerScript::EnsureGameManagerButton() {
  eng::GameObject* go = EnsurePanelChild(upperPanelRect, "GameManagerButton", true);
  gameManagerIcon = AddImage(go);
  gameManagerIcon->SetPreserveAspect(true);
  // Without a picture the call is skipped, since ShowSprite would switch off an image the button
  // may already have.
  if (pictures.gameManagerSprite) ShowSprite(gameManagerIcon, pictures.gameManagerSprite);
  gameManagerButton = AddButtonOn(go, gameManagerIcon);
  ApplyButtonSlot("GameManagerButton", GameManagerSlot);
  ReplaceClick(gameManagerButton, [this] { GameManagerButtonClick(); });
}

void UpperMenuControllerScript::EnsureInfoLabels() {
  for (const char* name : {"LevelLetter", "LevelValue"}) Deactivate(upperPanelRect->gameObject()->FindChild(name));
  // The label is looked for under the dispatcher's object, not under the panel.
  eng::GameObject* go = disp ? HierarchyUtil::FindByNameInHierarchy(disp->gameObject(), "LevelInfo") : nullptr;
  if (!go) return;
  userLabel = go->GetComponent<eng::UiText>();
  if (!userLabel) return;
  if (!userLabel->font()) userLabel->SetFont(eng::Font::Default());
  userLabel->SetRaycastTarget(false);
  userLabel->SetAutoSize(true);
  // These are starting limits; LayoutGameLogo sets the upper one again for each orientation.
  userLabel->SetFontSizeMin(LevelLayout::InfoLabelFontSizeMin);
  userLabel->SetFontSizeMax(LevelLayout::InfoLabelFontSizeMax);
  userLabel->SetAlignment(eng::HorizontalAlignment::Right, eng::VerticalAlignment::Middle);
  userLabel->SetColor(kWhite);
  userLabel->SetWordWrap(false);
  // With wrapping off, a long name first shrinks to the smallest size and is then cut with an
  // ellipsis, so it stays on one line.
  userLabel->SetOverflowMode(eng::UiText::OverflowMode::Ellipsis);
  // A name is the player's own text, never markup.
  userLabel->SetRichText(false);
  auto* outline = go->GetOrAddComponent<eng::Outline>();
  outline->SetEffectColor(kUserLabelOutline);
  outline->SetEffectDistance({2, -2});
  // Once renamed, the label is no longer found as "LevelInfo", so a second call returns early and
  // leaves userLabel as it is.
  go->SetName("UserInfo");
}

// ---- edition logo ----

void UpperMenuControllerScript::EnsureGameLogo() {
  // The application code selects which of the three pictures is shown.
  const SpritePtr picture =
      UpperMenuGameLogoLayout::SelectSprite(ApplicationSettings::AppCode, pictures.zintolaGameLogoSprite,
                                            pictures.pombrelGameLogoSprite, pictures.quelmiraGameLogoSprite);
  eng::GameObject* go = EnsurePanelChild(upperPanelRect, "GameLogoButton", true);
  gameLogoRt = eng::RectTransform::Of(go);
  gameLogoIcon = AddImage(go);
  gameLogoIcon->SetPreserveAspect(true);
  gameLogoIcon->SetColor(kWhite);
  gameLogoIcon->SetRaycastTarget(true);
  ShowSprite(gameLogoIcon, picture);
  gameLogoButton = AddButtonOn(go, gameLogoIcon);
  // No transition, so pressing or focusing does not tint the picture.
  gameLogoButton->SetTransition(eng::Selectable::Transition::None);
  ReplaceClick(gameLogoButton, [this] { OnGameLogoClicked(); });
  // Without a picture the image is disabled, and the button must not react either.
  gameLogoButton->SetInteractable(picture != nullptr);
  EnsureGameLogoTooltip();
  // Comes last, because it places the logo, and an open tooltip is placed from the logo.
  LayoutGameLogo();
}

void UpperMenuControllerScript::EnsureGameLogoTooltip() {
  // Built once and kept hidden between uses; without a canvas there is no parent for it yet, and a
  // later call tries again.
  if (gameLogoTooltipRoot || !canvasTransform) return;
  const BarInfoTooltip tip = BarInfoTooltip::Build(canvasTransform, "GameLogoTooltip", GameLogoTooltipBackground, false);
  tip.root->SetAnchorMin({0.5f, 0.5f});
  tip.root->SetAnchorMax({0.5f, 0.5f});
  // A pivot in the top left corner makes the anchored position that corner, which
  // PositionGameLogoTooltip relies on.
  tip.root->SetPivot({0, 1});
  gameLogoTooltipRoot = tip.root->gameObject();
  gameLogoTooltipLabel = tip.label;
}

void UpperMenuControllerScript::OnGameLogoClicked() {
  // A second tap on the logo closes the tooltip before its time is up.
  if (gameLogoTooltipRoot && gameLogoTooltipRoot->activeSelf()) {
    HideGameLogoTooltip();
  } else {
    ShowGameLogoTooltip();
  }
}

void UpperMenuControllerScript::ShowGameLogoTooltip() {
  EnsureGameLogoTooltip();
  if (!gameLogoTooltipRoot || !gameLogoTooltipLabel) return;
  // The tooltip's greatest width follows the bar; the screen's width stands in when there is no
  // panel.
  const float widthSource = upperPanelRect ? upperPanelRect->rect().width : static_cast<float>(eng::Screen::width());
  gameLogoTooltipLabel->SetText(ApplicationSettings::GameDisplayName);
  // The size has to be fitted to the text before the tooltip is placed, because the placing reads
  // its width to keep it on the canvas.
  BarInfoTooltip::FitToText(eng::RectTransform::Of(gameLogoTooltipRoot), gameLogoTooltipLabel,
                            GameMessageBarTextFit::RepresentationTooltipMaxWidth(std::max(widthSource, 1.0f)));
  gameLogoTooltipRoot->SetActive(true);
  PositionGameLogoTooltip();
  PlaceGameLogoTooltipAboveAwards();
  // An earlier countdown is stopped, or it would hide the newly shown tooltip too soon.
  if (gameLogoTooltipHideRoutine.IsRunning()) StopRoutine(gameLogoTooltipHideRoutine);
  gameLogoTooltipHideRoutine = StartRoutine(HideGameLogoTooltipAfterDelay());
}

eng::Routine UpperMenuControllerScript::HideGameLogoTooltipAfterDelay() {
  // Waits in real time, so a changed time scale does not lengthen or shorten the display.
  co_await eng::WaitForSecondsRealtime(GameMessageBarTextFit::InfoTooltipVisibleSeconds);
  // The routine clears its own handle and hides the tooltip directly. Calling HideGameLogoTooltip
  // from here would try to stop the routine that is running.
  gameLogoTooltipHideRoutine.Reset();
  Deactivate(gameLogoTooltipRoot);
}

void UpperMenuControllerScript::HideGameLogoTooltip() {
  // Stops the pending countdown as well, so that it cannot act on a tooltip opened later.
  if (gameLogoTooltipHideRoutine.IsRunning()) StopRoutine(gameLogoTooltipHideRoutine);
  gameLogoTooltipHideRoutine.Reset();
  Deactivate(gameLogoTooltipRoot);
}

void UpperMenuControllerScript::PositionGameLogoTooltip() {
  if (!gameLogoTooltipRoot || !gameLogoRt || !canvasTransform) return;
  // Corner 0 is the lower left one, so the tooltip hangs below the logo, flush with its left side.
  const eng::Vec2 corner = gameLogoRt->GetWorldCorners()[0];
  eng::Vec2 local;
  if (!eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(
          canvasTransform, eng::RectTransformUtility::WorldToScreenPoint(corner), local)) {
    return;
  }
  eng::RectTransform* tip = eng::RectTransform::Of(gameLogoTooltipRoot);
  tip->SetAnchorMin({0.5f, 0.5f});
  tip->SetAnchorMax({0.5f, 0.5f});
  tip->SetPivot({0, 1});
  // Positions count from the canvas centre, so the edges lie at plus and minus half its width. On
  // a canvas of 540, a tooltip 160 wide wanted at x = 200 would end at 360, past 270, and is moved
  // to 110.
  const float half = canvasTransform->rect().width / 2;
  const float width = tip->sizeDelta().x;
  float x = local.x;
  if (x + width > half) x = half - width;
  // Applied last, so a tooltip wider than the canvas keeps its left edge, where the text begins,
  // in view.
  x = std::max(x, -half);
  tip->SetAnchoredPosition({x, local.y - 4});
}

// Raises the tooltip over the bars but keeps it under the overlays and the portrait menu, by
// moving those behind it in the sibling order, where later means drawn on top.
void UpperMenuControllerScript::PlaceGameLogoTooltipAboveAwards() {
  if (!gameLogoTooltipRoot || !canvasTransform) return;
  gameLogoTooltipRoot->SetAsLastSibling();
  // Collected first and moved afterwards, because SetAsLastSibling changes the very list of
  // children being walked.
  std::vector<eng::GameObject*> above;
  for (eng::GameObject* child : canvasTransform->gameObject()->children()) {
    const std::string& name = child->name();
    if (child != gameLogoTooltipRoot &&
        (name == "UiOverlayRoot" || name == "AwardsGalleryRoot" || name == "CompetitionMailboxRoot" ||
         name == "PortraitMenuOutsideCatcher" || name == "PortraitMenuDropdown" || name == "PortraitMenuToggle")) {
      above.push_back(child);
    }
  }
  // Moved in the order found, so these objects keep their order among themselves.
  for (eng::GameObject* child : above) child->SetAsLastSibling();
}

void UpperMenuControllerScript::LayoutGameLogo() {
  if (!upperPanelRect) return;
  // The floors keep the slot computations from working with a zero width or height before the
  // panel has a size.
  const float w = std::max(upperPanelRect->rect().width, 1.0f);
  const float h = std::max(upperPanelRect->rect().height, 1.0f);
  UpperMenuGameLogoLayout::Apply(gameLogoRt, UpperMenuGameLogoLayout::Slot(w, h));
  if (onlineStatusIcon) {
    const UpperMenuSlot online = LevelLayout::OnlineSlot(w, h);
    // Splits the height the icon leaves free evenly above and below: a fraction of 0.8 would give
    // 0.1 on each side.
    const float inset = (1 - LevelLayout::ConnectionIconHeightFraction) / 2;
    PlaceUpperMenuRect(onlineStatusIcon->rectTransform(), {online.from, inset}, {online.to, 1 - inset}, {0.5f, 0.5f});
  }
  if (userLabel) {
    // The slot depends on the orientation, so portraitModeActive must be up to date before this
    // method is called.
    const UpperMenuSlot user = LevelLayout::UserSlot(w, h, portraitModeActive);
    PlaceUpperMenuRect(userLabel->rectTransform(), {user.from, LevelLayout::UserLabelVerticalInset},
                       {user.to, 1 - LevelLayout::UserLabelVerticalInset}, {0.5f, 0.5f});
    // In portrait the largest size is derived from the bar's height; in landscape it is a
    // constant.
    const float maxSize = portraitModeActive ? LevelLayout::PortraitUserFontSizeMax(h) : LevelLayout::InfoLabelFontSizeMax;
    userLabel->SetAutoSize(true);
    userLabel->SetFontSizeMin(LevelLayout::InfoLabelFontSizeMin);
    userLabel->SetFontSizeMax(maxSize);
    userLabel->SetFontSize(maxSize);
  }
  // An open tooltip follows the logo to its new place.
  if (gameLogoTooltipRoot && gameLogoTooltipRoot->activeSelf()) PositionGameLogoTooltip();
}

// ---- layout ----

void UpperMenuControllerScript::ApplyVirtualScreenLayout() {
  // Remembered so that Update can tell when the size has changed.
  lastScreenWidth = eng::Screen::width();
  lastScreenHeight = eng::Screen::height();
  // Starts from the anchors stored in Init, not from the current ones, which an earlier call has
  // already changed.
  VirtualScreenUiLayout::ApplyHorizontalBounds(upperPanelRect, originalAnchorMinY, originalAnchorMaxY,
                                               MinimalYXRatioPercentOf(disp));
  ApplyPortraitOrLandscapeLayout();
}

void UpperMenuControllerScript::SetActionButtonsActive(bool active) {
  for (std::string_view name : PortraitButtonNames) {
    if (eng::GameObject* go = ActionButton(name)) go->SetActive(active);
  }
}

void UpperMenuControllerScript::ApplyPortraitOrLandscapeLayout() {
  if (!upperPanelRect) return;
  const bool portrait = PortraitLayout::ShouldUsePortraitDropdownNow();
  // Compared before the flag changes below. The focus order and arrow keys are registered for one
  // orientation, so a switch has to give the focus up.
  if (portrait != portraitModeActive) LeaveKeyboardFocus();
  if (!portrait) {
    if (portraitModeActive || portraitDropdownOpen) {
      // Called while portraitModeActive may still be true, so it can hide the buttons;
      // SetActionButtonsActive(true) below shows them again.
      ClosePortraitDropdown();
      for (std::string_view name : PortraitButtonNames) {
        eng::GameObject* go = ActionButton(name);
        // The buttons return to the panel with their local values kept, and LayoutActionButtons
        // then gives them their slots on the bar.
        if (go && go->parent() != upperPanelRect->gameObject()) go->SetParent(upperPanelRect->gameObject(), false);
      }
      LayoutActionButtons();
    }
    portraitModeActive = false;
    // The toggle, dropdown and catcher are hidden and not destroyed, so the next turn to portrait
    // uses them again.
    for (eng::GameObject* go : {portraitToggleButton, portraitDropdown, portraitOutsideCatcher}) Deactivate(go);
    SetActionButtonsActive(true);
    LayoutActionButtons();
    LayoutGameLogo();
    return;
  }
  // Set before the calls below, since LayoutGameLogo reads it for the user's slot and font size.
  portraitModeActive = true;
  EnsurePortraitUi();
  MoveButtonsIntoDropdown();
  LayoutPortraitChrome();
  if (portraitToggleButton) portraitToggleButton->SetActive(true);
  for (eng::GameObject* go : {portraitDropdown, portraitOutsideCatcher}) {
    // Follows the flag, so a dropdown that was open stays open through a resize.
    if (go) go->SetActive(portraitDropdownOpen);
  }
  // With the dropdown closed the buttons are inactive themselves, not just hidden by their parent.
  SetActionButtonsActive(portraitDropdownOpen);
  LayoutGameLogo();
  if (portraitDropdownOpen) BringPortraitChromeToFront();
}

void UpperMenuControllerScript::EnsurePortraitUi() {
  // Each part is created once. On later calls the existing ones are left alone, apart from the
  // toggle's picture.
  if (!canvasTransform) return;
  if (!portraitOutsideCatcher) {
    // Covers the whole canvas while the dropdown is open, so a tap anywhere outside it lands here
    // and closes it.
    eng::RectTransform* rt = PlaceStretched(eng::CreateUiObject("PortraitMenuOutsideCatcher", canvasTransform), {0, 0}, {1, 1});
    auto* image = AddImage(rt->gameObject());
    image->SetColor(kClear);
    image->SetRaycastTarget(true);
    auto* button = AddButtonOn(rt->gameObject(), nullptr);
    button->SetTransition(eng::Selectable::Transition::None);
    ReplaceClick(button, [this] { ClosePortraitDropdown(); });
    portraitOutsideCatcher = rt->gameObject();
    portraitOutsideCatcher->SetActive(false);
  }
  if (!portraitDropdown) {
    portraitDropdownRt = eng::CreateUiObject("PortraitMenuDropdown", canvasTransform);
    auto* image = AddImage(portraitDropdownRt->gameObject());
    image->SetColor(FieldBackgroundConfig::UpperMenuBar());
    // Catches the taps between the buttons, which would otherwise reach the catcher behind and
    // close the dropdown.
    image->SetRaycastTarget(true);
    // The dropdown stands out from the bars it hangs over.
    auto* outline = portraitDropdownRt->gameObject()->AddComponent<eng::Outline>();
    outline->SetEffectColor(KolvuUiTheme::ButtonBorder);
    outline->SetEffectDistance({2, -2});
    portraitDropdown = portraitDropdownRt->gameObject();
    portraitDropdown->SetActive(false);
  }
  if (!portraitToggleButton) {
    portraitToggleRt = eng::CreateUiObject("PortraitMenuToggle", canvasTransform);
    eng::GameObject* go = portraitToggleRt->gameObject();
    auto* image = AddImage(go);
    image->SetPreserveAspect(false);
    image->SetColor(kWhite);
    image->SetRaycastTarget(true);
    ShowSprite(image, pictures.portraitMenuBarSprite);
    // The toggle is wired to the open and close logic, which does nothing outside portrait mode.
    ReplaceClick(AddButtonOn(go, image), [this] { TogglePortraitDropdown(); });
    portraitToggleButton = go;
    portraitToggleButton->SetActive(false);
  } else if (pictures.portraitMenuBarSprite) {
    // On later calls the picture is set again, in case it arrived after the toggle was made;
    // without one the old picture stays.
    ShowSprite(portraitToggleButton->GetComponent<eng::UiImage>(), pictures.portraitMenuBarSprite);
  }
}

void UpperMenuControllerScript::LayoutPortraitChrome() {
  if (!upperPanelRect || !portraitToggleRt || !portraitDropdownRt) return;
  const float h = upperPanelRect->rect().height;
  const float w = upperPanelRect->rect().width;
  const float s = PortraitLayout::ToggleButtonSize(h).height;
  // The right edge of the virtual screen as a fraction of the canvas, so toggle and dropdown line
  // up with the bar and not with the physical screen.
  const float r = VirtualScreen::ComputeCurrent(MinimalYXRatioPercentOf(disp)).NormalizedRight();
  portraitToggleRt->SetAnchorMin({r, 1});
  portraitToggleRt->SetAnchorMax({r, 1});
  portraitToggleRt->SetPivot({1, 1});
  portraitToggleRt->SetSizeDelta({s, s});
  portraitToggleRt->SetAnchoredPosition({0, 0});
  const PortraitLayout::Size button = PortraitLayout::ButtonSize(w, h);
  portraitDropdownRt->SetAnchorMin({r, 1});
  portraitDropdownRt->SetAnchorMax({r, 1});
  portraitDropdownRt->SetPivot({1, 1});
  // At least as wide as the toggle it hangs from.
  portraitDropdownRt->SetSizeDelta({std::max(s, button.width), PortraitLayout::DropdownHeight(button.height)});
  // Lowered by the toggle's height, so its top edge meets the toggle's lower one.
  portraitDropdownRt->SetAnchoredPosition({0, -s});
  LayoutDropdownButtons();
}

void UpperMenuControllerScript::MoveButtonsIntoDropdown() {
  if (!portraitDropdown) return;
  int index = 0;
  for (std::string_view name : PortraitButtonNames) {
    eng::GameObject* go = ActionButton(name);
    if (go) {
      if (go->parent() != portraitDropdown) go->SetParent(portraitDropdown, false);
      // The sibling order follows PortraitButtonNames, the same order that gives the rows.
      go->SetSiblingIndex(index);
    }
    // Counted for an absent button as well, so the numbers keep matching the list.
    ++index;
  }
  LayoutDropdownButtons();
}

void UpperMenuControllerScript::LayoutDropdownButtons() {
  if (!portraitDropdown) return;
  // A float, so that the row shares below are not cut to whole numbers.
  constexpr float n = PortraitLayout::DropdownButtonCount;
  int index = 0;
  for (std::string_view name : PortraitButtonNames) {
    const float i = static_cast<float>(index++);
    eng::GameObject* go = portraitDropdown->FindChild(name);
    // The index has already moved on, so an absent button leaves its row empty and the others keep
    // theirs.
    if (!go) continue;
    eng::RectTransform* rect = eng::RectTransform::Of(go);
    // Rows fill the dropdown from the top. With n = 5, row 0 would take 0.8 to 1 and row 1 would
    // take 0.6 to 0.8.
    PlaceUpperMenuRect(rect, {0, 1 - (i + 1) / n}, {1, 1 - i / n}, {0.5f, 0.5f});
    rect->SetLocalScale({1, 1});
  }
}

void UpperMenuControllerScript::BringPortraitChromeToFront() {
  // The order matters: each call puts its object on top. The catcher must end up below the
  // dropdown, or it would take the taps meant for the buttons, and the toggle stays on top so it
  // can close the menu.
  for (eng::GameObject* go : {portraitOutsideCatcher, portraitDropdown, portraitToggleButton}) {
    if (go) go->SetAsLastSibling();
  }
}

void UpperMenuControllerScript::TogglePortraitDropdown() {
  if (!portraitModeActive) return;
  if (portraitDropdownOpen) {
    ClosePortraitDropdown();
  } else {
    OpenPortraitDropdown();
  }
}

void UpperMenuControllerScript::OpenPortraitDropdown() {
  if (!portraitModeActive) return;
  EnsurePortraitUi();
  // The buttons are moved and laid out before anything is shown, so the dropdown does not appear
  // half filled.
  MoveButtonsIntoDropdown();
  LayoutPortraitChrome();
  portraitDropdownOpen = true;
  for (eng::GameObject* go : {portraitDropdown, portraitOutsideCatcher}) {
    if (go) go->SetActive(true);
  }
  SetActionButtonsActive(true);
  BringPortraitChromeToFront();
  // Mail and connection may have changed while the button was hidden.
  RefreshMailboxIcon();
}

void UpperMenuControllerScript::ClosePortraitDropdown() {
  // Cleared in either orientation, since actions call this from the landscape bar too.
  portraitDropdownOpen = false;
  Deactivate(portraitDropdown);
  Deactivate(portraitOutsideCatcher);
  // In landscape the buttons sit on the bar and have to stay visible.
  if (portraitModeActive) SetActionButtonsActive(false);
  // Closed, the toggle is part of the bar again: the overlays a button opens cover it.
  PlaceBelowOverlays(portraitToggleRt, canvasTransform);
  // The buttons that held the focus are hidden now, so the focus goes with them.
  LeaveKeyboardFocus();
}

// ---- per frame ----

void UpperMenuControllerScript::Update() {
  // The size is polled each frame, and a full layout runs only when width or height differs from
  // the last one.
  if (upperPanelRect && (eng::Screen::width() != lastScreenWidth || eng::Screen::height() != lastScreenHeight)) {
    ApplyVirtualScreenLayout();
  }
  UpdateKeyboard();
}

void UpperMenuControllerScript::OnEnable() {
  // The object can be enabled before Init has set disp; in that case Init does the refresh.
  if (disp) RefreshLevelInfo();
}

void UpperMenuControllerScript::OnDisable() {
  HideGameLogoTooltip();
  // LateUpdate does not run while the component is disabled, so a pending release is dropped and
  // the scope is deactivated here at once.
  keyboardReleasePending = false;
  if (keyboardScope) keyboardScope->Deactivate();
}

// ---- keyboard ----

KolvuDialogInputScope* UpperMenuControllerScript::EnsureKeyboardScope() {
  // Created on first use, on the bar's panel, and kept from then on.
  if (!keyboardScope && upperPanelRect) keyboardScope = KolvuUgUiDialogScaffold::EnsureInputScope(upperPanelRect);
  return keyboardScope;
}

bool UpperMenuControllerScript::HasKeyboardFocus() const {
  // A scope waiting for its release still counts as active, but is reported here as having no
  // focus.
  return keyboardScope && keyboardScope->IsActive() && !keyboardReleasePending;
}

void UpperMenuControllerScript::EnterKeyboardFocus() {
  KolvuDialogInputScope* scope = EnsureKeyboardScope();
  if (!scope || HasKeyboardFocus()) return;
  // Taking the focus again in the frame it was given up cancels the release; otherwise LateUpdate
  // would end the new focus.
  keyboardReleasePending = false;
  // The order of the buttons and the keys differ by orientation, so old registrations cannot be
  // kept.
  scope->ClearRegistrations();
  const auto button = [this](std::string_view name) {
    eng::GameObject* go = ActionButton(name);
    return go ? go->GetComponent<eng::Button>() : nullptr;
  };
  // The theme's yellow ring would vanish on the bar.
  const auto focusable = [scope](eng::Selectable* control) {
    scope->RegisterFocusable(control);
    KolvuSelectableFocusRing::Ensure(control, kFocusRing);
  };
  if (portraitModeActive) {
    // Opened first, because in portrait the buttons are inactive until the dropdown shows them.
    OpenPortraitDropdown();
    // From the top, as the dropdown shows them.
    for (std::string_view name : PortraitButtonNames) focusable(button(name));
    scope->SetDirectionalKeyHandler([scope](eng::KeyCode key) {
      // Other keys return false, which reports them as not handled.
      if (key != eng::KeyCode::UpArrow && key != eng::KeyCode::DownArrow) return false;
      // The argument is true for the way back, so Up goes to the button above.
      scope->MoveFocus(key == eng::KeyCode::UpArrow);
      return true;
    });
    // Closing the dropdown also gives up the focus, so one cancel does both.
    scope->SetCancelAction([this] { ClosePortraitDropdown(); });
  } else {
    // From the left, as the bar shows them.
    focusable(gameLogoButton);
    // The names run from top to bottom in the dropdown, which on the bar is from right to left,
    // hence the reversed walk.
    for (auto it = PortraitButtonNames.rbegin(); it != PortraitButtonNames.rend(); ++it) focusable(button(*it));
    scope->SetDirectionalKeyHandler([scope](eng::KeyCode key) {
      if (key != eng::KeyCode::LeftArrow && key != eng::KeyCode::RightArrow) return false;
      scope->MoveFocus(key == eng::KeyCode::LeftArrow);
      return true;
    });
    scope->SetCancelAction([this] { LeaveKeyboardFocus(); });
  }
  scope->SetFirstFocus(button("MenuButton"));
  // After a cancelled release the scope is still active and needs no second activation.
  if (!scope->IsActive()) scope->Activate();
}

void UpperMenuControllerScript::LeaveKeyboardFocus() {
  // Released after this frame's updates, so the key that left the bar does not reach the board.
  if (keyboardScope && keyboardScope->IsActive()) keyboardReleasePending = true;
}

void UpperMenuControllerScript::LateUpdate() {
  // The request is acted on once per release and costs nothing in other frames.
  if (!keyboardReleasePending) return;
  keyboardReleasePending = false;
  if (keyboardScope) keyboardScope->Deactivate();
}

void UpperMenuControllerScript::UpdateKeyboardHighlight() {
  const eng::EventSystem* system = eng::EventSystem::current();
  eng::GameObject* selected = HasKeyboardFocus() && system ? system->currentSelectedGameObject() : nullptr;
  // Something else may be selected while the bar has the focus; just the logo and the action
  // buttons are marked.
  const bool ours = selected && (selected == (gameLogoButton ? gameLogoButton->gameObject() : nullptr) ||
                                 std::any_of(PortraitButtonNames.begin(), PortraitButtonNames.end(),
                                             [&](std::string_view name) { return ActionButton(name) == selected; }));
  if (!ours) {
    Deactivate(keyboardHighlight);
    return;
  }
  if (!keyboardHighlight) {
    // One highlight serves all the buttons: it is created under the first one selected and moved
    // from then on.
    eng::RectTransform* rect = eng::CreateUiObject("KeyboardHighlight", selected);
    auto* image = rect->gameObject()->AddComponent<eng::UiImage>();
    image->SetColor(kKeyboardHighlight);
    image->SetRaycastTarget(false);
    keyboardHighlight = rect->gameObject();
  }
  if (keyboardHighlight->parent() != selected) keyboardHighlight->SetParent(selected, false);
  // Stretched again after each move, so that it fills the button it is now under.
  PlaceStretched(eng::RectTransform::Of(keyboardHighlight), {0, 0}, {1, 1});
  // First among the siblings, so the button's other children are drawn over the wash.
  keyboardHighlight->SetAsFirstSibling();
  keyboardHighlight->SetActive(true);
}

void UpperMenuControllerScript::UpdateKeyboard() {
  if (!upperPanelRect || !disp) return;
  // Runs in each frame, focused or not, so the highlight also disappears once the focus is gone.
  UpdateKeyboardHighlight();
  if (HasKeyboardFocus()) {
    // A press anywhere off the bar hands the pointer back to the screen below.
    if (!portraitDropdownOpen && eng::Input::GetMouseButtonDown(0) &&
        !eng::RectTransformUtility::RectangleContainsScreenPoint(upperPanelRect, eng::Input::mousePosition())) {
      LeaveKeyboardFocus();
    }
    // While the bar has the focus, Tab is not read here and cannot enter it a second time.
    return;
  }
  // Tab takes the focus only over the play screen and only while no overlay blocks the game's
  // input, so it does not interfere with dialogs.
  if (eng::Input::GetKeyDown(eng::KeyCode::Tab) && disp->Screens().IsPlayScreenShown() &&
      !disp->IsBlockingGameInputForOverlay()) {
    EnterKeyboardFocus();
  }
}

// ---- refresh ----

void UpperMenuControllerScript::RefreshLevelInfo() {
  if (!disp || !disp->MyUserConf || !disp->MyUserConf->MyGameSettings) return;
  // Applied before the displays below are refreshed, so they show the level's settings as they now
  // stand.
  disp->MyUserConf->MyGameSettings->ApplyLevelDefaults();
  if (userLabel) {
    const AuthSession& session = AuthSession::Instance();
    const auto& user = session.CurrentUser();
    // Resolve picks text and style from the login state, the user name and the anonymous names.
    // Without a current user the name passed is empty.
    const UpperMenuUserDisplay::Shown shown = UpperMenuUserDisplay::Resolve(
        session.IsLoggedIn(), user ? user->username : std::string(), AnonymousUserService::IsAnonymousActive(),
        AnonymousUserService::LongName(), AnonymousUserService::ShortName());
    userLabel->SetFontStyle(shown.style);
    userLabel->SetText(shown.text);
  }
  RefreshOnlineStatusIcon();
  RefreshMailboxIcon();
  // The level also shows in the other bars, so this refresh reaches the awards bar and the target
  // bar too.
  if (AwardsBarController* awards = AwardsBarController::EnsureOn(disp)) awards->RefreshDisplay();
  if (TargetInfoBarController* targetBar = TargetInfoBarController::EnsureOn(disp)) targetBar->RefreshLevelExpression();
}

void UpperMenuControllerScript::RefreshOnlineStatusIcon() {
  ShowSprite(onlineStatusIcon, VestroConnectivityService::IsOnline() ? pictures.onlineStatusOnlineSprite
                                                                     : pictures.onlineStatusOfflineSprite);
}

void UpperMenuControllerScript::RefreshMailboxIcon() {
  if (!mailboxIcon) return;
  ShowSprite(mailboxIcon, CompetitionMailboxService::HasUnreadMailboxItems() ? pictures.fullMailboxSprite
                                                                           : pictures.emptyMailboxSprite);
  // The mailbox can be pressed only while online; its picture still tells whether there is unread
  // mail.
  if (mailboxButton) mailboxButton->SetInteractable(VestroConnectivityService::IsOnline());
}

// ---- actions ----

void UpperMenuControllerScript::CloseForAction() {
  ClosePortraitDropdown();
  LeaveKeyboardFocus();
}

void UpperMenuControllerScript::StopEndOfGameAndSounds() {
  // Uses disp without a test, so callers have to check it first, as the click handlers do.
  disp->DismissEndOfGameUi();
  if (disp->GameAudioSCR) disp->GameAudioSCR->StopSfx();
}

void UpperMenuControllerScript::ShowScreen(eng::GameObject* shown) {
  // The end-of-game display and the sounds are ended before the screen changes, so neither carries
  // over to the new one.
  StopEndOfGameAndSounds();
  disp->ShowOnly(shown);
}

void UpperMenuControllerScript::MenuButtonClick() {
  // Closing comes before the test of disp, so the menu folds up even when there is nowhere to go.
  CloseForAction();
  if (disp) ShowScreen(disp->MenuControllerGO);
}

void UpperMenuControllerScript::SettingsButtonClick() {
  CloseForAction();
  if (!disp) return;
  ShowScreen(disp->SettingsControllerGO);
  // The settings screen gets its labels anew on each opening, after it has been shown.
  if (disp->SettingsControllerSCR) disp->SettingsControllerSCR->ApplyLocalizedLabels();
}

void UpperMenuControllerScript::LoginProfileButtonClick() {
  CloseForAction();
  if (disp) ShowScreen(disp->LoginProfileControllerGO);
}

void UpperMenuControllerScript::MailboxButtonClick() {
  CloseForAction();
  // Checked again at the tap, because the connection may have dropped since the button was last
  // refreshed.
  if (disp && VestroConnectivityService::IsOnline()) disp->OpenCompetitionMailbox();
}

void UpperMenuControllerScript::GameManagerButtonClick() {
  CloseForAction();
  if (!disp) return;
  StopEndOfGameAndSounds();
  // Does not go through ShowScreen: the menu controller opens the game management itself.
  if (disp->MenuControllerSCR) disp->MenuControllerSCR->ManageGames();
}

}  // namespace qm
