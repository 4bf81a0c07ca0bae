#pragma once

// What the records subsystem provides behind its seam: the solve archive post, the record writer
// and the link that opened the app (a game, a list, a hosted list or a short link). The library
// panel is added on top by the library (records/library).

#include "src/puzzle/rules/records_services.h"
#include "src/records/launch_link_reader.h"

namespace qm {

class RecordsRuntime : public RecordsServices {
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

  const LaunchLinkSlots& Slots() const { return slots; }

 private:
  // Plays a list from a link: in the list session when there is one, else its first game alone.
  void BeginList(DispatcherScript& disp, const GameList& list);

  LaunchLinkSlots slots;
};

}  // namespace qm
