#pragma once

// The upper menu of the play screen, in its plain form: a bar on its own canvas at the top of the
// screen with the Menu, saved-games and Settings buttons and a line with the level and the total
// score. The
// overlay root and the play-screen bars are placed under its canvas.

#include <cstdint>
#include <string>

#include "engine/ui/rect_transform.h"
#include "src/puzzle/rules/bars_services.h"

namespace eng {
class Button;
class UiText;
}  // namespace eng

namespace qm {

class UpperMenuControllerScript final : public IUpperMenuController {
 public:
  static constexpr int CanvasSortingOrder = 30;
  // The bar covers the screen from here to the top.
  static constexpr float BarFromYPercent = 83;

  void Init(DispatcherScript& disp) override;
  void RefreshLevelInfo() override;
  void RefreshOnlineStatusIcon() override {}
  void RefreshMailboxIcon() override {}
  void MenuButtonClick() override;
  void SettingsButtonClick();
  // Opens the library over the play screen.
  void GameManagerButtonClick();

  eng::Button* MenuButton() const { return menuButton; }
  eng::Button* SettingsButton() const { return settingsButton; }
  eng::Button* GameManagerButton() const { return gameManagerButton; }

  void Update() override;

 private:
  void BuildUiIfNeeded();
  void Layout();

  DispatcherScript* disp = nullptr;
  eng::RectTransform* bar = nullptr;
  eng::Button* menuButton = nullptr;
  eng::Button* settingsButton = nullptr;
  eng::Button* gameManagerButton = nullptr;
  eng::UiText* infoLabel = nullptr;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
  int shownLevel = -1;
  int64_t shownScore = -1;
};

}  // namespace qm
