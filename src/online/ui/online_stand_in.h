#pragma once

// What the online subsystem provides so far: no server and no account session (the seam's base),
// and the plain account screen, which stays hidden.

#include "src/foundation/online_services.h"

namespace qm {

class OnlineStandIn final : public OnlineServices {
 public:
  ILoginProfileController* AddLoginProfileController(eng::GameObject& go) override;
};

}  // namespace qm
