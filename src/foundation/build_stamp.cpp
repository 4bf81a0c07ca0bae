// Alone in its file, so a new stamp recompiles only this.
#include "build_stamp.h"
#include "src/foundation/application_settings.h"

namespace qm {

const std::string_view BuildInfoData::StampedBranch = QM_BUILD_BRANCH;
const std::string_view BuildInfoData::StampedDate = QM_BUILD_DATE;
const std::string_view BuildInfoData::StampedCommit = QM_BUILD_COMMIT;

}  // namespace qm
