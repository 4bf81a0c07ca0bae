#pragma once

// What the records subsystem provides behind its seam: the link that opened the app. No solve
// archive yet (the post ends at once), and a library panel that only remembers that it was opened,
// so the menu's games button and its close paths behave as they will with the real panel.

#include "src/puzzle/rules/records_services.h"
#include "src/records/launch_link_reader.h"

namespace qm {

class RecordsRuntime final : public RecordsServices {
 public:
  void TryCaptureFromApplicationUrl() override;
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
  LaunchLinkSlots slots;
  UserGamesPanelRequest panelRequest;
  bool panelOpen = false;
};

}  // namespace qm
