#pragma once

// The cell-editing state machine: holds the edit focus on one play-field cell, collects the typed
// characters in it and commits the value as one move of the move log (or restores the old value),
// runs undo, redo and focus navigation, toggles source and target marks in the creator and opens
// the main menu. After a committed move the play screen runs the rules engine.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/input_events.h"
#include "engine/world/transform.h"
#include "src/foundation/game_modes.h"
#include "src/foundation/hexa_state.h"
#include "src/puzzle/board/cell_ref.h"
#include "src/puzzle/editing/changing_input_auto_confirm_timer.h"
#include "src/puzzle/rules/game_event.h"

namespace eng {
class GameObject;
}

namespace qm {

class FieldScript;
class GameEventContainer;
class GameSettings;
class HexaScript;
class UserEvent;

// What the machine needs of the play screen that drives it (and, through it, of the dispatcher,
// the audio, the upper menu and the tutorial session, which sit above the puzzle). The names it
// shares with IFieldController and IGameLogicHost mean the same, so the play screen implements
// each of them once.
class IUserEventMachineHost {
 public:
  virtual ~IUserEventMachineHost() = default;
  // The user event of the current frame.
  virtual const UserEvent& CurrentUserEvent() const = 0;
  // The move log of the running game.
  virtual GameEventContainer& MoveLog() = 0;
  // The dispatcher's settings record; null without a dispatcher.
  virtual const GameSettings* DispatcherSettings() const = 0;
  // The dispatcher's game mode.
  virtual GameModeType DispatcherGameMode() const = 0;
  // The text the active keypad layout binds to a key code; "" when it binds none.
  virtual std::string ChoiseFieldText(eng::KeyCode code) const = 0;
  // The play field; null before it exists.
  virtual FieldScript* PlayFieldScript() const = 0;
  // The focus lens object; null when the scene has none.
  virtual eng::GameObject* FocusLensObject() const = 0;
  // The click sound (the machine calls it only in play-like modes).
  virtual void PlayClick() = 0;
  // What the upper menu's menu button does.
  virtual void OpenMainMenu() = 0;
  // The guided tutorial's session: whether one is active, whether it lets the player edit a cell,
  // and the cell it waits for a value in (false when it waits for none).
  virtual bool IsTutorialSessionActive() const = 0;
  virtual bool TutorialAllowsEditingCell(int x, int y) const = 0;
  virtual bool TutorialTryGetRecValTarget(int& x, int& y) const = 0;
};

class UserEventMachine {
 public:
  enum class UEM_STATE : int { INIT = 0, CHANGING = 1 };

  // Drawing-order lift of the focused cell.
  static constexpr int FocusSortingOrderLift = 100;

  // The process-wide machine, created on the first request and bound to `host` on every request.
  static UserEventMachine& GetInstance(IUserEventMachineHost& host);
  // Forgets the machine (tests).
  static void ResetInstanceForTests();

  // Drops the old focus (restoring that cell), focuses firstInFocus (null: nothing), state INIT.
  void Init(HexaScript* firstInFocus);
  // Runs the machine on the host's current user event; true when a move was recorded in the move
  // log since the last check (the log's fired flag is consumed).
  bool ProcessUserEventCheckGameEvent();
  // The same, handing over the recorded move (the move log's current event); none when no move was
  // recorded.
  std::optional<GameEvent> ProcessUserEventCommittedMove();
  // Commits the cell being typed once it has been left alone for the settings' timeout; `now` is a
  // reading of EditingClockNow(). True when that recorded a move.
  bool TickChangingAutoConfirm(std::chrono::nanoseconds now);
  // The same, handing over the recorded move.
  std::optional<GameEvent> TickChangingAutoConfirmCommittedMove(std::chrono::nanoseconds now);
  // Moves the edit focus (enlarges and raises the cell, places the focus lens over it).
  void DoFocusPlayFieldCell(HexaScript* cell);
  // Restores the focused cell's scale and drawing order and drops the focus; the lens and the
  // machine state stay.
  void ClearPlayFieldFocus();

  HexaScript* FocusedPfCell() const { return focusedPfCell.get(); }
  UEM_STATE CurrentStateOfMachine() const { return currentStateOfMachine; }

  // Key roles: a keypad key plays a role when its purpose is the purpose the active layout gives
  // the role's key code. False for a null key.
  bool ClickedDigit(const HexaScript* key) const;
  bool ClickedMinus(const HexaScript* key) const;
  bool ClickedDel(const HexaScript* key) const;
  bool ClickedEscape(const HexaScript* key) const;
  bool ClickedOK(const HexaScript* key) const;
  bool ClickedUndo(const HexaScript* key) const;
  bool ClickedRedo(const HexaScript* key) const;
  bool ClickedUp(const HexaScript* key) const;
  bool ClickedDown(const HexaScript* key) const;
  bool ClickedLeft(const HexaScript* key) const;
  bool ClickedRight(const HexaScript* key) const;
  bool ClickedMenu(const HexaScript* key) const;
  bool ClickedTarget(const HexaScript* key) const;
  bool ClickedSource(const HexaScript* key) const;
  bool ClickedReset(const HexaScript* key) const;
  bool ClickedDigitOrMinus(const HexaScript* key) const { return ClickedDigit(key) || ClickedMinus(key); }
  bool ClickedDigitOrMinusOrDel(const HexaScript* key) const { return ClickedDigitOrMinus(key) || ClickedDel(key); }
  bool ClickedEscapeOrUndo(const HexaScript* key) const { return ClickedEscape(key) || ClickedUndo(key); }
  bool ClickedOKOrRedo(const HexaScript* key) const { return ClickedOK(key) || ClickedRedo(key); }

 private:
  // The move log's current event when a move was recorded since the last check (the fired flag is
  // consumed).
  std::optional<GameEvent> TakeRecordedMove();
  explicit UserEventMachine(IUserEventMachineHost& host) : gCtr(&host) {}

  bool PlaysRole(const HexaScript* key, eng::KeyCode code) const;
  bool IsCreatorMode() const;
  bool IsPlayLikeMode() const;
  bool AllowMinus() const;
  bool EditAllowed() const;
  bool IsDigitIgnored(const HexaScript* key) const;
  float FocusScaleFactor() const;
  void PlayClickIfAllowed();
  void FocusTutorialTarget();
  // The focused cell's neighbour in the direction of an arrow key; null for other keys.
  HexaScript* NeighbourFor(const HexaScript* key) const;

  void ProcessInit(const UserEvent& event);
  void ProcessChanging(const UserEvent& event);
  // Enters CHANGING on the focused cell with `text` (already corrected).
  void StartTyping(std::string text);
  void ContinueTyping(std::string text);
  void ToggleTarget(HexaScript& cell);
  void ToggleSource(HexaScript& cell);
  void ResetMarks(HexaScript& cell);
  void RecordStateChange(HexaScript& cell, HexaState recordedOldState);

  std::string CorrectWhileTyping(std::string_view text) const;
  std::string CorrectForCommit(std::string_view text) const;
  void BaselineFromCell();
  void NoteEdit();
  void CompleteFiniteElement();
  // The focused cell holds an incomplete element of the active finite set.
  bool IsIncompleteElement() const;
  // Records the corrected text as a move and leaves CHANGING.
  void Commit();
  void CommitKeepingFocus();
  // Commit, or cancel an incomplete element of a finite set.
  void CommitOnLeaving();
  // Commit keeping focus, or cancel an incomplete element of a finite set.
  void CommitOrCancelIncomplete();
  void Cancel();
  void LeaveChanging();
  void PlaceFocusLens(const HexaScript& cell);

  IUserEventMachineHost* gCtr;
  CellRef focusedPfCell;
  std::string focusedPfCellOldText;
  HexaState focusedPfCellOldState = HexaState::None;
  eng::Vec3 focusedPfCellOldLocalScale{1, 1, 1};
  UEM_STATE currentStateOfMachine = UEM_STATE::INIT;
  ChangingInputAutoConfirmTimer changingAutoConfirmTimer;

  static std::unique_ptr<UserEventMachine> instance;
};

}  // namespace qm
