#pragma once

// The top bar of the app on "UpperMenuController": from the left the edition logo (a tap shows
// the game's name for a few seconds), the online-status icon and the user's name; from the right
// the menu, games, settings, account and mailbox buttons. On a portrait screen the five buttons
// move into a dropdown under a toggle at the bar's right end. The scene supplies "UpperPanel" under
// a canvas, the menu, settings and account buttons, the "LevelInfo" label and the pictures; the
// rest is made here and everything is sized as fractions of the bar.
//
// Keys: Tab on the play screen takes the keyboard into the bar (in portrait it opens the
// dropdown); the arrows move between the buttons, Enter presses one, Escape leaves.

#include <array>
#include <memory>
#include <string_view>

#include "engine/core/routine.h"
#include "src/bars/upper_menu_layout.h"
#include "src/puzzle/rules/bars_services.h"

namespace eng {
class Button;
class GameObject;
class RectTransform;
class Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace qm {

class KolvuDialogInputScope;

class UpperMenuControllerScript final : public IUpperMenuController {
 public:
  using SpritePtr = std::shared_ptr<const eng::Sprite>;

  // Assigned by the scene.
  struct Pictures {
    SpritePtr onlineStatusOnlineSprite;
    SpritePtr onlineStatusOfflineSprite;
    SpritePtr scoreIconSprite;
    SpritePtr gameManagerSprite;
    SpritePtr emptyMailboxSprite;
    SpritePtr fullMailboxSprite;
    SpritePtr portraitMenuBarSprite;
    SpritePtr zintolaGameLogoSprite;
    SpritePtr pombrelGameLogoSprite;
    SpritePtr quelmiraGameLogoSprite;
  };
  Pictures pictures;

  static constexpr std::array<std::string_view, 5> PortraitButtonNames = {
      "MenuButton", "GameManagerButton", "SettingsButton", "LoginProfileButton", "MailboxButton"};
  static constexpr eng::Color GameLogoTooltipBackground{0.94f, 0.98f, 0.94f, 0.98f};
  static constexpr UpperMenuSlot MailboxSlot = UpperMenuActionLayout::MailboxSlot;
  static constexpr UpperMenuSlot LoginSlot = UpperMenuActionLayout::LoginSlot;
  static constexpr UpperMenuSlot SettingsSlot = UpperMenuActionLayout::SettingsSlot;
  static constexpr UpperMenuSlot GameManagerSlot = UpperMenuActionLayout::GameManagerSlot;
  static constexpr UpperMenuSlot MenuSlot = UpperMenuActionLayout::MenuSlot;

  void Init(DispatcherScript& disp) override;
  void RefreshLevelInfo() override;
  void RefreshOnlineStatusIcon() override;
  void RefreshMailboxIcon() override;

  void MenuButtonClick() override;
  void SettingsButtonClick();
  void LoginProfileButtonClick();
  void MailboxButtonClick();
  void GameManagerButtonClick();
  void OnGameLogoClicked();

  const SpritePtr& ScoreIconSprite() const { return pictures.scoreIconSprite; }

  // ---- portrait dropdown ----
  void TogglePortraitDropdown();
  void OpenPortraitDropdown();
  void ClosePortraitDropdown();
  bool PortraitModeActive() const { return portraitModeActive; }
  bool PortraitDropdownOpen() const { return portraitDropdownOpen; }

  // ---- keyboard ----
  // Takes the keyboard into the bar (opening the dropdown in portrait); Escape leaves it.
  void EnterKeyboardFocus();
  void LeaveKeyboardFocus();
  bool HasKeyboardFocus() const;

  // The object of one of the five action buttons, wherever it is now.
  eng::GameObject* ActionButton(std::string_view name) const;
  eng::RectTransform* UpperPanel() const { return upperPanelRect; }
  eng::GameObject* PortraitToggle() const { return portraitToggleButton; }
  eng::GameObject* PortraitDropdown() const { return portraitDropdown; }
  eng::GameObject* PortraitOutsideCatcher() const { return portraitOutsideCatcher; }
  eng::GameObject* GameLogoTooltip() const { return gameLogoTooltipRoot; }
  eng::Button* GameLogoButton() const { return gameLogoButton; }
  eng::UiImage* GameLogoIcon() const { return gameLogoIcon; }
  eng::UiImage* OnlineStatusIcon() const { return onlineStatusIcon; }
  eng::UiImage* MailboxIcon() const { return mailboxIcon; }
  eng::Button* MailboxButton() const { return mailboxButton; }
  eng::UiText* UserLabel() const { return userLabel; }

  void Update() override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void WireUpperBarButton(std::string_view name, void (UpperMenuControllerScript::*action)());
  void ApplyButtonSlot(std::string_view name, UpperMenuSlot slot);
  void LayoutActionButtons();
  void EnsureOnlineStatusIcon();
  void EnsureMailboxButton();
  void EnsureGameManagerButton();
  void EnsureInfoLabels();
  void EnsureGameLogo();
  void EnsureGameLogoTooltip();
  void ShowGameLogoTooltip();
  void HideGameLogoTooltip();
  eng::Routine HideGameLogoTooltipAfterDelay();
  void PositionGameLogoTooltip();
  void PlaceGameLogoTooltipAboveAwards();
  void LayoutGameLogo();
  void ApplyVirtualScreenLayout();
  void ApplyPortraitOrLandscapeLayout();
  void EnsurePortraitUi();
  void LayoutPortraitChrome();
  void MoveButtonsIntoDropdown();
  void LayoutDropdownButtons();
  void SetActionButtonsActive(bool active);
  void BringPortraitChromeToFront();
  // What every button does first: the dropdown and the bar's keyboard focus close.
  void CloseForAction();
  // Leaves the play screen for `shown`, the end-of-game sequence and sounds stopped.
  void ShowScreen(eng::GameObject* shown);
  void StopEndOfGameAndSounds();
  void UpdateKeyboard();
  void UpdateKeyboardHighlight();
  KolvuDialogInputScope* EnsureKeyboardScope();

  DispatcherScript* disp = nullptr;
  eng::RectTransform* upperPanelRect = nullptr;
  eng::RectTransform* canvasTransform = nullptr;
  eng::UiImage* onlineStatusIcon = nullptr;
  eng::UiImage* mailboxIcon = nullptr;
  eng::Button* mailboxButton = nullptr;
  eng::UiImage* gameManagerIcon = nullptr;
  eng::Button* gameManagerButton = nullptr;
  eng::UiImage* gameLogoIcon = nullptr;
  eng::Button* gameLogoButton = nullptr;
  eng::RectTransform* gameLogoRt = nullptr;
  eng::GameObject* gameLogoTooltipRoot = nullptr;
  eng::UiText* gameLogoTooltipLabel = nullptr;
  eng::RoutineHandle gameLogoTooltipHideRoutine;
  eng::UiText* userLabel = nullptr;
  float originalAnchorMinY = 0;
  float originalAnchorMaxY = 1;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
  eng::GameObject* portraitOutsideCatcher = nullptr;
  eng::GameObject* portraitToggleButton = nullptr;
  eng::GameObject* portraitDropdown = nullptr;
  eng::RectTransform* portraitToggleRt = nullptr;
  eng::RectTransform* portraitDropdownRt = nullptr;
  bool portraitModeActive = false;
  bool portraitDropdownOpen = false;
  // The bar's keyboard scope, on "UpperPanel" in landscape and on the dropdown in portrait.
  KolvuDialogInputScope* keyboardScope = nullptr;
  bool keyboardReleasePending = false;
  eng::GameObject* keyboardHighlight = nullptr;
};

}  // namespace qm
