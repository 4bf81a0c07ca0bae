#pragma once

namespace qm {

// Installs, in one place, what each subsystem above the one that calls it provides: the puzzle's
// number facts for the settings rules, and the records, online, bars and tutorial subsystems
// behind their seams. The records, online and bars ones are stand-ins until their subsystems are
// built; building one replaces its line here.
void InstallSubsystems();

}  // namespace qm
