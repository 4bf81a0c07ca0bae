#pragma once

// The rules engine of the running game. It puts a game on the live play field, and for every
// committed move re-checks the changed cell and its sixteen neighbours with the triple rule,
// recomputes which filled cells are grounded (derivable from the sources through chains of valid
// triples), applies the cell treatments of the settings, records everything that changed as one
// move group of the move log, and judges the targets: promoting a reached one, finishing the game
// on the last one with its score, archive post and end-of-game effects. It also moves progress and
// solutions between the field and the game record, shows a stored solution read-only and re-types
// the field in another number representation.
//
// The play screen makes one engine per game set-up and owns it; the engine reaches the play
// screen, the dispatcher, the audio and the end-of-game effects through IGameLogicHost, and the
// higher subsystems through their seams (bars, records, tutorial, online). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/routine.h"
#include "src/foundation/hexa_state.h"
#include "src/foundation/settings_enums.h"
#include "src/puzzle/board/cell_ref.h"
#include "src/puzzle/cells/board_model.h"
#include "src/puzzle/cells/field_controller.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/record/game.h"
#include "src/puzzle/rules/board_rules.h"
#include "src/puzzle/rules/game_event.h"
#include "src/puzzle/rules/game_logic_host.h"
#include "src/puzzle/rules/game_move_sound.h"
#include "src/puzzle/numbers/number_representation.h"

namespace qm {

class FieldScript;
class GameEvent;
class GameSettings;
class HexaPair;
class HexaScript;

class GameLogic final : public IGameLogicState {
 public:
  // A play-field cell as it was when the current move was opened.
  struct CellSnapshot {
    std::string Text;
    HexaState State = HexaState::None;
    bool IsGrounded = false;
  };

  static constexpr int CascadeMaxPasses = 64;
  // The path of a reached intermediate target is walked this often.
  static constexpr int32_t IntermediateBlinkCycles = 3;
  // The blink of a won list game that leaves other games unsolved.
  static constexpr double ListGameBlinkLifetimeSeconds = 0.35;
  // The fanfare's length when there is no audio controller to ask.
  static constexpr double DefaultVictoryFanfareSeconds = 7.0;

  // Binds the host's play field and move log and resets every play-field cell to an empty None cell.
  explicit GameLogic(IGameLogicHost& ctr);
  ~GameLogic() override;
  GameLogic(const GameLogic&) = delete;
  GameLogic& operator=(const GameLogic&) = delete;

  // The generator plays its games on a board of its own, so the engine never runs in its
  // scratch-board mode.
  bool IsGenerating() const { return rules_.mode.generating; }

  // ---- set-up and moves ----
  // Puts the game on the field: targets, sources, the checks the sources imply. The record is
  // shared with the play screen; the engine writes tm, t, s, sol, st and gv into it.
  void SetGame(std::shared_ptr<Game> game);
  // The cell that takes the editing focus after set-up; null without a field.
  HexaScript* GetFirstFocus() const;
  // Handles the move, undo or redo the move log just recorded (its current event).
  void ProcessEvent(const GameEvent& move);
  // Re-checks a cell after its text or state changed, and everything that depends on it.
  void ProcessCell(HexaScript* cell);
  // Grounding of the whole field.
  void setGroundedFlagGlobally();
  // Cascade clearing (unless skipCascade) and strict-construction locks, where the settings ask.
  void ApplyPlayFieldTreatments(bool skipCascade);
  // After a settings change: every cell re-checked and redrawn, grounding, the treatments.
  void ReapplyPlayFieldPresentation();
  // The value (formatted in the active set) or an empty text, and the state. Missing cells are
  // ignored.
  void SetTarget(int column, int row, std::optional<int32_t> value, HexaState state);
  void SetSource(int column, int row, int32_t value);
  void SetMainState(MainStateType state);

  // ---- properties ----
  FieldScript* PlayFieldScript() const;
  // Columns and rows of the play field's grid; none without one.
  std::optional<GridIndex> PlayFieldSize() const;
  CellGrid* Ha() const;
  const Game* CurrentGame() const override { return g.get(); }
  Game* CurrentGame() { return g.get(); }
  const std::shared_ptr<Game>& GameRecord() const { return g; }
  int32_t CurrentTargetIndex() const override { return currentTargetIndex; }
  bool IsShowSolutionMode() const override { return showSolutionMode; }
  TargetingMode CreatorTargetingMode() const { return creatorTargetingMode; }
  // The dispatcher's settings record; std::logic_error without one.
  const GameSettings& MyGameSettings() const;
  // Null when the play screen has no dispatcher or settings.
  const GameSettings* TryGameSettings() const;
  // The settings and mode the rules run under now (the generator plays its games under them).
  BoardRules::Mode RulesMode() const { return Rules().mode; }

  // ---- targets ----
  // A value-only target's winning cell, else the cell at the target's position; null without one.
  HexaScript* GetTargetCell(int32_t index) const;
  std::vector<HexaScript*> GetAllLocatedTargetCells() const;
  bool IsLocatedTargetCell(const HexaScript* cell) const;
  // A non-empty list of [v] entries only.
  static bool IsAllValueOnlyTargets(const GameEntries& t);
  bool ValueOnlyValueExistsOnField(int32_t value) const;
  int32_t FirstMissingValueOnlyTargetIndex() const;
  HexaScript* FindValueOnlyWinningCell(int32_t index) const;
  std::vector<HexaScript*> GetAllValueOnlyWinningCells() const;
  void SyncValueOnlyTargetProgressFromField(bool allowIntermediateBlink);

  // ---- win check ----
  // Every pair of grounded cells (or sources, reached targets) through the cell confirms the value,
  // and there is at least one.
  static bool CellHasValidFibImplication(const HexaScript* cell, int32_t value, const GameSettings* settings);
  bool hasValidSolutionOnField(int32_t index) const;
  bool HasCompleteSolutionOnField() const;
  bool checkEndOfGame() const;

  // ---- derivation paths and complexity ----
  // Sets Lev and Path of every cell it reaches, level by level from the sources.
  void CalculatePathOfTargetCell(HexaScript* target);
  // Re-sorts the cell's path by level and returns its complexity (0 without cell or path).
  static int32_t SortPathCalculateComplexity(HexaScript* cell);

  // ---- next target and focus ----
  void PromoteCurrentTargetAndAdvance(HexaScript* reached);
  static bool TryGetUniqueImpliedThreeGroupValue(const HexaScript* cell, const GameSettings* settings, int32_t& value,
                                                 bool& reachableFromGrounded);
  HexaScript* GetReadyAutoFocusTarget() const;
  void TryAutoFocusReadyTarget();
  static bool PairIsGroundedOrSource(const HexaPair& pair);
  static bool CellIsGroundedOrSource(const HexaScript* cell);

  // ---- end of game ----
  void AwardScoreAndArchive(int32_t cUser);
  void SetOuterGame();
  // The overlay's new-game action.
  void OnNewGameFromEndOfGame();
  void StopEndOfGameSequence();
  void OnIntermediateTargetBlinkFinished();

  // ---- move sound ----
  void CaptureMoveSound(const HexaScript* cell, bool arithmeticError);
  void PlayMoveSoundIfNeeded();

  // ---- creator synchronisation ----
  void SyncGameFromPlayField();
  static GameEntries MergeTargetsPreservingOrder(const GameEntries& previous, const GameEntries& collected);
  void SetCreatorTargetingMode(TargetingMode mode);
  void ClearAllTargetCellsOnPlayField();
  void ApplyCreatorValueOnlyTargetsFromText(std::string_view text);

  // ---- solution and progress ----
  using PositionSet = std::set<std::pair<int32_t, int32_t>>;
  // Writes the complete solution into sol; false (sol cleared) while a target is not reached.
  bool CheckSolutionAndWriteToGame();
  static void AppendPathCells(const HexaScript& target, GameEntries& solution, PositionSet& seen);
  // The player's values as [x, y, v], never the given sources and targets.
  GameEntries CollectStateCellsFromPlayField() const;
  // The player's values for a save with state: none once the field holds the whole solution or
  // while it holds no value of the player's.
  std::optional<GameEntries> StateCellsForSave() const;
  bool HasStateCellsOnField() const;
  void CaptureSolutionOrStateIntoCurrentGame();
  void ApplySolutionCellsToPlayField(const std::optional<GameEntries>& cells);
  // Shows the stored solution; the field stays read-only until the next game is set up.
  void EnterShowSolutionMode();

  // ---- representation switch ----
  std::vector<int32_t> CollectPlayFieldIntegerValues() const;
  void ReformatPlayFieldTo(const NumberRepresentation::Spec* representation);

 private:
  // The play field's cells in grid order (column by column from the left, each from the bottom).
  struct FieldCells {
    std::vector<HexaScript*> cells;
    std::vector<int> columnStart;
    int IndexOf(int x, int y) const;
    int IndexOf(const HexaScript& cell) const;
    HexaScript* At(int x, int y) const;
    int ColumnCount() const { return static_cast<int>(columnStart.size()) - 1; }
  };
  // Rebuilt on every call: cheap, and safe against a field that was laid out again.
  const FieldCells& Cells() const;

  GameModeType Mode() const;
  bool IsPlayLikeMode() const;
  // The dispatcher exists and plays the player mode (not the tutorial).
  bool IsPlayerMode() const;
  bool IsCreatorMode() const;
  bool IsFrozen() const;
  bool IsOuterGame() const;

  // Re-checks the cell and its sixteen neighbours.
  static void CheckWithNeighbours(HexaScript& cell);
  // The model's rules, bound to the play field's model (an empty one without a field) and to the
  // current settings and mode.
  BoardRules& Rules() const;
  // ProcessCell without the undo and redo branch; records only when mayRecord.
  void RecheckCell(HexaScript& cell, bool mayRecord);
  void ProcessCellAfterUndoRedo();
  void SyncLocatedTargetIndexFromField();
  void CascadeClearUngroundedFilled();
  void ApplyStrictConstructionLocks();
  void ClearPlayerSetCellValues();
  void LockAllPlayFieldCellsForShowSolution();
  void RefreshTargetCellPresentation();
  HexaState EmptiedState(const HexaScript& cell) const { return Rules().EmptiedState(cell.ModelIndex()); }

  // The move group being recorded: a snapshot of the field when it was opened, and the diff
  // written into the log when it is closed.
  bool BeginMoveRecording();
  void FinishMoveRecording();
  struct DeferredRecording;
  struct MoveInHand;

  // Target handling after the win check succeeded.
  void HandleReachedTarget();
  void FinishWonGame(HexaScript& reached, int32_t cUser);
  void StartIntermediateBlink(HexaScript& reached);
  void StopIntermediateBlink();
  std::optional<int32_t> RequiredTargetValue(int32_t index) const;
  // The play-field cell at an index of the field's model; null for -1.
  HexaScript* CellAtModelIndex(int index) const;
  void StartOnDispatcher(eng::Routine routine) const;

  IGameLogicHost& ctr;
  eng::Handle<FieldScript> pf;
  std::shared_ptr<Game> g;
  int32_t currentTargetIndex = 0;
  bool showSolutionMode = false;
  TargetingMode creatorTargetingMode = TargetingMode::ValueAndPosition;
  // The move being handled; outside ProcessEvent, the move log's current event as ProcessCell found it.
  GameEvent ge;
  MoveSoundOutcome pendingMoveSound = MoveSoundOutcome::None;
  std::shared_ptr<IEndOfGameBlink> currentEogCoroutine;
  bool currentEogOverlay = false;
  std::shared_ptr<IEndOfGameBlink> currentIntermediateBlinkCoroutine;
  // Tells a finished blink's closing action whether it still belongs to the current blink.
  uint64_t intermediateBlinkGeneration = 0;
  std::vector<CellSnapshot> playFieldSnapshot;
  bool recordingOpen = false;
  bool deferRecording = false;
  bool moveInHand = false;
  // Closing actions of blinks outlive the engine; they check this first.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  mutable FieldCells fieldCells;
  mutable BoardModel ownModel;
  mutable BoardRules rules_{ownModel};
};

}  // namespace qm
