/*
 * Declares a bars implementation that keeps its state in one object: handles to the upper menu
 * script, the dispatcher and two session controllers, plus a mailbox presenter that it owns.
 * AddUpperMenuController and the Ensure calls are handed the scene objects to work with, while
 * later calls such as CompetitionClear or MailboxShow take no arguments and so depend on what was
 * set up before. The controller types are only forward-declared, which keeps their headers out of
 * the code that includes this one.
 */
#pragma once

// The bars subsystem behind its seam: the upper menu, the awards bar with its gallery, the
// game message bar, the target bar with its chip and creator widgets, the game-list and
// competition sessions and the competition mailbox.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "src/puzzle/rules/bars_services.h"

namespace qm {

class CompetitionMailboxOverlayPresenter;
class CompetitionSessionController;
class GameListSessionController;
class UpperMenuControllerScript;

class BarsRuntime : public BarsServices {
 public:
  BarsRuntime();
  // Must be defined where CompetitionMailboxOverlayPresenter is complete, because destroying the
  // unique_ptr below deletes it; an inline body here would not compile for includers that see only
  // the forward declaration.
  ~BarsRuntime() override;

  IUpperMenuController* AddUpperMenuController(eng::GameObject& go) override;
  void EnsureSessionComponents(DispatcherScript& disp) override;
  void EnsureBars(DispatcherScript& disp) override;
  void EnsureMailbox(eng::RectTransform* overlayRoot, DispatcherScript& disp) override;
  // The upper menu's refresh: the level defaults, its line and the award chips.
  void RefreshLevelInfo() override;

  void TargetInfoBarRefreshMode() override;
  void TargetInfoBarRefreshAllowedNumbersWidget() override;
  void TargetInfoBarRefreshRepresentationWidget() override;
  void TargetInfoBarRefreshCreatorTargetingWidgets() override;

  void GameMessageBarRefreshMode() override;
  void GameMessageBarRefreshFromGame() override;
  void GameMessageBarSetCompetitionStatus(std::optional<std::string> status) override;
  void GameMessageBarSetGameListProgress(std::optional<std::string> progress) override;
  void GameMessageBarSetGameListStatus(std::optional<std::string> status) override;

  void AwardsBarRefreshTargetChip() override;
  void AwardsBarHideGallery() override;
  void AwardsBarSyncListMessage() override;
  eng::Routine AwardsBarRefreshRoutine(DispatcherScript& disp) override;

  bool CompetitionIsActive() const override;
  std::string CompetitionFormatStatusLine() const override;
  void CompetitionClear() override;
  eng::Routine CompetitionHandleSolveRoutine(Game game, int32_t cUser) override;

  eng::Routine MailboxRefreshRoutine() override;
  void MailboxShow() override;
  void MailboxTickLayout() override;
  // Lends the presenter without giving up ownership: callers must not delete it, and get null
  // while none is held.
  CompetitionMailboxOverlayPresenter* Mailbox() const { return mailbox.get(); }

  // The position comes back through currentIndex; the list is a pointer so that null can stand for
  // having none.
  const GameList* GameListSessionList(int32_t& currentIndex) const override;
  void GameListClear() override;
  void GameListBegin(DispatcherScript& disp, const GameList& list, const std::optional<std::string>& path) override;
  eng::Routine GameListHandleSolveRoutine(Game game) override;
  bool GameListSelectGame(int32_t index) override;
  std::string GameListMessageForDisplay() const override;
  std::optional<GameList> GameListCaptureListForSave(GameLogic* gl, GameSaveKind kind,
                                                     const std::optional<std::string>& msg) override;
  std::optional<Game> GameListCaptureCurrentGameForSave(GameLogic* gl, GameSaveKind kind,
                                                        const std::optional<std::string>& msg) override;

 private:
  DispatcherScript* Dispatcher() const { return dispatcher.get(); }
  GameListSessionController& ListSession(DispatcherScript& disp);
  CompetitionSessionController& CompetitionSession(DispatcherScript& disp);

  // Handles refer to components without owning them, so get() can give null and its result needs a
  // check before use.
  eng::Handle<UpperMenuControllerScript> upperMenu;
  eng::Handle<DispatcherScript> dispatcher;
  eng::Handle<GameListSessionController> listSession;
  eng::Handle<CompetitionSessionController> competitionSession;
  std::unique_ptr<CompetitionMailboxOverlayPresenter> mailbox;
};

}  // namespace qm
