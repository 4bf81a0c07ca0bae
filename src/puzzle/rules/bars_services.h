#pragma once

// The seam to the play-screen bars, competitions and awards subsystem: the upper menu, the target
// info, message and awards bars, the competition and game-list play sessions and the competition
// mailbox. The rules engine, the play screen and the dispatcher reach that subsystem only through
// here. Its implementation is installed at start-up (app/); with nothing installed (tests of the
// lower layers) there are no bars or sessions, routines end at once, and the level-info refresh
// applies the level defaults to UserConf's settings, as the upper menu would.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "src/foundation/service_slot.h"
#include "src/puzzle/record/game_list.h"
#include "src/puzzle/record/game_save_kind.h"

namespace eng {
class RectTransform;
}

namespace qm {

class DispatcherScript;
class GameLogic;

// The upper menu bar of the play screen, a component on "UpperMenuController".
class IUpperMenuController : public eng::Component {
 public:
  virtual void Init(DispatcherScript& disp) = 0;
  virtual void RefreshLevelInfo() = 0;
  virtual void RefreshOnlineStatusIcon() = 0;
  virtual void RefreshMailboxIcon() = 0;
  virtual void MenuButtonClick() = 0;
};

class BarsServices : public ServiceSlot<BarsServices> {
 public:
  virtual ~BarsServices() = default;

  // ---- scene ----
  // The upper menu's component on `go`; null when the subsystem has none.
  virtual IUpperMenuController* AddUpperMenuController(eng::GameObject&) { return nullptr; }
  // The competition and game-list session components on the dispatcher's object.
  virtual void EnsureSessionComponents(DispatcherScript&) {}
  // The competition mailbox under the overlay root, built hidden.
  virtual void EnsureMailbox(eng::RectTransform*, DispatcherScript&) {}
  // The awards and target info bars under the upper menu's canvas.
  virtual void EnsureBars(DispatcherScript&) {}

  // ---- upper menu ----
  // The level defaults, the user name, the icons and the chips.
  virtual void RefreshLevelInfo();

  // ---- target info bar ----
  virtual void TargetInfoBarRefreshMode() {}
  virtual void TargetInfoBarRefreshAllowedNumbersWidget() {}
  virtual void TargetInfoBarRefreshRepresentationWidget() {}
  // The creator's targeting-mode choice and value-only target text.
  virtual void TargetInfoBarRefreshCreatorTargetingWidgets() {}

  // ---- game message bar ----
  virtual void GameMessageBarRefreshMode() {}
  virtual void GameMessageBarRefreshFromGame() {}
  virtual void GameMessageBarSetCompetitionStatus(std::optional<std::string>) {}
  // The played list's position ("4/10") and its status line; none removes them.
  virtual void GameMessageBarSetGameListProgress(std::optional<std::string>) {}
  virtual void GameMessageBarSetGameListStatus(std::optional<std::string>) {}

  // ---- awards bar ----
  // The target chip: current target, its value, reached or not.
  virtual void AwardsBarRefreshTargetChip() {}
  virtual void AwardsBarHideGallery() {}
  virtual void AwardsBarSyncListMessage() {}
  virtual eng::Routine AwardsBarRefreshRoutine(DispatcherScript& disp);

  // ---- competition session ----
  virtual bool CompetitionIsActive() const { return false; }
  virtual std::string CompetitionFormatStatusLine() const { return ""; }
  virtual void CompetitionClear() {}
  // Started on the dispatcher after the last target of a competition game.
  virtual eng::Routine CompetitionHandleSolveRoutine(Game game, int32_t cUser);

  // ---- game-list session ----
  // The played list with the index being played; null without a session.
  virtual const GameList* GameListSessionList(int32_t& currentIndex) const {
    currentIndex = 0;
    return nullptr;
  }
  virtual void GameListClear() {}
  // GameListSessionController.Begin: plays a copy of `list` from its current index; none without
  // the subsystem.
  virtual void GameListBegin(DispatcherScript&, const GameList&, const std::optional<std::string>& /*path*/) {}
  // Started on the dispatcher after the last target of a list game.
  virtual eng::Routine GameListHandleSolveRoutine(Game game);
  // Loads another game of the played list; false when refused.
  virtual bool GameListSelectGame(int32_t /*index*/) { return false; }
  // The played list's message; empty without one.
  virtual std::string GameListMessageForDisplay() const { return ""; }
  // The played list, or its current game, ready to be saved or shared with `kind`; none when that
  // kind does not apply now or no list is played.
  virtual std::optional<GameList> GameListCaptureListForSave(GameLogic*, GameSaveKind,
                                                             const std::optional<std::string>& /*msg*/) {
    return std::nullopt;
  }
  virtual std::optional<Game> GameListCaptureCurrentGameForSave(GameLogic*, GameSaveKind,
                                                                const std::optional<std::string>& /*msg*/) {
    return std::nullopt;
  }

  // ---- competition mailbox ----
  virtual eng::Routine MailboxRefreshRoutine();
  // Builds if needed, fills and shows the mailbox on top with its keyboard scope.
  virtual void MailboxShow() {}
  // Lays the mailbox out again after a screen-size change while it is shown.
  virtual void MailboxTickLayout() {}
};

}  // namespace qm
