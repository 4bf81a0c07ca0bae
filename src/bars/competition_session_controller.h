#pragma once

// The running competition: which one, which game of its series, the tournament's name and period
// for the status line. While it is active every new game is competition play, and a solved game is
// reported to the server here instead of getting the end-of-game overlay; after the fanfare the
// next game of the series comes, or, once the series is finished, the prize and a normal game. A
// component on the dispatcher's object.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "src/online/competition_api.h"
#include "src/puzzle/record/game.h"

namespace qm {

class DispatcherScript;

class CompetitionSessionController final : public eng::Component {
 public:
  static constexpr int32_t DefaultGamesTotal = 3;
  static constexpr float DefaultFanfareSeconds = 7.0f;

  void Init(DispatcherScript& dispatcher) { disp = &dispatcher; }

  bool IsActive() const { return competitionId > 0; }
  int32_t CompetitionId() const { return competitionId; }
  int32_t CurrentSeq() const { return currentSeq; }
  int32_t GamesTotal() const { return gamesTotal; }
  bool IsSolvePending() const { return solvePending; }

  void Begin(int32_t id, int32_t firstSeq, const std::optional<std::string>& name,
             const std::optional<std::string>& key, int32_t total);
  void Clear();
  std::string FormatStatusLine() const;

  // Whether `result` ends the series that stood at `currentSeq` of `sessionTotal` games.
  static bool IsCompetitionFinished(const CompetitionApi::SolveResult* result, int32_t currentSeq, int32_t sessionTotal);

  // What the warnings of failed competition requests end with.
  static std::string ErrorDetailOrUnknown(const ApiResult& result);

  // Started on the dispatcher when the last target of a competition game is reached; `cUser` is
  // not read.
  eng::Routine HandleSolveRoutine(Game solvedGame, int32_t cUser);
  // The mailbox list, then the collectibles, then the mailbox icon.
  static eng::Routine RefreshUiRoutine(DispatcherScript* dispatcher);
  eng::Routine RefreshUiRoutine() { return RefreshUiRoutine(disp); }

 private:
  static eng::Routine SolveRoutine(eng::Handle<CompetitionSessionController> self, Game solvedGame);
  void PushStatusToMessageBar() const;
  double FanfareSeconds() const;

  DispatcherScript* disp = nullptr;
  int32_t competitionId = 0;
  int32_t currentSeq = 0;
  int32_t gamesTotal = DefaultGamesTotal;
  std::string tournamentName;
  std::string periodKey;
  bool solvePending = false;
};

}  // namespace qm
