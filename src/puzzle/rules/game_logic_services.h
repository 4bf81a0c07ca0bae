#pragma once

// What the rules engine needs of the library, online, bar and tutorial subsystems, which sit above
// the puzzle: the bars it refreshes, the list and competition sessions that take over a won game,
// the tutorial's freeze, the solve archive and the anonymous score push. Those subsystems install
// their implementation at start-up; until then (and in tests that install nothing) the built-in
// stand-in answers: no bars, no sessions, no tutorial running, routines that end at once, and a
// score push that fails with status 0 and "offline". Its level-info refresh applies the level
// defaults to UserConf's settings.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/routine.h"
#include "src/foundation/online_services.h"

namespace qm {

class Game;
class GameList;

class GameLogicServices {
 public:
  virtual ~GameLogicServices() = default;

  // ---- bars ----
  // The awards bar's target chip (current target, its value, reached or not).
  virtual void RefreshTargetChip() = 0;
  // The target bar's creator targeting-mode choice and value-only target text.
  virtual void RefreshCreatorTargetingWidgets() = 0;
  virtual void HideAwardsGallery() = 0;
  // The upper menu's level information (level defaults, user name, icons, chips).
  virtual void RefreshLevelInfo() = 0;

  // ---- sessions ----
  virtual bool IsCompetitionActive() const = 0;
  // The list of the game-list session with the index being played; null without a session.
  virtual const GameList* ActiveGameList(int32_t& currentIndex) const = 0;
  // Routines the engine starts on the dispatcher after the last target of a session game.
  virtual eng::Routine CompetitionHandleSolveRoutine(Game game, int32_t cUser) = 0;
  virtual eng::Routine GameListHandleSolveRoutine(Game game) = 0;

  // ---- tutorial ----
  // A tutorial session is active: the engine then re-checks nothing and judges no move.
  virtual bool ShouldFreeze() const = 0;

  // ---- server ----
  // Posts a solved game with its solution's complexity to the solve archive; only logs failures.
  virtual eng::Routine PostSolveRoutine(Game game, int32_t solutionValue) = 0;
  // Sends the anonymous player's total score; calls onComplete once with the result and whether a
  // profile came back.
  virtual eng::Routine PutScore(std::string installationId, int64_t totalScore,
                                std::function<void(ApiResult, bool)> onComplete) = 0;

  // Installs the process-wide implementation (not owned; null restores the stand-in).
  static void Install(GameLogicServices* services);
  static GameLogicServices& Current();
};

}  // namespace qm
