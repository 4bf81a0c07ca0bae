#pragma once

// The online subsystem as far as it is built (the server client, session, connectivity and offline
// copy), with the plain account screen, which stays hidden.

#include "src/online/vestro_online_services.h"

namespace qm {

class OnlineStandIn final : public VestroOnlineServices {
 public:
  ILoginProfileController* AddLoginProfileController(eng::GameObject& go) override;
};

}  // namespace qm
