#include "src/online/ui/online_stand_in.h"

#include "src/online/ui/login_profile_controller_script.h"

namespace qm {

ILoginProfileController* OnlineStandIn::AddLoginProfileController(eng::GameObject& go) {
  return go.AddComponent<LoginProfileControllerScript>();
}

}  // namespace qm
