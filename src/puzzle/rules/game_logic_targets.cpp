// The rules engine: targets, the win check, derivation paths and their complexity, the next target,
// the end of the game with its score and archive post, and the move sound.

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "src/foundation/game_settings.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/installation_services.h"
#include "src/foundation/online_services.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/cells/field_script.h"
#include "src/puzzle/rules/game_event.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/puzzle/cells/hexa_pair.h"
#include "src/puzzle/cells/hexa_script.h"
#include "src/puzzle/rules/score_award.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/records_services.h"

namespace qm {

namespace {

using S = HexaState;

// Without settings every value is allowed.
bool Allowed(const GameSettings* settings, int32_t value) { return !settings || settings->IsAllowedCellValue(value); }

// Keeps the order of first appearance and ignores null, so callers may pass the result of a failed
// lookup.
template <class T>
void AppendUnique(std::vector<T*>& cells, T* cell) {
  if (cell && std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
}

std::vector<CellRef> PathInOrder(const HexaScript& cell) { return {cell.Path.begin(), cell.Path.end()}; }

// Waits for the server's answer; the local total is saved already, so a failure is only logged.
eng::Routine AnonymousScorePushRoutine(std::string installationId, int64_t totalScore) {
  bool answered = false;
  bool hasProfile = false;
  ApiResult result;
  // The callback writes to this routine's locals by reference. They stay alive in the coroutine's
  // frame while it waits here.
  co_await OnlineServices::Current().PutScore(std::move(installationId), totalScore,
                                              [&](ApiResult answer, bool profile) {
                                                answered = true;
                                                result = std::move(answer);
                                                hasProfile = profile;
                                              });
  if (answered && result.Success && hasProfile) co_return;
  // An answer that never came and an answer without detail are both logged as "unknown".
  const std::string detail = answered && !result.ErrorDetail.empty() ? result.ErrorDetail : "unknown";
  eng::Log::Warning("Anonymous score push failed: " + detail);
}

}  // namespace

// Without a routine host the routine is dropped and never started.
void GameLogic::StartOnDispatcher(eng::Routine routine) const {
  if (eng::Component* host = ctr.RoutineHost()) host->StartRoutine(std::move(routine));
}

std::optional<int32_t> GameLogic::RequiredTargetValue(int32_t index) const {
  return g ? BoardRules::RequiredTargetValue(*g, index) : std::nullopt;
}

// The board rules speak in model indexes. An index out of range, such as -1, becomes null here.
HexaScript* GameLogic::CellAtModelIndex(int index) const {
  const std::vector<HexaScript*>& cells = Cells().cells;
  return index >= 0 && static_cast<size_t>(index) < cells.size() ? cells[static_cast<size_t>(index)] : nullptr;
}

// ---- targets ----

HexaScript* GameLogic::GetTargetCell(int32_t index) const {
  if (!g || index < 0 || index >= g->TargetCount()) return nullptr;
  const GameEntry& entry = g->t[static_cast<size_t>(index)];
  // A one-number entry has no position, so its cell is whichever one currently fulfils the value,
  // and null while there is none.
  if (entry.size() == 1) return FindValueOnlyWinningCell(index);
  return entry.size() >= 2 ? Cells().At(entry[0], entry[1]) : nullptr;
}

std::vector<HexaScript*> GameLogic::GetAllLocatedTargetCells() const {
  std::vector<HexaScript*> cells;
  if (!g) return cells;
  for (const GameEntry& entry : g->t) {
    if (entry.size() >= 2) AppendUnique(cells, Cells().At(entry[0], entry[1]));
  }
  return cells;
}

bool GameLogic::IsLocatedTargetCell(const HexaScript* cell) const {
  if (!cell || !g) return false;
  return std::any_of(g->t.begin(), g->t.end(), [cell](const GameEntry& entry) {
    return entry.size() >= 2 && entry[0] == cell->X() && entry[1] == cell->Y();
  });
}

bool GameLogic::IsAllValueOnlyTargets(const GameEntries& t) { return BoardRules::IsAllValueOnlyTargets(t); }

bool GameLogic::ValueOnlyValueExistsOnField(int32_t value) const {
  const std::vector<HexaScript*>& cells = Cells().cells;
  return std::any_of(cells.begin(), cells.end(), [value](const HexaScript* cell) {
    // Given cells do not count. A cell without a value compares unequal to any number.
    return cell && cell->MyState() != S::Source && cell->GetValue() == value;
  });
}

int32_t GameLogic::FirstMissingValueOnlyTargetIndex() const {
  return g ? BoardRules::FirstMissingValueOnlyTargetIndex(Rules().Model(), *g) : 0;
}

HexaScript* GameLogic::FindValueOnlyWinningCell(int32_t index) const {
  if (!g) return nullptr;
  return CellAtModelIndex(BoardRules::FindValueOnlyWinningCell(Rules().Model(), *g, index, TryGameSettings()));
}

std::vector<HexaScript*> GameLogic::GetAllValueOnlyWinningCells() const {
  std::vector<HexaScript*> cells;
  if (!g) return cells;
  // One cell may fulfil several targets but is listed once.
  for (int32_t i = 0; i < g->TargetCount(); ++i) AppendUnique(cells, FindValueOnlyWinningCell(i));
  return cells;
}

void GameLogic::SyncValueOnlyTargetProgressFromField(bool allowIntermediateBlink) {
  if (!g || !IsAllValueOnlyTargets(g->t)) return;
  const int32_t previous = currentTargetIndex;
  const BoardRules::ValueOnlyProgress progress = Rules().SyncValueOnlyTargets(*g);
  currentTargetIndex = progress.currentTargetIndex;
  // The chip is refreshed when progress fell back, when the index moved, or when a new winner
  // appeared, even if the index stayed the same.
  if (progress.fellBack || previous != currentTargetIndex || !progress.newWinners.empty()) {
    BarsServices::Current().AwardsBarRefreshTargetChip();
  }
  // A completed field gets no intermediate blink, because the end of the game starts its own. If
  // several targets were fulfilled at once, only the last new winner blinks.
  if (allowIntermediateBlink && !progress.newWinners.empty() && !HasCompleteSolutionOnField() && TryGameSettings()) {
    HexaScript* last = CellAtModelIndex(progress.newWinners.back());
    if (!last) return;
    CalculatePathOfTargetCell(last);
    StopIntermediateBlink();
    StartIntermediateBlink(*last);
  }
}

// ---- win check ----

bool GameLogic::CellHasValidFibImplication(const HexaScript* cell, int32_t value, const GameSettings* settings) {
  if (!cell || !cell->MyFieldScript()) return false;
  return BoardRules::CellHasValidFibImplication(cell->Model(), cell->ModelIndex(), value, settings);
}

bool GameLogic::hasValidSolutionOnField(int32_t index) const {
  return g && BoardRules::HasValidSolutionOnField(Rules().Model(), *g, index, TryGameSettings());
}

bool GameLogic::HasCompleteSolutionOnField() const {
  return g && BoardRules::HasCompleteSolutionOnField(Rules().Model(), *g, TryGameSettings());
}

bool GameLogic::checkEndOfGame() const {
  if (IsCreatorMode() || !ctr.HasDispatcher() || !g) return false;
  // Value-only targets must all be present together, whereas located targets are won one at a
  // time, so there only the current one is tested.
  return IsAllValueOnlyTargets(g->t) ? HasCompleteSolutionOnField() : hasValidSolutionOnField(currentTargetIndex);
}

// ---- derivation paths and complexity ----

void GameLogic::CalculatePathOfTargetCell(HexaScript* target) {
  // A null target is passed on as index -1.
  Rules().CalculatePathOfTargetCell(target ? Cells().IndexOf(*target) : -1);
}

// Works on the path stored in the cell, so CalculatePathOfTargetCell has to run first. Null counts
// as complexity 0.
int32_t GameLogic::SortPathCalculateComplexity(HexaScript* cell) {
  return cell ? BoardRules::SortPathCalculateComplexity(cell->Model(), cell->ModelIndex()) : 0;
}

// ---- next target and focus ----

void GameLogic::StartIntermediateBlink(HexaScript& reached) {
  EndOfGameBlinkRequest request;
  request.path = PathInOrder(reached);
  request.target = CellRef(&reached);
  request.pathBlinkCycles = IntermediateBlinkCycles;
  // Each blink gets a number of its own. If blink 2 starts while blink 1 still runs, the end of
  // blink 1 compares 1 with 2 and leaves the handle of blink 2 alone.
  const uint64_t generation = ++intermediateBlinkGeneration;
  request.onFinished = [weak = std::weak_ptr<int>(alive), this, generation] {
    // The test of `weak` must come first: `this` may be gone when a blink ends after its engine,
    // and the generation is read through it.
    if (!weak.expired() && generation == intermediateBlinkGeneration) OnIntermediateTargetBlinkFinished();
  };
  currentIntermediateBlinkCoroutine = ctr.StartEndOfGameBlink(std::move(request));
}

void GameLogic::StopIntermediateBlink() {
  // The handle is taken out before Stop, because Stop leads to onFinished, which resets the same
  // field.
  if (std::shared_ptr<IEndOfGameBlink> blink = std::exchange(currentIntermediateBlinkCoroutine, nullptr)) blink->Stop();
}

void GameLogic::OnIntermediateTargetBlinkFinished() { currentIntermediateBlinkCoroutine.reset(); }

void GameLogic::PromoteCurrentTargetAndAdvance(HexaScript* reached) {
  if (!reached || !g) return;
  // The index moves on first, since the chip and the grounding that follow work with the new
  // current target.
  currentTargetIndex = Rules().PromoteTarget(*g, currentTargetIndex, reached->ModelIndex());
  BarsServices::Current().AwardsBarRefreshTargetChip();
  setGroundedFlagGlobally();
  ApplyPlayFieldTreatments(false);
  // A blink still running from an earlier target goes on.
  StartIntermediateBlink(*reached);
}

// Succeeds only if all pairs around the cell imply the same allowed value. Pairs that give 5 and 5
// yield 5, while 5 and 8, or a pair without a value, yield false and leave the outputs at 0 and
// false.
bool GameLogic::TryGetUniqueImpliedThreeGroupValue(const HexaScript* cell, const GameSettings* settings, int32_t& value,
                                                   bool& reachableFromGrounded) {
  value = 0;
  reachableFromGrounded = false;
  if (!cell) return false;
  const std::vector<HexaPair> pairs = cell->GetAssociatedPairList();
  if (pairs.empty()) return false;
  std::optional<int32_t> common;
  bool reachable = false;
  for (const HexaPair& pair : pairs) {
    const std::optional<int32_t> implied = pair.GetAssociatedValue();
    if (!implied || !Allowed(settings, *implied) || (common && *common != *implied)) return false;
    common = implied;
    // One pair with both cells grounded or given is enough to make the value reachable.
    reachable = reachable || PairIsGroundedOrSource(pair);
  }
  // There was at least one pair and none failed, so `common` is set here.
  value = *common;
  reachableFromGrounded = reachable;
  return true;
}

// A target is ready when the player could fill it at once: it has a position, is current, empty
// and writable, and its neighbours leave exactly one value that is grounded.
HexaScript* GameLogic::GetReadyAutoFocusTarget() const {
  if (showSolutionMode || !IsPlayerMode() || !g || !g->HasTargetLocation(currentTargetIndex)) return nullptr;
  HexaScript* cell = GetTargetCell(currentTargetIndex);
  if (!cell || !cell->Text().empty() || cell->IsStrictConstructionLocked()) return nullptr;
  if (cell->MyState() != S::TargetMutable && !cell->IsOpenWritableTargetCell()) return nullptr;
  const GameSettings* settings = TryGameSettings();
  int32_t value = 0;
  bool reachable = false;
  if (!TryGetUniqueImpliedThreeGroupValue(cell, settings, value, reachable) || !reachable) return nullptr;
  if (!Allowed(settings, value)) return nullptr;
  const std::optional<int32_t> required = RequiredTargetValue(currentTargetIndex);
  // An implied value that misses the required one gives no focus: with 9 required and 7 implied
  // the result is null.
  return !required || *required == value ? cell : nullptr;
}

void GameLogic::TryAutoFocusReadyTarget() {
  if (HexaScript* ready = GetReadyAutoFocusTarget()) ctr.FocusPlayFieldCell(ready);
}

bool GameLogic::CellIsGroundedOrSource(const HexaScript* cell) {
  return cell && BoardRules::CellIsGroundedOrSource(cell->Model(), cell->ModelIndex());
}

bool GameLogic::PairIsGroundedOrSource(const HexaPair& pair) {
  return CellIsGroundedOrSource(pair.as1.get()) && CellIsGroundedOrSource(pair.as2.get());
}

// ---- reached target and the end of the game ----

void GameLogic::HandleReachedTarget() {
  if (!g) return;
  const bool valueOnly = IsAllValueOnlyTargets(g->t);
  // In a value-only game the cell that fulfils the last listed target stands for the whole win,
  // while otherwise it is the current target's cell.
  HexaScript* reached = valueOnly ? FindValueOnlyWinningCell(g->TargetCount() - 1) : GetTargetCell(currentTargetIndex);
  if (!reached) return;
  // A target without a position was an ordinary cell until now, so it gets the target state here.
  if (!g->HasTargetLocation(currentTargetIndex) && reached->MyState() != S::Target &&
      reached->MyState() != S::TargetAchieved) {
    reached->SetMyState(S::Target);
  }
  CalculatePathOfTargetCell(reached);
  // Sorting also leaves the path in the order in which the blink walks it, so this has to come
  // before either branch.
  const int32_t cUser = SortPathCalculateComplexity(reached);
  // With three located targets, indexes 0 and 1 lead on to the next target, and index 2 ends the
  // game.
  if (!valueOnly && currentTargetIndex < g->TargetCount() - 1) {
    PromoteCurrentTargetAndAdvance(reached);
    TryAutoFocusReadyTarget();
    return;
  }
  // The field is final; what follows reaches other subsystems.
  FinishMoveRecording();
  FinishWonGame(*reached, cUser);
}

void GameLogic::FinishWonGame(HexaScript& reached, int32_t cUser) {
  BarsServices& bars = BarsServices::Current();
  const bool competition = bars.CompetitionIsActive();
  int32_t listIndex = 0;
  const GameList* list = bars.GameListSessionList(listIndex);
  const bool listGame = list && list->Count() >= 1;
  // A game outside a list gets the fanfare in any case, while in a list GameList decides by the
  // index being played.
  const bool fanfare = !listGame || GameList::ShouldPlayVictoryFanfare(true, list, listIndex);
  if (fanfare) ctr.PlayVictory();

  // Runs before the session routines start, so the game passed to them already holds its new `gv`
  // and solution.
  AwardScoreAndArchive(cUser);
  // A running competition goes before a list, so only one of the two routines is started.
  if (competition) {
    StartOnDispatcher(bars.CompetitionHandleSolveRoutine(*g, cUser));
  } else if (listGame) {
    StartOnDispatcher(bars.GameListHandleSolveRoutine(*g));
  }
  SetOuterGame();
  // The last target's blink takes over the board, so one left from an earlier target must end
  // first.
  StopIntermediateBlink();

  EndOfGameBlinkRequest request;
  // There are three cases: a list game without fanfare gets the short list lifetime, other session
  // games last as long as the fanfare, or its default length without audio, and a single game uses
  // the standalone lifetime.
  if (listGame && !fanfare) {
    request.lifetimeSeconds = ListGameBlinkLifetimeSeconds;
  } else if (competition || listGame) {
    request.lifetimeSeconds =
        ctr.VictoryFanfareDurationSeconds().value_or(static_cast<float>(DefaultVictoryFanfareSeconds));
  } else {
    request.lifetimeSeconds = IEndOfGameBlink::StandaloneVictoryLifetimeSeconds;
  }
  request.path = PathInOrder(reached);
  request.target = CellRef(&reached);
  // These are all targets of the game, not only the last, so the reached cell can be among them.
  const std::vector<HexaScript*> targets =
      IsAllValueOnlyTargets(g->t) ? GetAllValueOnlyWinningCells() : GetAllLocatedTargetCells();
  request.furtherTargets.assign(targets.begin(), targets.end());
  request.showFirework = true;
  currentEogCoroutine = ctr.StartEndOfGameBlink(std::move(request));

  // A running session loads the next game itself.
  if (competition || (listGame && !fanfare)) return;
  currentEogOverlay = true;
  ctr.ShowEndOfGameOverlay([weak = std::weak_ptr<int>(alive), this] {
    // The overlay may outlive this engine, so its button does nothing once `alive` is gone.
    if (!weak.expired()) OnNewGameFromEndOfGame();
  });
}

void GameLogic::AwardScoreAndArchive(int32_t cUser) {
  // Taken before gv changes.
  const int32_t cBest = ScoreAward::ResolveCBest(g.get(), cUser);
  const int64_t points =
      ScoreAward::ComputePoints(cBest, cUser, !g || g->HasRequiredTargetValue(0), !g || g->HasTargetLocation(0));
  // The session mode only decides about points. The best value, the solution and the archive post
  // below are handled either way.
  if (TryGameSettings() && ScoreAward::ShouldAwardPoints(ctr.CurrentFieldSessionMode())) {
    const bool anonymous = AnonymousUserService::IsAnonymousActive();
    // An anonymous player scores only while online, and otherwise a notice is logged and the total
    // stays unchanged.
    if (!anonymous || OnlineServices::Current().IsOnline()) {
      UserConf& conf = UserConf::Instance();
      if (GameSettings* record = conf.MyGameSettings) {
        // Points are never negative; the total saturates instead of overflowing.
        const int64_t total = record->TotalScore;
        // The limit is tested by subtraction, so the sum is never formed when it would overflow.
        // With the total 3 below the maximum and 5 points to add, the result is the maximum.
        record->TotalScore =
            total > std::numeric_limits<int64_t>::max() - points ? std::numeric_limits<int64_t>::max() : total + points;
      }
      // The total is saved before the push is started, and the push sends the total read after
      // that.
      conf.SaveTotalScore();
      if (anonymous) {
        StartOnDispatcher(
            AnonymousScorePushRoutine(AnonymousUserService::EnsureInstallationId(), conf.GetTotalScoreValue()));
      }
      BarsServices::Current().RefreshLevelInfo();
    } else {
      eng::Log::Info(HexLocalization::Get("anonymous_score.offline_notice"));
    }
  }
  if (!g) return;
  // `gv` keeps the lowest complexity reached: with 12 stored, a 9 replaces it and a 15 does not.
  if (!g->gv || cUser < *g->gv) g->gv = cUser;
  // The solution is written first, so the game posted to the archive contains it.
  CheckSolutionAndWriteToGame();
  if (OnlineServices::Current().IsOnline()) StartOnDispatcher(RecordsServices::Current().PostSolveRoutine(*g, cUser));
}

void GameLogic::SetOuterGame() {
  ctr.SetMainState(MainStateType::OuterGame);
  RefreshTargetCellPresentation();
}

void GameLogic::RefreshTargetCellPresentation() {
  if (HexaScript* cell = GetTargetCell(currentTargetIndex)) cell->RefreshPresentation();
}

// The effects are stopped and the list is cleared before the state changes, so the new game starts
// without either.
void GameLogic::OnNewGameFromEndOfGame() {
  StopEndOfGameSequence();
  BarsServices::Current().GameListClear();
  ctr.SetMainState(MainStateType::NewGame);
}

// May be called when nothing is running, since empty handles are skipped. As above, the handle is
// taken out before Stop.
void GameLogic::StopEndOfGameSequence() {
  ctr.StopSfx();
  if (std::shared_ptr<IEndOfGameBlink> blink = std::exchange(currentEogCoroutine, nullptr)) blink->Stop();
  StopIntermediateBlink();
  if (currentEogOverlay) ctr.HideEndOfGameOverlay();
  BarsServices::Current().AwardsBarHideGallery();
}

// ---- move sound ----

void GameLogic::CaptureMoveSound(const HexaScript* cell, bool arithmeticError) {
  // Only remembers the outcome. It compares the event's old value with the text and grounding the
  // cell has now, so it must run after the move has been worked out on the field.
  pendingMoveSound = cell ? GameMoveSoundResolver::Resolve(IsPlayLikeMode(), false, ge.OldValue, cell->Text(),
                                                           arithmeticError, cell->IsGrounded)
                          : MoveSoundOutcome::None;
}

void GameLogic::PlayMoveSoundIfNeeded() {
  ctr.OnMoveOutcome(pendingMoveSound);
  // Resetting the outcome keeps a second call from repeating the sound of the same move.
  pendingMoveSound = MoveSoundOutcome::None;
}

}  // namespace qm
