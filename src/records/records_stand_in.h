#pragma once

// What the records subsystem provides so far: no solve archive (the post ends at once) and a
// library panel that only remembers that it was opened, so the menu's games button and its
// close paths behave as they will with the real panel.

#include "src/puzzle/rules/records_services.h"

namespace qm {

class RecordsStandIn final : public RecordsServices {
 public:
  bool IsPanelOpen() const override { return open; }
  void OpenPanel(DispatcherScript&, UserGamesPanelRequest request) override {
    current = std::move(request);
    open = true;
  }
  void ClosePanel() override {
    if (!open) return;
    open = false;
    if (current.onClosed) current.onClosed();
  }
  void ForceHideForQuit() override { open = false; }

 private:
  UserGamesPanelRequest current;
  bool open = false;
};

}  // namespace qm
