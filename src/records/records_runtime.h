#pragma once

// What the records subsystem provides behind its seam: the link that opened the app. No solve
// archive yet (the post ends at once) and no library panel.

#include "src/puzzle/rules/records_services.h"
#include "src/records/launch_link_reader.h"

namespace qm {

class RecordsRuntime final : public RecordsServices {
 public:
  void TryCaptureFromApplicationUrl() override;
  bool TryConsumePendingList(DispatcherScript& disp) override;
  bool TryConsumePendingGame(DispatcherScript& disp) override;

  const LaunchLinkSlots& Slots() const { return slots; }

 private:
  LaunchLinkSlots slots;
};

}  // namespace qm
