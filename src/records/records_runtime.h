#pragma once

// What the records subsystem provides behind its seam: the solve archive post and the link that
// opened the app (a game, a list, a hosted list or a short link), and a library panel that only
// remembers that it was opened, so the menu's games button and its close paths behave as they will
// with the real panel.

#include "src/puzzle/rules/records_services.h"
#include "src/records/launch_link_reader.h"

namespace qm {

class RecordsRuntime final : public RecordsServices {
 public:
  eng::Routine PostSolveRoutine(Game game, int32_t solutionValue) override;

  void TryCaptureFromApplicationUrl() override;
  bool HasPendingShortId() const override { return !slots.pendingShortId.empty(); }
  bool HasPendingSharedDeepLink() const override;
  std::string ConsumePendingShortId() override;
  bool TryApplyResolvedTarget(std::string_view target) override;
  bool HasPendingHostedListId() const override { return !slots.pendingHostedListId.empty(); }
  eng::Routine ConsumeHostedGameListRoutine(DispatcherScript& disp) override;
  bool TryConsumePendingList(DispatcherScript& disp) override;
  bool TryConsumePendingGame(DispatcherScript& disp) override;

  std::string SerializeList(const GameList& list, GameShareFormat format) override;
  std::string SerializeGame(const Game& game, GameSaveKind kind, std::string_view msg,
                            GameShareFormat format) override;
  bool IsPanelOpen() const override { return panelOpen; }
  void OpenPanel(DispatcherScript&, UserGamesPanelRequest request) override;
  void ClosePanel() override;
  void ForceHideForQuit() override { panelOpen = false; }

  const LaunchLinkSlots& Slots() const { return slots; }

 private:
  // Plays a list from a link: in the list session when there is one, else its first game alone.
  void BeginList(DispatcherScript& disp, const GameList& list);

  LaunchLinkSlots slots;
  UserGamesPanelRequest panelRequest;
  bool panelOpen = false;
};

}  // namespace qm
