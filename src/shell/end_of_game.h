#pragma once

// The end-of-game effects in their plain form. The blink walks a reached target's derivation path
// cell by cell in changing colours, the firework "EndOfGamePositivEffect" stands on the target
// while the targets blink, and everything is restored when it ends or is stopped. The overlay
// "EndOfGameOverlay" under the dispatcher is a bar at the bottom with one new-game button; while it
// is open the dispatcher passes no input to the game. The bar lies over the whole keypad, whose keys
// are then all inactive, so it never cuts a key in half and leaves the board and its path in view.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "src/puzzle/rules/game_logic_host.h"

namespace eng {
class Button;
class Canvas;
class RectTransform;
}  // namespace eng

namespace qm {

class GameSettings;
class KolvuDialogInputScope;

class EndOfGameCOR final : public IEndOfGameBlink, public std::enable_shared_from_this<EndOfGameCOR> {
 public:
  // The firework's side in cells.
  static constexpr float FireworkCellScale = 1.9f;
  // Starts the blink on `host`; `firework` may be null.
  static std::shared_ptr<EndOfGameCOR> Start(eng::Component& host, EndOfGameBlinkRequest request,
                                             const GameSettings& settings, eng::GameObject* firework);
  void Stop() override;

 private:
  static eng::Routine Run(std::shared_ptr<EndOfGameCOR> self);
  void DoRestoreVisuals();
  void SetBlinkTargetsActive(bool active);
  void Finish();

  EndOfGameBlinkRequest request;
  std::vector<CellRef> pathAsList;
  std::vector<CellRef> blinkTargets;
  float periodSeconds = 0.1f;
  std::vector<eng::Color> colors;
  eng::Handle<eng::GameObject> endOfGamePositiveEffect;
  bool finished = false;
};

class EndOfGameOverlayController final : public eng::Component {
 public:
  static constexpr std::string_view ObjectName = "EndOfGameOverlay";
  static constexpr std::string_view ContentRootName = "VirtualScreenEndOfGameContent";
  static constexpr int CanvasSortingOrder = 50;
  static constexpr int UiBuildVersion = 3;
  // The keypad's top edge as a fraction of the screen height (0 at the bottom); none when unknown.
  using KeypadTop = std::function<std::optional<float>()>;

  // Finds or creates the overlay as a direct child of the dispatcher's object.
  static EndOfGameOverlayController& EnsureUnder(eng::GameObject* root);
  static bool IsOpenUnder(const eng::GameObject* root);
  static void HideHostedUnder(const eng::GameObject* root);
  static void RefreshLabelsHostedUnder(const eng::GameObject* root);

  void Init(std::function<void()> action);
  void SetKeypadTop(KeypadTop provider) { keypadTop = std::move(provider); }
  void Show();
  void Hide();
  bool IsVisible() const { return isOpen; }
  void RefreshLocalizedLabels();
  eng::Button* NewGameButton() const { return newGameButton; }
  eng::RectTransform* BottomBar() const { return bottomBar; }
  void Update() override;

 private:
  static EndOfGameOverlayController* FindUnder(const eng::GameObject* root);
  void BuildUiIfNeeded();
  void ApplyVirtualScreenLayout();

  eng::Canvas* overlayCanvas = nullptr;
  eng::RectTransform* contentRoot = nullptr;
  eng::RectTransform* bottomBar = nullptr;
  eng::Button* newGameButton = nullptr;
  bool uiBuilt = false;
  int builtUiVersion = 0;
  bool isOpen = false;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
  KolvuDialogInputScope* inputScope = nullptr;
  std::function<void()> onNewGameClicked;
  KeypadTop keypadTop;
};

}  // namespace qm
