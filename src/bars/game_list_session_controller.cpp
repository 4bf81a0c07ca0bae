/*
 * Holds its own copy of a game list and feeds it to the dispatcher one slot at a time, with
 * currentIndex naming the slot on the board. SelectGame stores the field's progress in the slot
 * being left before it loads another. A solve runs SolveRoutine, which marks the slot, tries to
 * write the list back to the library, pauses, and loads the earliest unsolved game. While that
 * runs, advancing refuses both picks and further solves. The two capture methods return separate
 * copies for saving, but capturing the list first updates the played list from the field.
 */
#include "src/bars/game_list_session_controller.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "src/foundation/user_conf.h"
#include "src/puzzle/record/game_message.h"
#include "src/puzzle/record/game_save_kind_support.h"
#include "src/puzzle/rules/bars_services.h"
#include "src/puzzle/rules/game_logic.h"
#include "src/shell/dispatcher_script.h"
#include "src/shell/game_audio.h"
#include "src/shell/game_controller_script.h"

namespace qm {

namespace {

// The library panel tags pasted content with this instead of a store path.
constexpr std::string_view kClipboardSourceTag = "clipboard";

// A missing or empty message keeps the one the target already has.
void ApplyMessage(std::optional<std::string>& target, const std::optional<std::string>& msg) {
  if (!msg || msg->empty()) return;
  target = GameMessage::Clamp(*msg);
}

}  // namespace

void GameListSessionController::Begin(const GameList* gameList, const std::optional<std::string>& path) {
  if (!gameList || gameList->Count() == 0) {
    Clear();
    return;
  }
  // A copy, so solves and states recorded during play do not reach the caller's list.
  list = gameList->Clone();
  sourcePath = path && !path->empty() && *path != kClipboardSourceTag ? path : std::nullopt;
  sourceText.reset();
  // Remembers the entry's text as it stands now; TryAutosave compares against it before writing.
  if (sourcePath && disp && disp->MyUserConf) sourceText = disp->MyUserConf->MyUserGames.Load(*sourcePath);
  // Settled before loading, because LoadGameAtCurrentIndex uses it to choose between restoring
  // play and showing the solution.
  viewSolutionsReadOnly = list->IsSolved();
  currentIndex = FirstUnsolvedIndex();
  advancing = false;
  // Ends a running competition before the game loads, as a new game would otherwise count as
  // competition play.
  BarsServices::Current().CompetitionClear();
  LoadGameAtCurrentIndex();
  PushStatusToMessageBar();
}

void GameListSessionController::Clear() {
  list.reset();
  sourcePath.reset();
  sourceText.reset();
  currentIndex = 0;
  advancing = false;
  viewSolutionsReadOnly = false;
  ClearStatusFromMessageBar();
}

void GameListSessionController::LoadGameAtCurrentIndex() {
  if (!HasCurrentSlot()) {
    Clear();
    return;
  }
  if (!disp) return;
  // Preparing the preset changes this copy only, and the slot in the list keeps its solution and
  // state.
  Game preset = list->games[static_cast<size_t>(currentIndex)];
  if (!viewSolutionsReadOnly) preset.PrepareForListPlayRestore();
  const bool hasSolution = GameSaveKindSupport::HasSolution(&preset);
  disp->PendingPresetGame = std::move(preset);
  disp->PendingEnterShowSolutionMode = viewSolutionsReadOnly && hasSolution;
  disp->SetMainStateGameMode(MainStateType::NewGame, GameModeType::Vezuzazuv);
}

void GameListSessionController::PushStatusToMessageBar() const {
  BarsServices& bars = BarsServices::Current();
  bars.GameMessageBarSetGameListProgress(list ? GameListWorkingBuffer::FormatProgress(currentIndex, list->Count())
                                              : std::string());
  bars.AwardsBarSyncListMessage();
}

void GameListSessionController::ClearStatusFromMessageBar() {
  BarsServices& bars = BarsServices::Current();
  bars.GameMessageBarSetGameListProgress(std::nullopt);
  bars.GameMessageBarSetGameListStatus(std::nullopt);
  bars.AwardsBarSyncListMessage();
}

// A correct field marks the slot solved, a partly filled one is stored as state, and an empty one
// changes the slot only when clearWhenEmpty is set.
void GameListSessionController::WriteLiveProgressIntoCurrentSlot(GameLogic& gl, bool clearWhenEmpty) {
  if (!HasCurrentSlot()) return;
  if (gl.CheckSolutionAndWriteToGame()) {
    const Game* live = gl.CurrentGame();
    list->MarkSolved(currentIndex, live ? live->sol : std::nullopt);
    return;
  }
  GameEntries cells = gl.CollectStateCellsFromPlayField();
  if (!cells.empty()) {
    list->MarkState(currentIndex, std::move(cells));
  } else if (clearWhenEmpty) {
    Game& slot = list->games[static_cast<size_t>(currentIndex)];
    slot.StripSolution();
    slot.StripState();
  }
}

bool GameListSessionController::SelectGame(int32_t index) {
  // While advancing, even the current index is refused, since the routine is about to choose the
  // slot itself.
  if (!list || list->Count() == 0 || index < 0 || index >= list->Count() || advancing) return false;
  if (index == currentIndex) return true;
  // With solutions on show the field holds no play of the user's, so nothing is written back.
  // Passing false lets an untouched field keep the slot's earlier state.
  if (!viewSolutionsReadOnly && disp && disp->GameControllerSCR) {
    if (GameLogic* gl = disp->GameControllerSCR->MyGameLogic()) WriteLiveProgressIntoCurrentSlot(*gl, false);
  }
  // Changed only after the write above, which stores into the slot that currentIndex names.
  currentIndex = index;
  PushStatusToMessageBar();
  LoadGameAtCurrentIndex();
  return true;
}

std::string GameListSessionController::ListMessageForDisplay() const {
  if (!IsActive() || !list->msg) return "";
  return *list->msg;
}

std::optional<GameList> GameListSessionController::CaptureListForSave(GameLogic* gl, GameSaveKind kind,
                                                                      const std::optional<std::string>& msg) {
  if (!IsActive() || !gl) return std::nullopt;
  if (kind == GameSaveKind::WithSolution || kind == GameSaveKind::WithState) {
    WriteLiveProgressIntoCurrentSlot(*gl, true);
    // In a list of two with one game solved, WithSolution is refused here, while WithState passes
    // the next check.
    if (kind == GameSaveKind::WithSolution && !list->IsSolved()) return std::nullopt;
    if (kind == GameSaveKind::WithState && (list->IsSolved() || !GameSaveKindSupport::HasProgress(&*list))) {
      return std::nullopt;
    }
  }
  GameList copy = list->Clone();
  copy.ApplyLoadSaveKind(kind);
  ApplyMessage(copy.msg, msg);
  return copy;
}

std::optional<Game> GameListSessionController::CaptureCurrentGameForSave(GameLogic* gl, GameSaveKind kind,
                                                                         const std::optional<std::string>& msg) {
  if (!HasCurrentSlot() || !gl) return std::nullopt;
  Game copy = list->games[static_cast<size_t>(currentIndex)];
  // A slot where both s and t are empty is refused whatever the kind.
  if (copy.s.empty() && copy.t.empty()) return std::nullopt;
  switch (kind) {
    case GameSaveKind::WithState: {
      std::optional<GameEntries> cells = gl->StateCellsForSave();
      if (!cells) return std::nullopt;
      copy.st = std::move(cells);
      copy.StripSolution();
      break;
    }
    case GameSaveKind::WithSolution:
      // A solution on the field wins over the slot's and replaces the whole copy; otherwise the
      // slot must already hold one.
      if (gl->CheckSolutionAndWriteToGame() && gl->CurrentGame()) {
        copy = *gl->CurrentGame();
      } else if (!GameSaveKindSupport::HasSolution(&copy)) {
        return std::nullopt;
      }
      break;
    case GameSaveKind::TaskOnly:
      copy.StripSolution();
      copy.StripState();
      break;
  }
  copy.ApplyLoadSaveKind(kind);
  ApplyMessage(copy.msg, msg);
  return copy;
}

eng::Routine GameListSessionController::HandleSolveRoutine(Game solvedGame) {
  return SolveRoutine(eng::Handle<GameListSessionController>(this), std::move(solvedGame));
}

eng::Routine GameListSessionController::SolveRoutine(eng::Handle<GameListSessionController> self, Game solvedGame) {
  GameListSessionController* s = self.get();
  if (!s || !s->IsActive() || s->advancing || !s->disp) co_return;
  // Set before the first wait, so picks are refused from the moment of the solve.
  s->advancing = true;
  if (s->HasCurrentSlot()) s->list->MarkSolved(s->currentIndex, solvedGame.sol);
  // Written before the pause, so a session that ends meanwhile has already stored this solve.
  s->TryAutosave();
  const bool allDone = s->list->IsSolved();
  // The third solve of a list of three waits for the fanfare; the first two wait 0.35 s.
  const float wait = allDone ? s->FanfareSeconds() : PauseAfterSolveSeconds;
  if (wait > 0) co_await eng::WaitForSeconds(wait);

  s = self.get();
  if (!s) co_return;
  if (s->disp) s->disp->DismissEndOfGameUi();
  // The session may have been cleared during the wait, and then there is no slot to load.
  if (allDone || !s->IsActive()) {
    s->PushStatusToMessageBar();
  } else {
    // After a jump ahead the earliest unsolved game comes next.
    s->currentIndex = s->FirstUnsolvedIndex();
    s->PushStatusToMessageBar();
    s->LoadGameAtCurrentIndex();
  }
  s->advancing = false;
}

// Needs a list to be held. An index equal to the count becomes 0: for three solved games, 3 is not
// below 3, so the first game is taken.
int32_t GameListSessionController::FirstUnsolvedIndex() const {
  const int32_t index = list->CurrentIndex();
  return index < list->Count() ? index : 0;
}

float GameListSessionController::FanfareSeconds() const {
  if (disp && disp->GameAudioSCR) return disp->GameAudioSCR->VictoryFanfareDurationSeconds();
  return DefaultFanfareSeconds;
}

void GameListSessionController::TryAutosave() {
  if (!sourcePath || !list || !disp || !disp->MyUserConf) return;
  UserConf& conf = *disp->MyUserConf;
  StringStore& store = conf.MyUserGames;
  const std::optional<std::string> before = store.Load(*sourcePath);
  if (!before || before != sourceText) {
    eng::Log::Warning("GameList autosave skipped: the library entry \"" + *sourcePath +
                      "\" no longer holds the list being played");
    return;
  }
  try {
    // Serialised before the store is touched, so an exception here leaves the entry unchanged.
    std::string json = list->ToJson();
    store.Save(*sourcePath, json);
    if (!conf.SaveUserGames()) {
      // The stored library stays as it was; so does the one in memory.
      store.Save(*sourcePath, *before);
      throw std::runtime_error("the saved-games store refused the change");
    }
    // Moves on only after a successful save, so the next autosave recognises its own text. After a
    // failure the old text still matches and the next solve tries again.
    sourceText = std::move(json);
  } catch (const std::exception& e) {
    eng::Log::Warning(std::string("GameList autosave failed: ") + e.what());
  }
}

}  // namespace qm
