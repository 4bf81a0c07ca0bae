#include "app/scene.h"

namespace qm {

void BuildScene() {}

}  // namespace qm
