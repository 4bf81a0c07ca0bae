#pragma once

// What the records subsystem provides so far: nothing beyond the seam's base. No solve archive
// (the post ends at once) and no library panel.

#include "src/puzzle/rules/records_services.h"

namespace qm {

class RecordsStandIn final : public RecordsServices {};

}  // namespace qm
