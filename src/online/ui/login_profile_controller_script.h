#pragma once

// The account screen, in its plain form: without the server there is nothing to show, so it keeps
// the dispatcher and stays hidden.

#include "src/foundation/online_services.h"

namespace qm {

class LoginProfileControllerScript final : public ILoginProfileController {
 public:
  void Init(DispatcherScript& disp) override { this->disp = &disp; }
  void OnConnectivityChanged() override {}
  void ApplyLocalizedLabels() override {}

 private:
  DispatcherScript* disp = nullptr;
};

}  // namespace qm
