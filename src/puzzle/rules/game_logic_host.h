#pragma once

// The play screen that owns a rules engine, as the engine sees it: its play field and move log, and
// through it the dispatcher (main state, game mode, settings, routine host), the audio, the editing
// focus and the end-of-game effects. All of these sit above the puzzle, so the play screen fills
// this interface; the same object is the fields' IFieldController, and its RulesEngine() is the
// GameLogic it owns.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "src/foundation/game_modes.h"
#include "src/puzzle/board/cell_ref.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/rules/game_move_sound.h"
#include "src/puzzle/rules/main_state_type.h"

namespace eng {
class Component;
}

namespace qm {

class FieldScript;
class GameEventContainer;
class HexaScript;

// A running blink of a derivation path (the end-of-game effect's routine).
class IEndOfGameBlink {
 public:
  // How long the blink after a game outside any list or competition runs.
  static constexpr double StandaloneVictoryLifetimeSeconds = 10.0;

  virtual ~IEndOfGameBlink() = default;
  // Ends the blink and restores the board at once.
  virtual void Stop() = 0;
};

struct EndOfGameBlinkRequest {
  // The cells that light up, in this order.
  std::vector<CellRef> path;
  // The reached target.
  CellRef target;
  // Further cells that blink with the target.
  std::vector<CellRef> furtherTargets;
  // How often the path is walked; 0 means no limit.
  int32_t pathBlinkCycles = 0;
  // Shows the firework on the target and makes the targets blink.
  bool showFirework = false;
  // 0 means no limit.
  double lifetimeSeconds = 0;
  // Run when the blink ends (also after Stop).
  std::function<void()> onFinished;
};

class IGameLogicHost : public IFieldController {
 public:
  // ---- the play screen ----
  // Null before the field exists.
  virtual FieldScript* PlayFieldScript() const = 0;
  // The move log of the running game; it outlives every engine made for it.
  virtual GameEventContainer& MoveLog() = 0;
  virtual FieldSessionMode CurrentFieldSessionMode() const = 0;
  virtual void RefreshGameMessageBar() = 0;
  virtual void RefreshChoiceFieldFromSettings() = 0;
  // Moves the editing focus to the cell (the editing machine's DoFocusPlayFieldCell).
  virtual void FocusPlayFieldCell(HexaScript* cell) = 0;

  // ---- the dispatcher ----
  // False while the play screen has no dispatcher; DispatcherSettings (UserConf's record) is then null.
  virtual bool HasDispatcher() const = 0;
  virtual MainStateType MainState() const = 0;
  virtual void SetMainState(MainStateType state) = 0;
  // The dispatcher's component, on which server and session routines run; null without one.
  virtual eng::Component* RoutineHost() const = 0;

  // ---- audio (no-ops without an audio controller) ----
  virtual void OnMoveOutcome(MoveSoundOutcome outcome) = 0;
  virtual void PlayVictory() = 0;
  // None without an audio controller.
  virtual std::optional<float> VictoryFanfareDurationSeconds() const = 0;
  virtual void StopSfx() = 0;

  // ---- end-of-game effects ----
  virtual std::shared_ptr<IEndOfGameBlink> StartEndOfGameBlink(EndOfGameBlinkRequest request) = 0;
  // Finds or creates the overlay under the dispatcher, gives its new-game button `onNewGame` and
  // shows it.
  virtual void ShowEndOfGameOverlay(std::function<void()> onNewGame) = 0;
  virtual void HideEndOfGameOverlay() = 0;
};

}  // namespace qm
