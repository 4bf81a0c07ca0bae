#pragma once

// The end-of-game effects in their plain form. The blink walks a reached target's derivation path
// cell by cell in changing colours, the firework "EndOfGamePositivEffect" stands on the target
// while the targets blink, and everything is restored when it ends or is stopped. The overlay
// "EndOfGameOverlay" under the dispatcher is a bar at the bottom with one new-game button; while it
// is open the dispatcher passes no input to the game.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "src/puzzle/rules/game_logic_host.h"

namespace eng {
class Button;
}

namespace qm {

class GameSettings;

class EndOfGameCOR final : public IEndOfGameBlink, public std::enable_shared_from_this<EndOfGameCOR> {
 public:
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
  static constexpr int CanvasSortingOrder = 50;

  // Finds or creates the overlay as a direct child of the dispatcher's object.
  static EndOfGameOverlayController& EnsureUnder(eng::GameObject* root);
  static bool IsOpenUnder(const eng::GameObject* root);
  static void HideHostedUnder(const eng::GameObject* root);
  static void RefreshLabelsHostedUnder(const eng::GameObject* root);

  void Init(std::function<void()> action);
  void Show();
  void Hide();
  bool IsVisible() const { return isOpen; }
  void RefreshLocalizedLabels();
  eng::Button* NewGameButton() const { return newGameButton; }

 private:
  static EndOfGameOverlayController* FindUnder(const eng::GameObject* root);
  void BuildUiIfNeeded();

  eng::Button* newGameButton = nullptr;
  bool isOpen = false;
  std::function<void()> onNewGameClicked;
};

}  // namespace qm
