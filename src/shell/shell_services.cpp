/*
 * Holds one process-wide pointer to the installed services; while it is null, a function-local
 * offline object answers instead, so callers of Current need no null check.
 */
#include "src/shell/shell_services.h"

namespace qm {
namespace {

ShellServices*& Installed() {
  static ShellServices* installed = nullptr;
  return installed;
}

}  // namespace

eng::Routine OfflineShellServices::RefreshCompetitionServicesRoutine(DispatcherScript&) { co_return; }

void ShellServices::Install(ShellServices* services) { Installed() = services; }

ShellServices& ShellServices::Current() {
  static OfflineShellServices standIn;
  ShellServices* installed = Installed();
  return installed ? *installed : standIn;
}

}  // namespace qm
