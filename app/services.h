#pragma once

namespace qm {

// Installs, in one place, what each subsystem above the one that calls it provides: the puzzle's
// number facts for the settings rules, and the records, online, bars and tutorial subsystems
// behind their seams.
void InstallSubsystems();

}  // namespace qm
