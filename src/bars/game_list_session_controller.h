#pragma once

// Plays a game list as one session: its games come to the board one after another, each solve is
// kept in the list (and written back to the saved-games library when the list came from there), a
// short pause follows a solve and the earliest unsolved game comes next; the solve that completes
// the list gets the fanfare and the end-of-game overlay. A component on the dispatcher's object,
// reused for every list.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_save_kind.h"

namespace qm {

class DispatcherScript;
class GameLogic;

class GameListSessionController final : public eng::Component {
 public:
  // A list whose games are all solved stays the played list.
  static constexpr bool ClearsSessionWhenFullySolved = false;
  static constexpr float PauseAfterSolveSeconds = 0.35f;
  static constexpr float DefaultFanfareSeconds = 7.0f;

  void Init(DispatcherScript& dispatcher) { disp = &dispatcher; }

  const std::optional<GameList>& List() const { return list; }
  int32_t CurrentIndex() const { return currentIndex; }
  const std::optional<std::string>& SourcePath() const { return sourcePath; }
  bool IsActive() const { return list && list->Count() > 0; }
  int32_t GamesTotal() const { return list ? list->Count() : 0; }
  bool IsAdvancing() const { return advancing; }
  bool IsViewingSolutions() const { return viewSolutionsReadOnly; }

  // Plays a copy of `gameList` from its first unsolved game. `path` is the list's place in the
  // saved-games tree; a list from anywhere else (a link, the server, the clipboard) has none.
  void Begin(const GameList* gameList, const std::optional<std::string>& path);
  void Clear();
  // Loads the game at `index`, keeping the field's progress in the slot being left.
  bool SelectGame(int32_t index);
  std::string ListMessageForDisplay() const;

  std::optional<GameList> CaptureListForSave(GameLogic* gl, GameSaveKind kind, const std::optional<std::string>& msg);
  std::optional<Game> CaptureCurrentGameForSave(GameLogic* gl, GameSaveKind kind,
                                                const std::optional<std::string>& msg);

  // Runs across frames on the dispatcher; its first part runs when it is started.
  eng::Routine HandleSolveRoutine(Game solvedGame);

 private:
  static eng::Routine SolveRoutine(eng::Handle<GameListSessionController> self, Game solvedGame);
  bool HasCurrentSlot() const { return list && currentIndex >= 0 && currentIndex < list->Count(); }
  // The earliest unsolved game; the first once all are solved.
  int32_t FirstUnsolvedIndex() const;
  void LoadGameAtCurrentIndex();
  void PushStatusToMessageBar() const;
  static void ClearStatusFromMessageBar();
  // The field's progress into the current slot; with nothing on the field the slot keeps (or, when
  // `clearWhenEmpty`, loses) what it had.
  void WriteLiveProgressIntoCurrentSlot(GameLogic& gl, bool clearWhenEmpty);
  void TryAutosave();
  float FanfareSeconds() const;

  DispatcherScript* disp = nullptr;
  std::optional<GameList> list;
  std::optional<std::string> sourcePath;
  // The library entry's text as this session last saw it: an autosave writes only while the entry
  // still holds it, so a list moved or replaced meanwhile is never overwritten.
  std::optional<std::string> sourceText;
  int32_t currentIndex = 0;
  bool advancing = false;
  bool viewSolutionsReadOnly = false;
};

}  // namespace qm
